#include "native/ephemeris/observer_evaluators.hpp"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "native/constants/constants.hpp"
#include "native/geometry/coordinates.hpp"
#include "native/time/calendar.hpp"

namespace kelda::native {

namespace {

// Earth rotation angle at J2000.0 (turns) and its rate (turns per UT day).
constexpr double kEraAtJ2000 = 0.779057273264;
constexpr double kEraRate = 1.0027378119113546;
// Earth's rotation rate, radians per day.
constexpr double kEarthRotationRadPerDay = 6.30038736;
// Distance given to stars without a parallax: a million light years, in km.
constexpr double kNoParallaxDistanceKm = 9.4607e18;
constexpr double kMinimumParallaxMas = 1e-9;

// Mean sidereal angle (degrees, [0, 360)) of a UT epoch: the Earth rotation
// angle plus the IAU 2006 polynomial of the equation of the origins.
double mean_sidereal_angle_deg(double jd_ut) {
    const double d = jd_ut - kJ2000;
    const double turns = kEraAtJ2000 + kEraRate * d;
    const double era_deg = (turns - std::floor(turns)) * 360.0;
    const double t = d / kDaysPerJulianCentury;
    const double t2 = t * t, t3 = t2 * t, t4 = t3 * t, t5 = t4 * t;
    const double theta = era_deg + (0.014506 + 4612.156534 * t + 1.3915817 * t2 - 4.4e-7 * t3 -
                                    2.9956e-5 * t4 - 3.68e-8 * t5) / 3600.0;
    return theta - 360.0 * std::floor(theta / 360.0);
}

}  // namespace

TopocentricEvaluator::TopocentricEvaluator(EvaluatorPtr target, double latitude_deg, double longitude_deg,
                                           double height_m)
    : target_(std::move(target)), latitude_deg_(latitude_deg), longitude_deg_(longitude_deg), height_m_(height_m) {}

StateVector TopocentricEvaluator::compute_state(double epoch) const {
    if (!target_) throw std::invalid_argument("TopocentricEvaluator requires a target evaluator");
    const StateVector s = target_->evaluate(epoch);
    const Vec3 site = geodetic_to_cartesian_wgs84(longitude_deg_, latitude_deg_, height_m_);
    const double theta = mean_sidereal_angle_deg(epoch) * kDegToRad;
    const double c = std::cos(theta), sn = std::sin(theta);
    const double xi = site.x * c - site.y * sn;
    const double yi = site.x * sn + site.y * c;
    const double zi = site.z;
    const double w = kEarthRotationRadPerDay;
    return {s[0] - xi, s[1] - yi, s[2] - zi, s[3] + w * yi, s[4] - w * xi, s[5]};
}

FixedStarEvaluator::FixedStarEvaluator(double ra_deg, double dec_deg, double pmra_mas, double pmdec_mas,
                                       double parallax, double rv)
    : pmra_(pmra_mas * kMasToRad), pmdec_(pmdec_mas * kMasToRad), parallax_(parallax), rv_(rv) {
    const double a = ra_deg * kDegToRad;
    const double d = dec_deg * kDegToRad;
    u_ = {std::cos(a) * std::cos(d), std::sin(a) * std::cos(d), std::sin(d)};
    e_ra_ = {-std::sin(a), std::cos(a), 0.0};
    e_dec_ = {-std::cos(a) * std::sin(d), -std::sin(a) * std::sin(d), std::cos(d)};
}

StateVector FixedStarEvaluator::compute_state(double epoch) const {
    const double t = (epoch - kJ2000) / kDaysPerJulianYear;
    const Vec3 mu = pmra_ * e_ra_ + pmdec_ * e_dec_;
    Vec3 p;
    if (parallax_ > kMinimumParallaxMas) {
        const double distance = (1000.0 / parallax_) * kArcsecondsPerRadian * kAstronomicalUnitKm;
        const double vr = kSecondsPerJulianYear * rv_;
        p = distance * u_ + t * (distance * mu + vr * u_);
    } else {
        p = kNoParallaxDistanceKm * (u_ + t * mu);
    }
    return {p.x, p.y, p.z, 0.0, 0.0, 0.0};
}

}  // namespace kelda::native
