#include "native/events/eclipses.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "native/constants/messages.hpp"
#include "native/ephemeris/position_plan.hpp"
#include "native/geometry/coordinates.hpp"
#include "native/math/roots.hpp"

namespace kelda::native {

namespace {

// Tolerances (days) of the syzygy root scan, of the minimum-separation search
// (relative: 1e-10 of the epoch plus 1e-11, some 20 s at present epochs), of
// the contact refinement and of the candidate extremum scan.
constexpr double kSyzygyRootTolerance = 1e-12;
constexpr double kMidTolerance = 1e-10;
constexpr double kContactTolerance = 1e-12;
constexpr double kCandidateTolerance = 1e-9;
// Half width (days) of the bracket searched for the minimum separation around a syzygy.
constexpr double kMidHalfWindow = 1.0;
// Width (days) of the window on each side of the minimum searched for a contact.
constexpr double kSolarContactWindow = 0.1;
constexpr double kLunarContactWindow = 0.2;
// A syzygy root further than this many contact limits from the reference
// direction is neither refined nor minimised (see SyzygyFilter).
constexpr double kHopelessSeparationFactor = 2.0;
// Arc (degrees) the Moon may travel per degree of longitude offset closed
// near a syzygy: 1/cos(75 degrees), rounded up.
constexpr double kPathSlackFactor = 4.0;
// Danjon's enlargement of the Earth's shadow: the Moon's parallax plus one per cent.
constexpr double kShadowEnlargement = 1.01;

constexpr double kMaxCandidateSeparationDeg = 10.0;
constexpr double kMaxCandidateStepDays = 5.0;

constexpr const char* kCandidateStepError = "eclipse syzygy candidate step must be in (0, 5] days";

struct SunMoon {
    Vec3 sun;
    Vec3 moon;
};

// The Sun and the Moon at one epoch, positions only (the scans use no
// velocity). Both come through one flattened plan, which sums the segments
// they share once and overlaps the rest; where the plan declines, the
// evaluators answer themselves and give their usual failures.
class SunMoonSource {
public:
    SunMoonSource(const EvaluatorPtr& sun, const EvaluatorPtr& moon) : sun_(*sun), moon_(*moon), plan_({sun, moon}) {}

    SunMoon at(double t) {
        PositionVector both[2];
        if (plan_.positions(t, both)) {
            return {{both[0][0], both[0][1], both[0][2]}, {both[1][0], both[1][1], both[1][2]}};
        }
        const PositionVector s = sun_.evaluate_position(t);
        const PositionVector m = moon_.evaluate_position(t);
        return {{s[0], s[1], s[2]}, {m[0], m[1], m[2]}};
    }

private:
    IEvaluator& sun_;
    IEvaluator& moon_;
    PositionPlan plan_;
};

// Angular radius (degrees) of a body of radius_km seen from distance_km.
double angular_radius(double radius_km, double distance_km) {
    return std::asin(std::clamp(radius_km / distance_km, -1.0, 1.0)) * kRadToDeg;
}

// Longitude of v in its own x-y plane, [0, 360); 0 for the zero vector.
double plain_longitude(const Vec3& v) { return normalize_degrees(std::atan2(v.y, v.x) * kRadToDeg); }

// x in (-180, 180]; x is a difference of reduced longitudes, so a few turns at most.
double wrap_degrees(double x) {
    while (x > 180.0) x -= 360.0;
    while (x <= -180.0) x += 360.0;
    return x;
}

// What tells a solar eclipse from a lunar one: the reference direction (the
// Sun's or the antisolar point), the longitude offset that vanishes at the
// syzygy, and the separation below which the disks meet.
struct EclipseKind {
    const char* type;
    bool lunar;
    double contact_window;
    const char* step_error;
    double r_sun_km;
    double r_moon_km;
    double r_earth_km;

    Vec3 reference(const Vec3& sun) const { return lunar ? -sun : sun; }

    double offset(const SunMoon& p) const {
        return wrap_degrees(plain_longitude(p.sun) - plain_longitude(p.moon) - (lunar ? 180.0 : 0.0));
    }

    // Separation at which the Moon's disk first touches the Sun's (solar) or
    // the Earth's penumbra (lunar).
    double contact_limit(const SunMoon& p) const {
        const double d_sun = p.sun.norm();
        const double d_moon = p.moon.norm();
        if (lunar) {
            const EarthShadow shadow = earth_shadow(p.sun, p.moon, r_sun_km, r_moon_km, r_earth_km);
            return shadow.penumbra_deg + shadow.moon_deg;
        }
        return angular_radius(r_sun_km, d_sun) + angular_radius(r_moon_km, d_moon);
    }
};

// The positions at the last few epochs of one search. The refinements come
// back to epochs just evaluated (the ends of a bracket, the minimum found,
// the ends of a contact window); the evaluators keep only their last epoch.
class RecentPositions {
public:
    RecentPositions(const EvaluatorPtr& sun, const EvaluatorPtr& moon) : source_(sun, moon) { epochs_.fill(kNever); }

