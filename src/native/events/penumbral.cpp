#include "native/events/penumbral.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "native/geometry/coordinates.hpp"

namespace kelda::native {

namespace {

// WGS-84 squared equatorial and polar radii (km^2).
constexpr double kA2 = 40680631.59076899;
constexpr double kB2 = 40408299.98466144;
constexpr double kGoldenRatio = 0.6180339887498949;
constexpr int kGoldenIterations = 56;
// Tolerances of the validation of rows.
constexpr double kUnitTolerance = 1e-12;
// A generator whose w is below this (km^2 / |G|^2) has no ground point.
constexpr double kGrazingTolerance = -1e-6;
// |F| (km) at or below which the envelope objective counts as a root.
constexpr double kRootTolerance = 1e-12;
// Roots closer than 0.0001 degree are one root; intervals that narrow are not split.
constexpr double kAzimuthResolution = 1.7453292519943296e-6;
constexpr int kMaxSplitDepth = 24;
constexpr int kRootBisections = 56;
constexpr int kLimbBisections = 52;
constexpr int kEndProbeHalvings = 44;

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

[[noreturn]] void invalid(const char* message) { throw std::invalid_argument(message); }
[[noreturn]] void breakdown(const char* message) { throw std::runtime_error(message); }

void validate_basis_vector(const Vec3& e, const Vec3& axis) {
    if (!finite(e)) invalid("penumbral shadow basis must be finite");
    if (std::fabs(dot(e, e) - 1.0) > kUnitTolerance) invalid("penumbral shadow basis must be unit length");
    if (std::fabs(dot(axis, e)) > kUnitTolerance) invalid("penumbral shadow basis must be axis-orthogonal");
}

// theta reduced into [0, 2 pi); a rounding up to 2 pi becomes 0.
double reduce_azimuth(double theta) {
    const double r = theta - kTwoPi * std::floor(theta / kTwoPi);
    return r < kTwoPi ? r : 0.0;
}

// The same cone described from the axis point nearest the geocentre. A row may
// put its plane point anywhere on the axis (the Moon's centre is a natural
// choice), but the ground algebra cancels terms of the size of the squared
// distance from the plane point to the generators' ground points: from the
// Moon, w's rounding (~u s0^2, 1e-5 km^2 and more) swamps the grazing
// tolerance at the ends of a partial cone's arc. From the nearest point those
// terms are of the Earth's size. Clearances are unchanged, the generator of
// each azimuth is the same line, and only the coordinates along the axis move
// by t0.
ShadowCone recentred(const ShadowCone& cone, double t0) {
    return {cone.point + t0 * cone.axis, cone.axis, cone.radius_km + cone.slope * t0, cone.slope};
}

double nearest_axis_coordinate(const ShadowCone& cone) { return -dot(cone.point, cone.axis); }

ShadowCone recentred(const ShadowCone& cone) { return recentred(cone, nearest_axis_coordinate(cone)); }

ShadowRow recentred(const ShadowRow& row) {
    const double t0 = nearest_axis_coordinate(row.cone);
    return {recentred(row.cone, t0), row.moon_projection_km - t0, row.e1, row.e2};
}

struct Generator {
    Vec3 q;  // point on the generator at s = 0
    Vec3 g;  // direction; s is the coordinate along the axis
};

Generator generator(const ShadowRow& row, double theta) {
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const Vec3 u = c * row.e1 + s * row.e2;
    return {row.cone.point + row.cone.radius_km * u, row.cone.axis + row.cone.slope * u};
}

// The generator's intersection with the ellipsoid: roots s0 +- sqrt(w).
struct Chord {
    double m;
    double s0;
    double w;
};

Chord chord(const Generator& gen) {
    const Vec3& q = gen.q;
    const Vec3& g = gen.g;
    const double m = (g.x * g.x + g.y * g.y) / kA2 + g.z * g.z / kB2;
    if (!(m > 0.0) || !std::isfinite(m)) breakdown("ellipsoid-intersection line has no finite direction");
    const double v = (q.x * g.x + q.y * g.y) / kA2 + q.z * g.z / kB2;
    const double qq = (q.x * q.x + q.y * q.y) / kA2 + q.z * q.z / kB2;
    return {m, -v / m, std::fma(qq - 1.0, -m, v * v) / (m * m)};
}

double half_chord_sq(const Generator& gen) {
    return dot(gen.g, gen.g) * chord(gen).w;
}

enum class GroundMode { edge, tangent };

struct GroundPoint {
    bool found;
    Vec3 x;
};

// The edge mode takes the first crossing beyond the Moon, the tangent mode the
// foot of the closest approach (for generators that just graze the ellipsoid).
GroundPoint ground_point(const ShadowRow& row, const Generator& gen, GroundMode mode) {
    const Chord ch = chord(gen);
    if (ch.w < kGrazingTolerance) return {false, {}};
    const double c = row.moon_projection_km;
    const double d = std::sqrt(std::max(ch.w, 0.0));
    double s = 0.0;
    if (mode == GroundMode::edge) {
        if (ch.s0 - d >= c) {
            s = ch.s0 - d;
        } else if (ch.s0 + d >= c) {
            s = ch.s0 + d;
        } else {
            return {false, {}};
        }
    } else {
        if (!(ch.s0 >= c)) return {false, {}};
        s = ch.s0;
    }
    // A generator must meet the ground at least one lunar radius beyond the Moon.
    if (s - c <= kMoonRadiusKm) breakdown("penumbral generator has no physical Earth intersection beyond the Moon");
    return {true, gen.q + s * gen.g};
}

PenumbralEnvelopeCandidate candidate(double theta, const Vec3& x, double half_chord) {
    const double rho = std::hypot(x.x, x.y);
    double lon = 0.0;
    if (rho != 0.0) {
        lon = std::fmod(std::atan2(x.y, x.x) * kRadToDeg + 180.0, 360.0);
        if (lon < 0.0) lon += 360.0;
        if (lon >= 360.0) lon = 0.0;
        lon -= 180.0;
    }
    const double lat = std::atan2(x.z / kB2, rho / kA2) * kRadToDeg;
    return {theta, {x.x, x.y, x.z}, lat, lon, half_chord};
}

struct Extreme {
    double theta;
    double value;
};

// Golden-section search for the minimum of f on [a, b]: the midpoint of the
// final bracket.
template <class F>
double golden_section_minimum(F&& f, double a, double b) {
    double c = b - kGoldenRatio * (b - a);
    double d = a + kGoldenRatio * (b - a);
    double fc = f(c);
    double fd = f(d);
    for (int i = 0; i < kGoldenIterations; ++i) {
        if (fc < fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - kGoldenRatio * (b - a);
            fc = f(c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + kGoldenRatio * (b - a);
            fd = f(d);
        }
    }
    return 0.5 * (a + b);
}

// The maximum (sign +1) or minimum (sign -1) of S around the circle: the best
// of 360 one-degree samples, refined within one degree on either side.
Extreme half_chord_extreme(const ShadowRow& row, double sign) {
    int best = 0;
    double best_value = 0.0;
    for (int i = 0; i < 360; ++i) {
        const double value = half_chord_sq(generator(row, i * kDegToRad));
        if (!std::isfinite(value)) breakdown("penumbral azimuth objective must remain finite");
        if (i == 0 || sign * value > sign * best_value) {
            best = i;
            best_value = value;
        }
    }
    const auto objective = [&](double theta) { return -sign * half_chord_sq(generator(row, theta)); };
    const double theta = reduce_azimuth(golden_section_minimum(objective, (best - 1) * kDegToRad,
                                                               (best + 1) * kDegToRad));
    return {theta, half_chord_sq(generator(row, theta))};
}

// Where S falls to zero walking from theta0 (S > 0 there) in one-degree steps
// in the given direction (+1 or -1); the result lies on that side of theta0.
double limb_endpoint(const ShadowRow& row, double theta0, double direction) {
    const auto s_at = [&](double theta) { return half_chord_sq(generator(row, theta)); };
    double theta_k = theta0;
    bool found = false;
    for (int k = 1; k <= 360 && !found; ++k) {
        theta_k = theta0 + direction * k * kDegToRad;
        found = s_at(theta_k) <= 0.0;
    }
    if (!found) breakdown("partial penumbral cone arc has no limb endpoint");

    double lo = std::min(theta0, theta_k);
    double hi = std::max(theta0, theta_k);
    const double f_lo = s_at(lo);
    const double f_hi = s_at(hi);
    double root = 0.0;
    if (f_lo == 0.0) {
        root = lo;
    } else if (f_hi == 0.0) {
        root = hi;
    } else {
        if ((f_lo > 0.0) == (f_hi > 0.0)) breakdown("periodic azimuth root requires a sign-changing bracket");
        bool exact = false;
        for (int i = 0; i < kLimbBisections && !exact; ++i) {
            root = 0.5 * (lo + hi);
            const double f_mid = s_at(root);
            exact = f_mid == 0.0;
            if ((f_mid > 0.0) == (f_lo > 0.0)) {
                lo = root;
            } else {
                hi = root;
            }
        }
        if (!exact) root = 0.5 * (lo + hi);
    }
    double offset = root - theta0;
    offset -= kTwoPi * std::floor((offset + kPi) / kTwoPi);
    if (direction > 0.0 && offset < 0.0) offset += kTwoPi;
    if (direction < 0.0 && offset > 0.0) offset -= kTwoPi;
    return theta0 + offset;
}

// The envelope objective: after-clearance minus before-clearance of the edge
// point of each azimuth, memoised for one search because the interval, tangency
// and end passes revisit the same azimuths.
class EnvelopeObjective {
public:
    EnvelopeObjective(const ShadowRow& row, const ShadowCone& before, const ShadowCone& after)
        : row_(row), before_(before), after_(after) {}

    double operator()(double theta) {
        const double key = std::nearbyint(theta * 1e15) / 1e15;
        const auto it = cache_.find(key);
        if (it != cache_.end()) return it->second;
        const double value = compute(theta);
        cache_.emplace(key, value);
        return value;
    }

private:
    double compute(double theta) const {
        const Generator gen = generator(row_, theta);
        GroundPoint p = ground_point(row_, gen, GroundMode::edge);
        if (!p.found) p = ground_point(row_, gen, GroundMode::tangent);
        if (!p.found) breakdown("penumbral envelope root escaped its cone arc");
        const double f = shadow_clearance(after_, p.x) - shadow_clearance(before_, p.x);
        if (!std::isfinite(f)) breakdown("azimuth root objective must remain finite");
        return f;
    }

    const ShadowRow& row_;
    const ShadowCone& before_;
    const ShadowCone& after_;
    std::map<double, double> cache_;
};

bool is_root_value(double f) { return std::fabs(f) <= kRootTolerance; }

double bisect_root(EnvelopeObjective& f, double x0, double x1, double f0, double f1) {
    if (is_root_value(f0)) return x0;
    if (is_root_value(f1)) return x1;
    if (f0 * f1 > 0.0) breakdown("azimuth root bisection lost its sign bracket");
    for (int i = 0; i < kRootBisections; ++i) {
        const double mid = 0.5 * (x0 + x1);
        const double fm = f(mid);
        if (is_root_value(fm)) return mid;
        if (f0 * fm <= 0.0) {
            x1 = mid;
        } else {
            x0 = mid;
            f0 = fm;
        }
    }
    return 0.5 * (x0 + x1);
}

// Roots of F in [a, b]. Intervals with a sign change, or whose samples hint at
// a root that touches zero without crossing, are halved down to the azimuth
// resolution before their roots are taken.
void search_interval(EnvelopeObjective& f, double a, double b, double fa, double fb, int depth,
                     std::vector<double>& roots) {
    const double m = 0.5 * (a + b);
    const double fm = f(m);
    const bool sign_change = fa * fm < 0.0 || fm * fb < 0.0;
    const bool maybe_touching =
        !sign_change && (is_root_value(fa) || is_root_value(fm) || is_root_value(fb) || (fm - fa) * (fb - fm) <= 0.0 ||
                         std::fabs(fm) <= 0.8 * std::min(std::fabs(fa), std::fabs(fb)));
    if ((sign_change || maybe_touching) && b - a > kAzimuthResolution && depth < kMaxSplitDepth) {
        search_interval(f, a, m, fa, fm, depth + 1, roots);
        search_interval(f, m, b, fm, fb, depth + 1, roots);
        return;
    }
    if (fa * fm < 0.0) roots.push_back(bisect_root(f, a, m, fa, fm));
    if (fm * fb < 0.0) roots.push_back(bisect_root(f, m, b, fm, fb));
    if (is_root_value(fa)) roots.push_back(a);
    if (is_root_value(fm)) roots.push_back(m);
    if (is_root_value(fb)) roots.push_back(b);
}

// Roots at tangencies between grid points: a local maximum of F that reaches
// zero, or a local minimum that comes down to it.
void tangency_pass(EnvelopeObjective& f, const std::vector<double>& grid, const std::vector<double>& values,
                   std::vector<double>& roots) {
    for (std::size_t j = 1; j + 1 < grid.size(); ++j) {
        const double f_prev = values[j - 1], f_here = values[j], f_next = values[j + 1];
        for (const double sign : {1.0, -1.0}) {
            if (!(sign * f_prev <= sign * f_here && sign * f_here >= sign * f_next)) continue;
            const double peak = golden_section_minimum([&](double t) { return -sign * f(t); }, grid[j - 1], grid[j + 1]);
            const double f_peak = f(peak);
            if (sign * f_peak < -kRootTolerance) continue;
            if (f_prev * f_peak <= 0.0) roots.push_back(bisect_root(f, grid[j - 1], peak, f_prev, f_peak));
            if (f_peak * f_next <= 0.0) roots.push_back(bisect_root(f, peak, grid[j + 1], f_peak, f_next));
        }
    }
}

// Roots crowding an end of the arc, probed at geometrically shrinking offsets.
void end_pass(EnvelopeObjective& f, double end, double direction, double h, std::vector<double>& roots) {
    std::vector<double> probes{end};
    for (int i = 0; i <= kEndProbeHalvings; ++i) probes.push_back(end + direction * std::ldexp(h, -i));
    std::sort(probes.begin(), probes.end());
    probes.erase(std::unique(probes.begin(), probes.end()), probes.end());
    double f_prev = 0.0;
    for (std::size_t i = 0; i < probes.size(); ++i) {
        const double value = f(probes[i]);
        if (i > 0 && f_prev * value < 0.0) roots.push_back(bisect_root(f, probes[i - 1], probes[i], f_prev, value));
        if (is_root_value(value)) roots.push_back(probes[i]);
        f_prev = value;
    }
}

// Roots reduced into [0, 2 pi), sorted, and merged when closer than the
// azimuth resolution, also across 2 pi.
std::vector<double> distinct_azimuths(std::vector<double> roots) {
    for (double& r : roots) r = reduce_azimuth(r);
    std::sort(roots.begin(), roots.end());
    std::vector<double> kept;
    for (const double r : roots) {
        if (kept.empty() || r - kept.back() > kAzimuthResolution) kept.push_back(r);
    }
    if (kept.size() > 1 && kept.front() + kTwoPi - kept.back() <= kAzimuthResolution) kept.pop_back();
    return kept;
}

}  // namespace

void validate_shadow_cone(const ShadowCone& cone) {
    if (!finite(cone.point)) invalid("penumbral shadow plane point must be finite");
    if (!finite(cone.axis)) invalid("penumbral shadow axis must be finite");
    if (std::fabs(dot(cone.axis, cone.axis) - 1.0) > kUnitTolerance) invalid("penumbral shadow axis must be unit length");
    if (!std::isfinite(cone.radius_km) || !std::isfinite(cone.slope)) invalid("penumbral shadow cone terms must be finite");
}

void validate_shadow_row(const ShadowRow& row) {
    validate_shadow_cone(row.cone);
    if (!std::isfinite(row.moon_projection_km)) invalid("penumbral shadow axis projection must be finite");
    validate_basis_vector(row.e1, row.cone.axis);
    validate_basis_vector(row.e2, row.cone.axis);
    if (std::fabs(dot(row.e1, row.e2)) > kUnitTolerance) invalid("penumbral shadow basis must be orthogonal");
}

double shadow_clearance(const ShadowCone& cone, const Vec3& x) {
    const Vec3 rel = x - cone.point;
    const double t = dot(rel, cone.axis);
    const Vec3 r = rel - t * cone.axis;
    return cone.radius_km + cone.slope * t - r.norm();
}

namespace {

// The lawful interval of a row already validated and re-centred.
LawfulAzimuthInterval lawful_interval(const ShadowRow& row) {
    const Extreme max = half_chord_extreme(row, 1.0);
    const Extreme min = half_chord_extreme(row, -1.0);
    if (!(max.value > 0.0)) breakdown("penumbral cone has no strict WGS-84 intersection");
    if (min.value >= 0.0) return {max.theta, max.theta + kTwoPi, true};
    const double lo = limb_endpoint(row, max.theta, -1.0);
    const double hi = limb_endpoint(row, max.theta, 1.0);
    if (!(lo < max.theta && max.theta < hi)) breakdown("lawful penumbral arc does not contain its maximum");
    return {lo, hi, false};
}

}  // namespace

LawfulAzimuthInterval penumbral_lawful_azimuth_interval(const ShadowRow& row) {
    validate_shadow_row(row);
    return lawful_interval(recentred(row));
}

std::vector<PenumbralEnvelopeCandidate> penumbral_envelope_candidates(const ShadowRow& given_row,
                                                                      const ShadowCone& given_before,
                                                                      const ShadowCone& given_after) {
    validate_shadow_row(given_row);
    validate_shadow_cone(given_before);
    validate_shadow_cone(given_after);
    const ShadowRow row = recentred(given_row);
    const ShadowCone before = recentred(given_before);
    const ShadowCone after = recentred(given_after);
    const LawfulAzimuthInterval arc = lawful_interval(row);
    const double lo = arc.start_rad;
    const double hi = arc.end_rad;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo < hi)) breakdown("azimuth root domain must be finite and ordered");

