// An observer shift to a site on the Earth, and a catalogue star as a
// linearly moving point.
#pragma once

#include "native/ephemeris/evaluator.hpp"
#include "native/geometry/vec3.hpp"

namespace kelda::native {

// The target's state seen from a site on the WGS-84 ellipsoid. The target's
// states are geocentric, in km and km per day, in an equatorial frame; the
// site is turned by the mean sidereal angle of the epoch taken as UT and moves
// with the Earth's rotation. An empty target is refused at evaluation with
// std::invalid_argument "TopocentricEvaluator requires a target evaluator".
class TopocentricEvaluator final : public IEvaluator {
public:
    TopocentricEvaluator(EvaluatorPtr target, double latitude_deg, double longitude_deg, double height_m);

protected:
    StateVector compute_state(double epoch) const override;

private:
    EvaluatorPtr target_;
    double latitude_deg_;
    double longitude_deg_;
    double height_m_;
};

// A star at catalogue position (J2000.0) with proper motion, parallax and
// radial velocity: position in km at the epoch, zero velocity. Without a
// parallax (at most 1e-9 mas, or NaN) the star sits at a fixed large distance
// and the radial velocity is not used.
class FixedStarEvaluator final : public IEvaluator {
public:
    // Degrees; mas per year (right-ascension motion already times cos dec);
    // mas; km per second.
    FixedStarEvaluator(double ra_deg, double dec_deg, double pmra_mas, double pmdec_mas, double parallax, double rv);

protected:
    StateVector compute_state(double epoch) const override;

private:
    double pmra_;   // radians per Julian year
    double pmdec_;  // radians per Julian year
    double parallax_;
    double rv_;
    Vec3 u_;        // direction at J2000.0
    Vec3 e_ra_;     // direction of increasing right ascension
    Vec3 e_dec_;    // direction of increasing declination
};

}  // namespace kelda::native
