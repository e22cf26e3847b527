#include "native/houses/cusps.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "native/geometry/coordinates.hpp"
#include "native/geometry/vec3.hpp"
#include "native/houses/angles.hpp"
#include "native/runtime/number_text.hpp"
#include "native/runtime/utf8.hpp"

namespace kelda::native {

namespace {

// A house-circle intersection this close to the horizon (in sine of altitude)
// is taken to lie on it.
constexpr double kHorizonTolerance = 1e-12;

// The four intermediate cusps from which the quadrant systems build the list.
struct IntermediateCusps {
    double c11;
    double c12;
    double c2;
    double c3;
};

// Cusps 1 and 10 are the angles; each intermediate cusp gives its opposite.
HouseCusps assemble_quadrants(double asc, double mc, const IntermediateCusps& c, double (*reduce)(double)) {
    return {reduce(asc),         reduce(c.c2),         reduce(c.c3),          reduce(mc + 180.0),
            reduce(c.c11 + 180.0), reduce(c.c12 + 180.0), reduce(asc + 180.0), reduce(c.c2 + 180.0),
            reduce(c.c3 + 180.0),  reduce(mc),           reduce(c.c11),        reduce(c.c12)};
}

// Equatorial unit vectors of the place and the ecliptic pole at one ARMC.
struct SkyFrame {
    double cos_e;
    double sin_e;
    Vec3 zenith;
    Vec3 east;
    Vec3 ecliptic_pole;

    SkyFrame(double armc, double obliquity, double lat) {
        const double a = armc * kDegToRad;
        const double e = obliquity * kDegToRad;
        const double p = lat * kDegToRad;
        cos_e = std::cos(e);
        sin_e = std::sin(e);
        zenith = {std::cos(a) * std::cos(p), std::sin(a) * std::cos(p), std::sin(p)};
        east = {-std::sin(a), std::cos(a), 0.0};
        ecliptic_pole = {0.0, -sin_e, cos_e};
    }

