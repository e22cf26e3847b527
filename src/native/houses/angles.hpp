// Local angles of the sky from the right ascension of the meridian (ARMC),
// the obliquity of the ecliptic and the geographic latitude, and the angle
// reductions shared by the house and primary-direction code.
// All angles are degrees; non-finite inputs propagate as NaN.
#pragma once

namespace kelda::native {

// a - 360*floor(a/360); for |a/360| >= 2^52 the quotient is already integral.
// A tiny negative a can round to exactly 360.
double mod360(double a);

// mod360 with a result of 360 or more (after rounding), or negative, set to 0.
// Unlike normalize_degrees it keeps NaN, so bad input stays visible.
double norm360(double a);

// Distance in [0, 180] between two longitudes: |a - b| reduced by the
// truncated quotient by 360, then folded.
double angular_distance(double a, double b);

// Ecliptic longitude of the upper culmination: N(atan2(sin A, cos A cos e)).
double mc_from_armc(double armc, double obliquity);

// Ascendant: of the two intersections of the ecliptic with the horizon, the
// eastern one (its right ascension within 90 degrees of A + 90).
double asc_from_armc(double armc, double obliquity, double lat);

// Intersection of the ecliptic with the western half of the prime vertical
// (the one whose right ascension is within 90 degrees of A - 90); 0.0 when
// |sin lat| < 1e-9, where the prime vertical contains the celestial poles.
double vertex_from_armc(double armc, double obliquity, double lat);

// Ecliptic longitude of the east point of the horizon (equatorial ascendant).
double east_point_from_armc(double armc, double obliquity);

}  // namespace kelda::native
