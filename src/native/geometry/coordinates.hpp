// Spherical, ecliptic, equatorial and geodetic conversions; relativistic aberration.
// All angles are degrees at this interface.
#pragma once

#include "native/constants/constants.hpp"
#include "native/geometry/vec3.hpp"

namespace kelda::native {

struct Spherical {
    double lon_deg;  // or right ascension
    double lat_deg;  // or declination
    double dist;
};

struct AnglePair {
    double first_deg;
    double second_deg;
};

// x reduced to [0, 360); a rounding to exactly 360 becomes 0.
double normalize_degrees(double x);

// (r cos d cos a, r cos d sin a, r sin d) for a = first angle, d = second angle.
Vec3 spherical_to_vec3(double first_deg, double second_deg, double dist);
// Longitude in [0, 360), latitude, distance; the zero vector gives all zeros.
Spherical vec3_to_spherical(const Vec3& v);
// Longitude in (-180, 180] instead.
Spherical vec3_to_spherical_signed(const Vec3& v);

// Earth-fixed position in kilometres of a point on or above the WGS-84 ellipsoid.
Vec3 geodetic_to_cartesian_wgs84(double lon_deg, double lat_deg, double elevation_m);

AnglePair ecliptic_to_equatorial(double lon_deg, double lat_deg, double obliquity_deg);
AnglePair equatorial_to_ecliptic(double ra_deg, double dec_deg, double obliquity_deg);

// Angle between two directions in degrees, [0, 180]; 0 when either is the zero vector.
double angular_separation(const Vec3& a, const Vec3& b);

// Direction of xyz as seen by an observer moving with velocity_km_per_day, length kept.
Vec3 apply_aberration_velocity(const Vec3& xyz, const Vec3& velocity_km_per_day);

}  // namespace kelda::native