    EnvelopeObjective f(row, before, after);
    const std::size_t n = static_cast<std::size_t>(std::max(1.0, std::ceil((hi - lo) / kDegToRad)));
    std::vector<double> grid(n + 1);
    std::vector<double> values(n + 1);
    for (std::size_t j = 0; j <= n; ++j) {
        grid[j] = lo + static_cast<double>(j) * (hi - lo) / static_cast<double>(n);
        values[j] = f(grid[j]);
    }

    // Cones that do not move between the neighbouring epochs make every edge
    // point a root; there is no envelope to find, only millions of azimuths.
    if (std::all_of(values.begin(), values.end(), is_root_value)) {
        breakdown("penumbral envelope objective vanishes along the whole cone arc");
    }

    std::vector<double> roots;
    for (std::size_t j = 0; j < n; ++j) search_interval(f, grid[j], grid[j + 1], values[j], values[j + 1], 0, roots);
    tangency_pass(f, grid, values, roots);
    const double h = std::min(0.5 * (hi - lo), kDegToRad);
    end_pass(f, lo, 1.0, h, roots);
    end_pass(f, hi, -1.0, h, roots);

    std::vector<PenumbralEnvelopeCandidate> out;
    for (const double theta : distinct_azimuths(std::move(roots))) {
        const Generator gen = generator(row, theta);
        const GroundPoint p = ground_point(row, gen, GroundMode::edge);
        if (p.found) out.push_back(candidate(theta, p.x, half_chord_sq(gen)));
    }
    return out;
}