    SunMoon at(double t) {
        for (std::size_t i = 0; i < kSize; ++i) {
            if (epochs_[i] == t) return values_[i];
        }
        const SunMoon p = source_.at(t);
        next_ = (next_ + 1) % kSize;
        epochs_[next_] = t;
        values_[next_] = p;
        return p;
    }

private:
    static constexpr std::size_t kSize = 4;
    // Equal to no epoch, so an empty slot never answers (nor does a NaN
    // epoch, which goes on to the evaluators and their refusal).
    static constexpr double kNever = std::numeric_limits<double>::quiet_NaN();
    SunMoonSource source_;
    std::array<double, kSize> epochs_{};
    std::array<SunMoon, kSize> values_{};
    std::size_t next_ = 0;
};

// Which syzygies can be eclipses. At a root t0 of the offset the Moon and the
// reference direction share a longitude, so their separation lies along the
// meridian, and it can only shrink as far as the Moon's path relative to the
// reference slants across the meridians: to sigma(t0)·cos(psi) for a straight
// path inclined by psi. Seen from the Earth's centre, in the equatorial or the
// ecliptic frame, psi stays below 29 degrees (the obliquity plus the lunar
// inclination): over 1900-2100 the closest approach within a day of a root is
// never below 0.879 of sigma(t0). A topocentric Moon's path bends with the
// daily parallax, and the ratio falls to 0.62 (the least over 1900-2100 at
// eighteen sites from 60 S to 85 N, at the equator). So a syzygy further than
// twice the contact limit (a ratio of 0.5 would be needed; the limit itself
// changes by well under a per cent within the day) cannot become an eclipse,
// and neither its minimisation nor the refinement of its root, the costliest
// steps of a search, is worth doing.
struct SyzygyFilter {
    const EclipseKind& kind;
    RecentPositions& recent;

