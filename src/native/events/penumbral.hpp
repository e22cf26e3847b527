// Where the Moon's penumbral cone meets the WGS-84 ellipsoid during a solar
// eclipse: the arc of cone generators that reach the ground, the points of the
// eclipse limits (where the shadow's edge touches the region it sweeps between
// two neighbouring epochs), and how deep one ground site lies in the cone over
// a series of epochs.
//
// The cone at one epoch is a shadow row in an Earth-fixed frame (ITRF, km):
// a point P of the axis, the unit axis D pointing from the Moon to the Earth,
// the radius k1 at P and the radial slope k2 per kilometre along D. A full row
// adds the Moon's coordinate c along D (measured from P) and an orthonormal
// basis e1, e2 across the axis; the generator of azimuth t (radians) is the
// line Q + s G with u = cos t e1 + sin t e2, Q = P + k1 u, G = D + k2 u.
//
// Validation failures throw std::invalid_argument. Geometric breakdowns of the
// azimuth searches throw std::runtime_error with fixed messages; nothing here
// throws any other kind.
#pragma once

#include <array>
#include <vector>

#include "native/geometry/vec3.hpp"

namespace kelda::native {

// A short shadow row: the cone alone.
struct ShadowCone {
    Vec3 point;           // P (km)
    Vec3 axis;            // D, unit
    double radius_km;     // k1
    double slope;         // k2
};

// A full shadow row: the cone, the Moon's place on its axis and the basis of azimuths.
struct ShadowRow {
    ShadowCone cone;
    double moon_projection_km;  // c
    Vec3 e1;
    Vec3 e2;
};

// Throw std::invalid_argument with the first failing check, in a fixed order.
void validate_shadow_cone(const ShadowCone& cone);
void validate_shadow_row(const ShadowRow& row);

// k1 + k2 t - |r| (km) for X = P + t D + r with r across the axis: positive
// inside the cone, zero on its edge.
double shadow_clearance(const ShadowCone& cone, const Vec3& x);

struct LawfulAzimuthInterval {
    double start_rad;
    double end_rad;
    bool whole_circle;
};

// The arc [start, end] of generators that reach the ellipsoid, containing the
// azimuth of the longest chord; the whole circle [t_max, t_max + 2 pi] when
// every generator reaches it. The ends may lie outside [0, 2 pi).
LawfulAzimuthInterval penumbral_lawful_azimuth_interval(const ShadowRow& row);

struct PenumbralEnvelopeCandidate {
    double azimuth_rad;                    // in [0, 2 pi)
    std::array<double, 3> xyz_itrf_km;     // the ground point
    double latitude_deg;                   // geodetic
    double longitude_deg;                  // in [-180, 180)
    // |G|^2 w (km^2) of the generator: positive where it crosses the
    // ellipsoid, zero where it grazes, negative where it misses.
    double signed_half_chord_sq_km2;
};

// Points of the row's edge on the ground at which the clearance relative
// to the cones of the neighbouring epochs is the same, in increasing azimuth.
std::vector<PenumbralEnvelopeCandidate> penumbral_envelope_candidates(const ShadowRow& row,
                                                                      const ShadowCone& before,
                                                                      const ShadowCone& after);

struct PenumbralClearanceScan {
    double sampled_maximum;
    // (previous, middle, next) epochs around each sampled local maximum.
    std::vector<std::array<double, 3>> local_maximum_brackets;
};

// The clearance of one ground site over a fixed series of epochs. Immutable
// once built, so one scanner may be scanned from several threads at once.
class PenumbralClearanceScanner {
public:
    // At least three strictly increasing finite epochs, one valid cone each.
    PenumbralClearanceScanner(std::vector<double> epochs, std::vector<ShadowCone> cones);

    std::size_t size() const { return epochs_.size(); }

    // Samples the site at every stored epoch plus the witness epoch (unless it
    // is one of them) with its own cone.
    PenumbralClearanceScan scan(const Vec3& site_itrf_km, double witness_epoch,
                                const ShadowCone& witness_cone) const;

private:
    std::vector<double> epochs_;
    std::vector<ShadowCone> cones_;
};

}  // namespace kelda::native