PenumbralClearanceScanner::PenumbralClearanceScanner(std::vector<double> epochs, std::vector<ShadowCone> cones)
    : epochs_(std::move(epochs)), cones_(std::move(cones)) {
    if (epochs_.size() < 3 || cones_.size() != epochs_.size()) {
        invalid("penumbral clearance scanner requires at least three paired epochs and shadows");
    }
    if (!std::isfinite(epochs_[0])) invalid("penumbral clearance epochs must be finite");
    for (std::size_t i = 0; i < cones_.size(); ++i) {
        validate_shadow_cone(cones_[i]);
        if (i + 1 == epochs_.size()) break;
        if (!std::isfinite(epochs_[i + 1])) invalid("penumbral clearance epochs must be finite");
        if (!(epochs_[i + 1] > epochs_[i])) invalid("penumbral clearance epochs must be strictly increasing");
    }
}

PenumbralClearanceScan PenumbralClearanceScanner::scan(const Vec3& site_itrf_km, double witness_epoch,
                                                       const ShadowCone& witness_cone) const {
    if (!finite(site_itrf_km)) invalid("penumbral clearance site must be finite");
    if (!std::isfinite(witness_epoch)) invalid("penumbral clearance witness epoch must be finite");
    if (witness_epoch < epochs_.front() || witness_epoch > epochs_.back()) {
        invalid("penumbral clearance witness epoch must lie inside the scanner interval");
    }
    validate_shadow_cone(witness_cone);

    struct Sample {
        double epoch;
        double clearance;
    };
    std::vector<Sample> samples;
    samples.reserve(epochs_.size() + 1);
    for (std::size_t j = 0; j < epochs_.size(); ++j) {
        samples.push_back({epochs_[j], shadow_clearance(cones_[j], site_itrf_km)});
    }
    const auto at = std::lower_bound(epochs_.begin(), epochs_.end(), witness_epoch);
    if (*at != witness_epoch) {
        samples.insert(samples.begin() + (at - epochs_.begin()),
                       {witness_epoch, shadow_clearance(witness_cone, site_itrf_km)});
    }

    PenumbralClearanceScan result{samples.front().clearance, {}};
    for (const Sample& s : samples) result.sampled_maximum = std::max(result.sampled_maximum, s.clearance);
    for (std::size_t j = 1; j + 1 < samples.size(); ++j) {
        const double c = samples[j].clearance;
        if (c >= samples[j - 1].clearance && c >= samples[j + 1].clearance) {
            result.local_maximum_brackets.push_back({samples[j - 1].epoch, samples[j].epoch, samples[j + 1].epoch});
        }
    }
    return result;
}

}  // namespace kelda::native