    double longitude(const Vec3& v) const {
        return norm360(std::atan2(v.y * cos_e + v.z * sin_e, v.x) * kRadToDeg);
    }
};

// Quadrant of the ecliptic, in zodiacal order, in which a cusp must fall.
struct Quadrant {
    double lo;
    double hi;
    bool upper;  // above the horizon (cusps 11, 12) or below (cusps 2, 3)
};

// The intersection of a house circle with the ecliptic that lies in the
// quadrant: n is along the line of intersection of the two circles.
double circle_cusp(const SkyFrame& frame, const Vec3& n, const Quadrant& q) {
    const Vec3 u = n.unit();
    const double l1 = frame.longitude(u);
    const double height = dot(frame.zenith, u);
    if (height > kHorizonTolerance) return q.upper ? l1 : frame.longitude(-u);
    if (height < -kHorizonTolerance) return q.upper ? frame.longitude(-u) : l1;

    // On the horizon both points are candidates: take the one inside the
    // quadrant, else the one nearer to its middle.
    const double span = mod360(q.hi - q.lo);
    const double l3 = norm360(l1 + 180.0);
    if (span > mod360(l1 - q.lo)) return l1;
    if (span > mod360(l3 - q.lo)) return l3;
    const double middle = norm360(q.lo + span / 2.0);
    return angular_distance(l3, middle) < angular_distance(l1, middle) ? l3 : l1;
}

// Intersection direction K x P for the house circle whose pole P lies at
// right ascension b - 90 and declination c.
Vec3 pole_circle_line(const SkyFrame& frame, double b_deg, double c_deg) {
    const double b = b_deg * kDegToRad;
    const double c = c_deg * kDegToRad;
    const double sb_cc = std::sin(b) * std::cos(c);
    return {std::cos(b) * std::cos(c) * frame.cos_e - std::sin(c) * frame.sin_e, sb_cc * frame.cos_e,
            sb_cc * frame.sin_e};
}

// Campanus and Regiomontanus count their quadrants from the Midheaven degree
// above the horizon: where the culminating degree is below it, take its opposite.
double visible_midheaven(double mc, double obliquity, double lat) {
    const double s = std::clamp(std::sin(obliquity * kDegToRad) * std::sin(mc * kDegToRad), -1.0, 1.0);
    const double d = std::asin(s);
    const double p = lat * kDegToRad;
    if (std::sin(d) * std::sin(p) + std::cos(d) * std::cos(p) < 0.0) return norm360(mc + 180.0);
    return mc;
}

// The four intermediate cusps from the intersection lines of their house
// circles, each chosen in its quadrant: (MC, ASC) above the horizon, (ASC, IC) below.
IntermediateCusps cusps_from_lines(const SkyFrame& frame, double asc, double mc, const Vec3& n11, const Vec3& n12,
                                   const Vec3& n2, const Vec3& n3) {
    const Quadrant above{mc, asc, true};
    const Quadrant below{asc, norm360(mc + 180.0), false};
    return {circle_cusp(frame, n11, above), circle_cusp(frame, n12, above), circle_cusp(frame, n2, below),
            circle_cusp(frame, n3, below)};
}

HouseCusps koch(double armc, double obliquity, double lat) {
    // Inside the polar circles some ecliptic degrees never rise or set, and
    // the Midheaven degree's semi-arc, which Koch trisects, no longer exists
    // for every sidereal time: the system is undefined there, as Placidus is.
    // Non-finite input passes on to NaN cusps.
    if (std::fabs(lat) + std::fabs(obliquity) > 90.0) throw std::domain_error("koch semi-arc event out of domain");
    const double mc = mc_from_armc(armc, obliquity);
    const double asc = asc_from_armc(armc, obliquity, lat);
    const SkyFrame frame(armc, obliquity, lat);

    // Ascensional difference of the Midheaven degree at this latitude: its
    // time above the horizon is trisected.
    const double m = mc * kDegToRad;
    const double cos_dec = std::hypot(std::cos(m), std::sin(m) * frame.cos_e);
    const double cos_lat = std::hypot(frame.zenith.x, frame.zenith.y);
    double x = 0.0;
    if (cos_dec > 0.0 && cos_lat > 0.0) {
        x = std::clamp(frame.zenith.z * frame.sin_e * std::sin(m) / (cos_dec * cos_lat), -1.0, 1.0);
    }
    const double semi_arc = std::acos(-x) * kRadToDeg;
    const double asc_diff = std::asin(x) * kRadToDeg;
    const double oa_mc = armc - asc_diff;
    const double oa_ic = armc + 180.0 + asc_diff;

    const auto line = [&](double b) { return pole_circle_line(frame, b, lat); };
    const IntermediateCusps c =
        cusps_from_lines(frame, asc, mc, line(oa_mc + semi_arc / 3.0), line(oa_mc + 2.0 * semi_arc / 3.0),
                         line(oa_ic - 2.0 * semi_arc / 3.0), line(oa_ic - semi_arc / 3.0));
    return assemble_quadrants(asc, mc, c, norm360);
}

HouseCusps regiomontanus(double armc, double obliquity, double lat) {
    // At a pole the horizon is the equator and has no north or south point for
    // the house circles to pass through: every circle is the horizon itself, and
    // the computation there only amplifies rounding (at exactly -90 the cusps came
    // out 180 degrees from their values at -89.9999999). A NaN latitude still
    // propagates, as for every other system.
    if (std::fabs(lat) >= 90.0) {
        throw std::domain_error("Regiomontanus houses require geographic latitude in (-90, 90), got " +
                                number_text(lat) + ": at a pole every house circle is the horizon");
    }
    const double mc = visible_midheaven(mc_from_armc(armc, obliquity), obliquity, lat);
    const double asc = asc_from_armc(armc, obliquity, lat);
    const SkyFrame frame(armc, obliquity, lat);

    // Poles of the circles through the equator's 30 and 60 degree divisions.
    constexpr double kSin30 = 0.49999999999999994;
    constexpr double kSin60 = 0.8660254037844386;
    const double tan_lat = std::tan(lat * kDegToRad);
    const double p30 = std::atan(tan_lat * kSin30) * kRadToDeg;
    const double p60 = std::atan(tan_lat * kSin60) * kRadToDeg;

    const IntermediateCusps c = cusps_from_lines(
        frame, asc, mc, pole_circle_line(frame, armc + 30.0, p30), pole_circle_line(frame, armc + 60.0, p60),
        pole_circle_line(frame, armc + 120.0, p60), pole_circle_line(frame, armc + 150.0, p30));
    return assemble_quadrants(asc, mc, c, norm360);
}

HouseCusps campanus(double armc, double obliquity, double lat) {
    const double mc = visible_midheaven(mc_from_armc(armc, obliquity), obliquity, lat);
    const double asc = asc_from_armc(armc, obliquity, lat);
    const SkyFrame frame(armc, obliquity, lat);

    // The circle whose pole is at angle a from the east point along the prime
    // vertical divides the prime vertical at a - 90.
    const auto line = [&](double a_deg) {
        const double a = a_deg * kDegToRad;
        return cross(frame.east * std::cos(a) + frame.zenith * std::sin(a), frame.ecliptic_pole);
    };
    const IntermediateCusps c = cusps_from_lines(frame, asc, mc, line(150.0), line(120.0), line(60.0), line(30.0));
    return assemble_quadrants(asc, mc, c, norm360);
}

// One Placidus cusp: the ecliptic longitude lambda (radians) whose right
// ascension is `fraction` of its own semi-arc away from `reference`, on the
// diurnal side (upper) or the nocturnal side, solved by Newton's method.
//
// Inside the polar circle the iteration can wander without settling: some
// degrees have no cusp at all, and from a poor start Newton's steps can cycle.
// An iterate is returned only once it has converged (its last step below the
// stopping bound, or its residual within rounding of zero); anything else is
// reported like any other undefined semi-arc, never as a cusp.
double placidus_cusp(double reference, double guess_arc, double fraction, bool upper, double obliquity,
                     double lat) {
    const double cos_e = std::cos(obliquity);
    const double sin_e = std::sin(obliquity);
    const double tan_lat = std::tan(lat);
    const auto wrap_pi = [](double x) { return x + kPi - kTwoPi * std::floor((x + kPi) / kTwoPi) - kPi; };
    // Unit roundoff of a double, and the rounding (radians) of a difference of
    // angles of a few radians.
    constexpr double kUnitRoundoff = 0x1p-53;
    constexpr double kAngleRounding = 1e-14;
    const auto out_of_domain = [] { throw std::domain_error("placidus semi-arc event out of domain"); };

    const double a0 = upper ? reference + fraction * guess_arc : reference - fraction * guess_arc;
    double lambda = std::atan2(std::sin(a0), std::cos(a0) * cos_e);

    // The residual (radians) and the slope (dimensionless) of the semi-arc
    // condition at lambda.
    struct Newton {
        double residual;
        double slope;
        double rounding;  // how far from zero rounding alone can put the residual
    };
    const auto evaluate = [&](double l) -> Newton {
        const double sin_l = std::sin(l);
        const double cos_l = std::cos(l);
        const double dec = std::asin(std::clamp(sin_e * sin_l, -1.0, 1.0));
        const double q = -tan_lat * std::tan(dec);
        if (q < -1.0 || q > 1.0) out_of_domain();

        const double semi_arc = std::acos(q);
        const double cos_dec = std::cos(dec);
        const double sin_h = std::sin(semi_arc);
        const double d_semi_arc = std::fabs(sin_h) < 1e-12
                                      ? 0.0
                                      : (sin_e * cos_l / cos_dec) * (tan_lat / (cos_dec * cos_dec)) / sin_h;

        const double ra_offset = wrap_pi(std::atan2(sin_l * cos_e, cos_l) - reference);
        const double residual =
            upper ? ra_offset - fraction * semi_arc : ra_offset + fraction * (kPi - semi_arc);

        const double denominator = sin_l * sin_l * cos_e * cos_e + cos_l * cos_l;
        const double d_ra = std::fabs(denominator) < 1e-15 ? 1.0 : cos_e / denominator;
        // The residual is a difference of angles of a few radians, each good to
        // a few units in the last place, except the semi-arc: acos magnifies
        // the rounding of q by 1/sin H, up to sqrt(2 dq) where a degree's
        // semi-arc closes (at the polar circle, where Newton converges slowly).
        const double dq = 4.0 * kUnitRoundoff * std::fabs(q);
        const double arc_rounding = std::fmin(dq / std::fabs(sin_h), std::sqrt(2.0 * dq));
        return {residual, d_ra - fraction * d_semi_arc, kAngleRounding + fraction * arc_rounding};
    };
    // A NaN residual counts as settled: non-finite input propagates into NaN
    // cusps rather than failing.
    const auto settled = [](const Newton& n) { return !(std::fabs(n.residual) > n.rounding); };

    constexpr int kMaxIterations = 30;
    for (int k = 0; k < kMaxIterations; ++k) {
        const Newton n = evaluate(lambda);
        if (std::fabs(n.slope) < 1e-15) {
            if (!settled(n)) out_of_domain();
            return norm360(lambda * kRadToDeg);
        }
        const double step = std::clamp(n.residual / n.slope, -kPi / 3.0, kPi / 3.0);
        lambda -= step;
        if (std::fabs(step) < 1e-12) return norm360(lambda * kRadToDeg);
    }
    // Out of iterations: the last iterate stands only if it already is a root.
    if (!settled(evaluate(lambda))) out_of_domain();
    return norm360(lambda * kRadToDeg);
}

HouseCusps placidus(double armc, double obliquity, double lat) {
    const double mc = mc_from_armc(armc, obliquity);
    const double asc = asc_from_armc(armc, obliquity, lat);
    const double a = armc * kDegToRad;
    const double e = obliquity * kDegToRad;
    const double p = lat * kDegToRad;

    // The Ascendant's hour distance from the meridian seeds the semi-arcs.
    const double asc_rad = asc * kDegToRad;
    const double ra_asc = std::atan2(std::cos(e) * std::sin(asc_rad), std::cos(asc_rad));
    double u = ra_asc - a;
    u -= kTwoPi * std::floor(u / kTwoPi);
    if (u > kPi) u = kTwoPi - u;

    const IntermediateCusps c{placidus_cusp(a, u, 1.0 / 3.0, true, e, p),
                              placidus_cusp(a, u, 2.0 / 3.0, true, e, p),
                              placidus_cusp(a + kPi, kPi - u, 2.0 / 3.0, false, e, p),
                              placidus_cusp(a + kPi, kPi - u, 1.0 / 3.0, false, e, p)};
    return assemble_quadrants(asc, mc, c, mod360);
}

HouseCusps equal(double asc) {
    HouseCusps cusps;
    for (std::size_t k = 0; k < cusps.size(); ++k) cusps[k] = mod360(asc + 30.0 * static_cast<double>(k));
    return cusps;
}

HouseCusps whole_sign(double asc) { return equal(30.0 * std::floor(asc / 30.0)); }

HouseCusps porphyry(double asc, double mc) {
    const double ic = mod360(mc + 180.0);
    const double dsc = mod360(asc + 180.0);
    HouseCusps cusps;
    // Angle at cusp index `at` and the two cusps trisecting the arc to `next`.
    const auto quadrant = [&cusps](std::size_t at, double from, double next) {
        const double s = mod360(next - from);
        cusps[at] = from;
        cusps[at + 1] = mod360(from + s / 3.0);
        cusps[at + 2] = mod360(from + 2.0 * s / 3.0);
    };
    quadrant(0, asc, ic);
    quadrant(3, ic, dsc);
    quadrant(6, dsc, mc);
    quadrant(9, mc, asc);
    return cusps;
}

}  // namespace

HouseCusps calculate_houses_cusps(double armc, double obliquity, double lat, double asc, double mc,
                                  std::string_view system) {
    if (system.empty()) throw std::invalid_argument("House system code cannot be empty");
    switch (system.front()) {
        case 'C': return campanus(armc, obliquity, lat);
        case 'E': return equal(asc);
        case 'K': return koch(armc, obliquity, lat);
        case 'O': return porphyry(asc, mc);
        case 'P': return placidus(armc, obliquity, lat);
        case 'R': return regiomontanus(armc, obliquity, lat);
        case 'W': return whole_sign(asc);
        default: break;
    }
    throw std::invalid_argument("Unsupported native house system: " + quote_first_character(system));
}

}  // namespace kelda::native
