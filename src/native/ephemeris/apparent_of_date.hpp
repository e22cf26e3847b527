// The apparent place of a body as an observer sees it, in the true ecliptic
// and equinox of date: the frame in which astrologers and almanacs quote
// longitudes, and the one in which "Mercury turns retrograde" or "the Sun
// enters Aries" are meant.
//
// Given the barycentric states of a target and an observer (kilometres and
// kilometres per day, ICRF axes, epochs in one time scale), the position at
// epoch t is
//   1. the light-time-corrected vector p = target(t - tau) - observer(t),
//      tau = |p| / c, from three fixed-point passes after the geometric guess
//      (each pass shrinks the error by about v/c, so three leave it far below
//      a millimetre; a fixed count keeps the result smooth in t);
//   2. bent by the gravitational deflection of each deflector (the Sun and
//      the giant planets; coefficient 2GM/c^2 in kilometres), with the
//      deflector's position taken at t (IERS Conventions 2010, eq. 7.66);
//   3. moved by relativistic stellar aberration for the observer's
//      barycentric velocity at t;
//   4. rotated by the IAU 2006 bias-precession and IAU 2000A nutation of date
//      (t taken as TT; TDB differs by under 2 ms, far below what the rotation
//      can resolve), then about x by the true obliquity onto the ecliptic.
// The result keeps the distance |p|, so its plain longitude atan2(y, x) and
// latitude are the apparent ecliptic coordinates of date.
//
// The velocity is the time derivative of that same apparent vector (the
// GCRS vector from the states' velocities: the first-order motion of the
// light-time-corrected vector, of the observer's velocity and of the
// deflectors, deflected and aberrated +-kApparentRateStepDays either side;
// the frame's turning by a forward difference over the same step): aberration, deflection,
// precession and nutation all move the apparent longitude (by up to a few
// tenths of an arcsecond per day), and a station is the instant at which the
// apparent longitude itself stops, so the geometric velocity would misplace
// it by tens of seconds. Callers that need positions only (ingresses,
// eclipses, aspects) may switch the derivative off and get zero velocity at a
// third of the cost.
//
// Callers that measure only angles between bodies and distances (eclipses,
// occultations) may keep the GCRS axes (steps 1-3 only): the rotation of step
// 4 changes no angle between two vectors, and it is the costly step (the
// IAU 2000A series).
//
// In the ecliptic of date, nutation tables must be registered
// (set_nutation_2000a_tables); otherwise evaluation fails with the nutation
// registry's std::runtime_error.
#pragma once

#include <vector>

#include "native/constants/constants.hpp"
#include "native/ephemeris/evaluator.hpp"
#include "native/geometry/vec3.hpp"

namespace kelda::native {

// Half width of the central difference of the apparent velocity, days. The
// deflection and aberration of a vector moving along a straight line are
// smooth on scales of days, so truncation is below 1e-6 km/day; rounding,
// about 1e-15 |p| / h, stays below 1e-4 km/day at Neptune.
inline constexpr double kApparentRateStepDays = 1.0e-3;

// Light-time passes after the geometric first guess.
inline constexpr int kApparentLightTimePasses = 3;

// The rotation from GCRS to the true ecliptic and equinox of jd_tt: the
// IAU 2006 bias-precession and IAU 2000A nutation, then the true obliquity
// about x.
Mat3 ecliptic_of_date_matrix(double jd_tt);

// Steps 2 and 3 for a vector p (observer to target, km) already corrected
// for light time: bent by deflectors at q[k] (observer to deflector, km) with
// coefficients 2GM/c^2 (km), then aberrated for the observer's barycentric
// velocity (km/day). Keeps |p|. For catalogue stars, whose light time is
// not a delay along their motion; the evaluator below takes the same steps.
Vec3 bend_and_aberrate(const Vec3& p, const Vec3& observer_velocity, const std::vector<Vec3>& deflector_q,
                       const std::vector<double>& coefficient_km);

enum class ApparentAxes {
    ecliptic_of_date,  // true ecliptic and equinox of date
    gcrs,              // the inputs' ICRF axes
};

// The apparent place before aberration, with the velocities that aberrate it:
// what an observer displaced from the one the evaluator was built for (a site
// on the Earth rather than the geocentre) needs to finish the place itself.
struct ApparentParts {
    Vec3 deflected;          // light-time-corrected, deflected observer-to-target vector, km, GCRS axes
    Vec3 observer_velocity;  // barycentric, km/day
    Vec3 target_velocity;    // barycentric at the retarded epoch, km/day
};

struct Deflector {
    EvaluatorPtr body;          // barycentric state, same axes, units and time scale as the observer
    double coefficient_km = 0;  // 2GM/c^2
};

class ApparentOfDateEvaluator final : public IEvaluator {
public:
    // std::invalid_argument "ApparentOfDateEvaluator requires target and
    // observer evaluators" when either is empty, "ApparentOfDateEvaluator
    // deflector requires an evaluator and a finite non-negative coefficient"
    // for a bad deflector.
    ApparentOfDateEvaluator(EvaluatorPtr target, EvaluatorPtr observer, std::vector<Deflector> deflectors,
                            bool with_velocity = true, ApparentAxes axes = ApparentAxes::ecliptic_of_date);

    bool with_velocity() const { return with_velocity_; }
    ApparentAxes axes() const { return axes_; }

    // Steps 1-2 and the velocities of step 3 (GCRS axes), for an observer
    // displaced from this one to finish the place itself.
    ApparentParts apparent_parts(double epoch) const;

protected:
    StateVector compute_state(double epoch) const override;

private:
    class DeflectorVectors;
    struct Geometry;
    Geometry geometry(double epoch, bool with_rates) const;
    Vec3 bent(const Vec3& p, const DeflectorVectors& deflector_q) const;
    Vec3 bent_and_aberrated(const Vec3& p, const Vec3& observer_velocity, const DeflectorVectors& deflector_q) const;

    EvaluatorPtr target_;
    EvaluatorPtr observer_;
    std::vector<Deflector> deflectors_;
    bool with_velocity_;
    ApparentAxes axes_;
};

}  // namespace kelda::native