    // For a bracket [t1, t2] of a sign change f1, f2 of the offset: a
    // false-position step puts an epoch te within a small offset f(te) of the
    // root. Reaching the root the Moon moves |f(te)| in longitude relative to
    // the reference, along a path inclined by psi < 75 degrees (far steeper
    // than any above), so at most 4|f(te)| across the sky:
    // sigma(te) - 4|f(te)| <= sigma(t0) <= sigma(te) + 4|f(te)|. A second
    // step is taken when the first leaves the question open; it leaves |f(te)|
    // at some 0.01 degree. Whatever is unclear (a sample on the root, a wrap,
    // a NaN) is refined.
    bool worth_refining(double t1, double f1, double t2, double f2) const {
        if (!(std::fabs(f2 - f1) <= 180.0)) return false;  // the wrap across +-180 degrees, see below
        double a = t1, fa = f1, b = t2, fb = f2;
        for (int step = 0; step < 2; ++step) {
            const double t = a - fa * (b - a) / (fb - fa);
            if (!(t > a && t < b)) return true;
            const SunMoon p = recent.at(t);
            const double f = kind.offset(p);
            const double sigma = angular_separation(kind.reference(p.sun), p.moon);
            const double limit = kHopelessSeparationFactor * kind.contact_limit(p);
            const double reach = kPathSlackFactor * std::fabs(f);
            if (sigma - reach > limit) return false;
            if (!(sigma + reach > limit)) return true;
            if (fa * f <= 0.0) {
                b = t;
                fb = f;
            } else {
                a = t;
                fa = f;
            }
        }
        return true;
    }
};

std::vector<Event> find_eclipses(const EvaluatorPtr& sun_ptr, const EvaluatorPtr& moon_ptr, double jd_start,
                                 double jd_end, double dt_days, const EclipseKind& kind, const char* missing_error) {
    if (!sun_ptr || !moon_ptr) throw std::invalid_argument(missing_error);
    if (!std::isfinite(jd_start) || !std::isfinite(jd_end)) throw std::invalid_argument(kEpochNotFinite);
    RecentPositions recent(sun_ptr, moon_ptr);
    const SyzygyFilter filter{kind, recent};

    const auto separation = [&](double t) {
        const SunMoon p = recent.at(t);
        return angular_separation(kind.reference(p.sun), p.moon);
    };
    const auto contact = [&](double t) {
        const SunMoon p = recent.at(t);
        return angular_separation(kind.reference(p.sun), p.moon) - kind.contact_limit(p);
    };
    const auto offset = [&](double t) { return kind.offset(recent.at(t)); };

    // The offset also changes sign where it wraps across +-180 degrees, half a
    // month from each syzygy. The separation there is near 180 degrees and no
    // eclipse can be found, so such a bracket (its ends more than half a turn
    // apart) is passed over instead of being refined onto the jump; this
    // halves the work of a search. So is a bracket whose syzygy is too far
    // from the reference direction.
    const auto worth_refining = [&filter](double t1, double f1, double t2, double f2) {
        return filter.worth_refining(t1, f1, t2, f2);
    };
    const std::vector<double> syzygies =
        find_roots(offset, jd_start, jd_end, dt_days, kSyzygyRootTolerance, kind.step_error, worth_refining);

    std::vector<Event> events;
    for (const double t0 : syzygies) {
        poll_interrupt();
        double t_mid = t0;
        try {
            t_mid = brent_minimize(separation, t0 - kMidHalfWindow, t0 + kMidHalfWindow, kMidTolerance);
        } catch (const std::exception&) {
            t_mid = t0;  // e.g. the bracket reaches beyond the ephemeris
        }

        const SunMoon p = recent.at(t_mid);
        const double sigma = angular_separation(kind.reference(p.sun), p.moon);
        if (!(kind.contact_limit(p) > sigma)) continue;

        const ContactTimes contacts = contacts_around(contact, t_mid, kind.contact_window, kContactTolerance);
        events.push_back(Event{kind.type, t_mid, contacts.first, contacts.last, sigma, std::string()});
    }
    return events;
}

}  // namespace

std::vector<double> find_eclipse_syzygy_candidates(const EvaluatorPtr& sun_ptr, const EvaluatorPtr& moon_ptr,
                                                   double jd_start_tt, double jd_end_tt, bool lunar,
                                                   double max_separation_deg, double step_days) {
    if (!sun_ptr || !moon_ptr) throw std::invalid_argument("eclipse syzygy candidates require Sun and Moon evaluators");
    if (!std::isfinite(jd_start_tt) || !std::isfinite(jd_end_tt)) {
        throw std::invalid_argument("eclipse syzygy candidate bounds must be finite");
    }
    if (!(max_separation_deg > 0.0 && max_separation_deg <= kMaxCandidateSeparationDeg)) {
        throw std::invalid_argument("eclipse syzygy candidate separation must be in (0, 10] degrees");
    }
    if (!(step_days > 0.0 && step_days <= kMaxCandidateStepDays)) throw std::invalid_argument(kCandidateStepError);

    std::vector<double> candidates;
    if (jd_start_tt > jd_end_tt || 2.0 * step_days > jd_end_tt - jd_start_tt) return candidates;

    SunMoonSource source(sun_ptr, moon_ptr);
    const auto reference = [lunar](const Vec3& s) { return lunar ? -s : s; };
    const auto separation = [&](double t) {
        const SunMoon p = source.at(t);
        return angular_separation(reference(p.sun), p.moon);
    };

    const std::vector<double> extrema =
        find_extrema(separation, jd_start_tt, jd_end_tt, step_days, kCandidateTolerance, kCandidateStepError);
    for (const double t : extrema) {
        poll_interrupt();
        const SunMoon p = source.at(t);
        const Vec3 r = reference(p.sun);
        const double n = r.norm() * p.moon.norm();
        bool near = true;
        if (n != 0.0) {
            const double c = std::clamp(dot(r, p.moon) / n, -1.0, 1.0);
            near = c >= 1.0 || (c > -1.0 && std::acos(c) * kRadToDeg <= max_separation_deg);
        }
        if (near && (candidates.empty() || std::fabs(t - candidates.back()) >= step_days)) candidates.push_back(t);
    }
    return candidates;
}

std::vector<Event> find_solar_eclipses(const EvaluatorPtr& sun, const EvaluatorPtr& moon, double jd_start,
                                       double jd_end, double r_sun_km, double r_moon_km, double dt_days) {
    const EclipseKind kind{"Solar Eclipse",
                           false,
                           kSolarContactWindow,
                           "find_solar_eclipses: dt_days must be a finite positive step that advances the scan",
                           r_sun_km,
                           r_moon_km,
                           0.0};
    return find_eclipses(sun, moon, jd_start, jd_end, dt_days, kind,
                         "find_solar_eclipses requires Sun and Moon evaluators");
}

std::vector<Event> find_lunar_eclipses(const EvaluatorPtr& sun, const EvaluatorPtr& moon, double jd_start,
                                       double jd_end, double r_sun_km, double r_moon_km, double r_earth_km,
                                       double dt_days) {
    const EclipseKind kind{"Lunar Eclipse",
                           true,
                           kLunarContactWindow,
                           "find_lunar_eclipses: dt_days must be a finite positive step that advances the scan",
                           r_sun_km,
                           r_moon_km,
                           r_earth_km};
    return find_eclipses(sun, moon, jd_start, jd_end, dt_days, kind,
                         "find_lunar_eclipses requires Sun and Moon evaluators");
}

EarthShadow earth_shadow(const Vec3& sun_km, const Vec3& moon_km, double r_sun_km, double r_moon_km,
                         double r_earth_km) {
    const double d_sun = sun_km.norm();
    const double d_moon = moon_km.norm();
    const double s_sun = angular_radius(r_sun_km, d_sun);
    const double parallax_moon = angular_radius(r_earth_km, d_moon);
    const double parallax_sun = angular_radius(r_earth_km, d_sun);
    // Summed in this order, penumbra + Moon is the contact limit the search
    // has always used, to the last bit.
    return {kShadowEnlargement * parallax_moon + s_sun + parallax_sun,
            kShadowEnlargement * parallax_moon + parallax_sun - s_sun, angular_radius(r_moon_km, d_moon)};
}

}  // namespace kelda::native
