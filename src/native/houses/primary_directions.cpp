#include "native/houses/primary_directions.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <stdexcept>

#include <omp.h>

#include "native/constants/messages.hpp"
#include "native/geometry/coordinates.hpp"
#include "native/houses/angles.hpp"
#include "native/runtime/interrupt.hpp"
#include "native/runtime/utf8.hpp"

namespace kelda::native {

namespace {

// Spherical arguments this far beyond [-1, 1] are rounding, not geometry.
constexpr double kAsinSlack = 1.000000000001;
// Matrices of at most this many points are not worth a thread team.
constexpr std::size_t kSequentialMaxPoints = 4;

// asin in degrees of an argument that should lie in [-1, 1]; `what` names the
// quantity in the messages.
double checked_asin_deg(double x, const char* what) {
    if (!std::isfinite(x)) throw std::invalid_argument(std::string(what) + " requires a finite spherical argument");
    if (x < -kAsinSlack || x > kAsinSlack) throw std::domain_error(std::string(what) + " has no real spherical solution");
    return std::asin(std::clamp(x, -1.0, 1.0)) * kRadToDeg;
}

bool open_latitude(double geo_lat) { return std::isfinite(geo_lat) && geo_lat > -90.0 && geo_lat < 90.0; }

// Runs pair(points[i], points[j]) for every i != j into a row-major matrix.
// A failing pair records its exception; pairs after the first known failure
// in row-major order are skipped (they cannot change the outcome) while
// earlier ones still run, so the error rethrown is the one a sequential loop
// would meet first. Nothing escapes a worker thread.
//
// Ctrl-C: the thread that entered the call (the team's thread 0) polls the
// interrupt hook between pairs, and after its own rows while the rest of the
// team finishes theirs, and raises a shared flag; every thread stops at its
// next pair once the flag is up, and Interrupted is thrown after the region,
// ahead of any pair failure (the skipped pairs make "first" moot).
template <class PairFn>
std::vector<ArcPair> fill_pair_matrix(const std::vector<NativeSpeculumPoint>& points, PairFn pair) {
    const std::size_t n = points.size();
    std::vector<ArcPair> out(n * n);
    constexpr std::size_t kNoFailure = std::numeric_limits<std::size_t>::max();
    std::atomic<std::size_t> first_failure{kNoFailure};
    std::exception_ptr failure;
    std::mutex failure_mutex;
    InterruptFlag interrupted;

    const auto rows = static_cast<std::ptrdiff_t>(n);
#pragma omp parallel if (n > kSequentialMaxPoints)
    {
        const bool polls = omp_get_thread_num() == 0;
#pragma omp for schedule(static) nowait
        for (std::ptrdiff_t r = 0; r < rows; ++r) {
            const auto i = static_cast<std::size_t>(r);
            for (std::size_t j = 0; j < n; ++j) {
                if (polls) interrupted.poll();
                if (interrupted.raised()) break;
                const std::size_t index = i * n + j;
                if (index > first_failure.load(std::memory_order_relaxed)) break;
                if (j == i) continue;
                try {
                    out[index] = pair(points[i], points[j]);
                } catch (...) {
                    const std::lock_guard lock(failure_mutex);
                    if (index < first_failure.load(std::memory_order_relaxed)) {
                        failure = std::current_exception();
                        first_failure.store(index, std::memory_order_relaxed);
                    }
                }
            }
        }
        interrupted.leave(polls, omp_get_num_threads());
    }
    interrupted.throw_if_raised();
    if (failure) std::rethrow_exception(failure);
    return out;
}

}  // namespace

double campanus_regio_sin_zenith_distance(double dec, double ha, double geo_lat) {
    if (!open_latitude(geo_lat)) {
        throw std::invalid_argument("Campanus-Regiomontanus geometry requires geographic latitude in (-90, 90)");
    }
    if (!std::isfinite(dec) || !std::isfinite(ha)) {
        throw std::invalid_argument("Campanus-Regiomontanus geometry requires finite equatorial coordinates");
    }
    const double d = dec * kDegToRad;
    const double h = ha * kDegToRad;
    const double p = geo_lat * kDegToRad;
    const double u = std::cos(d) * std::sin(h);
    const double v = std::sin(p) * std::sin(d) + std::cos(p) * std::cos(d) * std::cos(h);
    const double o = std::hypot(u, v);
    if (o <= 1e-15) {
        // A celestial pole on the horizon: every circle through the north and
        // south points passes through it, and the meridian is taken.
        if (std::fabs(dec) >= 89.999999999 && std::fabs(geo_lat) <= 1e-9) return 1.0;
        throw std::domain_error("Campanus-Regiomontanus house circle is singular at the horizon axis");
    }
    return std::fabs(u) / o;
}

double regiomontanus_pole_height(double dec, double ha, double geo_lat) {
    const double s = campanus_regio_sin_zenith_distance(dec, ha, geo_lat);
    return checked_asin_deg(std::sin(geo_lat * kDegToRad) * s, "Campanus-Regiomontanus pole");
}

double topocentric_pole_height(double ha, double dsa, double nsa, bool upper, double geo_lat) {
    if (!open_latitude(geo_lat)) {
        throw std::invalid_argument("Topocentric pole requires geographic latitude in (-90, 90)");
    }
    const double h = std::fabs(ha);
    if (!std::isfinite(h)) throw std::invalid_argument("Topocentric pole requires finite equatorial coordinates");
    const double semi_arc = upper ? dsa : nsa;
    if (semi_arc <= 1e-9) throw std::domain_error("Topocentric pole requires a non-zero semi-arc");
    const double travelled = upper ? h : 180.0 - h;
    return std::atan(std::tan(geo_lat * kDegToRad) * travelled / semi_arc) * kRadToDeg;
}

double under_pole_w(double ra, double dec, double pole_deg, bool is_eastern) {
    if (!std::isfinite(ra) || !std::isfinite(dec) || !std::isfinite(pole_deg)) {
        throw std::invalid_argument("Oblique ascension under pole requires finite coordinates");
    }
    const double q = std::tan(dec * kDegToRad) * std::tan(pole_deg * kDegToRad);
    const double ascensional_difference = checked_asin_deg(q, "Oblique ascension under pole");
    return norm360(is_eastern ? ra - ascensional_difference : ra + ascensional_difference);
}

double under_pole_arc_native(double sig_ra, double sig_dec, bool sig_is_eastern, double prom_ra, double prom_dec,
                             double pole_deg) {
    const double w_sig = under_pole_w(sig_ra, sig_dec, pole_deg, sig_is_eastern);
    const double w_prom = under_pole_w(prom_ra, prom_dec, pole_deg, sig_is_eastern);
    return norm360(w_prom - w_sig);
}

double regiomontanus_under_pole_arc(double sig_ra, double sig_dec, double sig_ha, bool sig_is_eastern,
                                    double prom_ra, double prom_dec, double geo_lat) {
    const double pole = regiomontanus_pole_height(sig_dec, sig_ha, geo_lat);
    return under_pole_arc_native(sig_ra, sig_dec, sig_is_eastern, prom_ra, prom_dec, pole);
}

double topocentric_under_pole_arc(double sig_ra, double sig_dec, double sig_ha, double sig_dsa, double sig_nsa,
                                  bool sig_upper, bool sig_is_eastern, double prom_ra, double prom_dec,
                                  double geo_lat) {
    const double pole = topocentric_pole_height(sig_ha, sig_dsa, sig_nsa, sig_upper, geo_lat);
    return under_pole_arc_native(sig_ra, sig_dec, sig_is_eastern, prom_ra, prom_dec, pole);
}

double placidian_required_ha(double f, double dsa, double nsa) {
    if (std::fabs(f) <= 1.0) return f * dsa;
    if (f > 1.0) return dsa + (f - 1.0) * nsa;
    return -dsa - (-f - 1.0) * nsa;
}

double placidian_mundane_arc(double sig_f, double prom_ha, double prom_dsa, double prom_nsa) {
    return norm360(placidian_required_ha(sig_f, prom_dsa, prom_nsa) - prom_ha);
}

ArcPair under_pole_pair_arcs(const NativeSpeculumPoint& sig, const NativeSpeculumPoint& prom, double geo_lat,
                             std::string_view method) {
    if (method.empty()) throw std::invalid_argument(kPrimaryDirectionMethodEmpty);
    const char code = method.front();
    const auto pole = [&](const NativeSpeculumPoint& x) {
        switch (code) {
            case 'C':
            case 'M':
            case 'R': return regiomontanus_pole_height(x.dec, x.ha, geo_lat);
            case 'T': return topocentric_pole_height(x.ha, x.dsa, x.nsa, x.upper, geo_lat);
            default: throw std::invalid_argument("Unknown under-pole method code: " + quote_first_character(method));
        }
    };
    const double direct = under_pole_arc_native(sig.ra, sig.dec, sig.is_eastern, prom.ra, prom.dec, pole(sig));
    const double converse = under_pole_arc_native(prom.ra, prom.dec, prom.is_eastern, sig.ra, sig.dec, pole(prom));
    return {direct, converse};
}

ArcPair placidian_pair_arcs(const NativeSpeculumPoint& sig, const NativeSpeculumPoint& prom,
                            std::string_view converse_mode) {
    const char code = converse_mode.empty() ? 'T' : converse_mode.front();
    const double direct = placidian_mundane_arc(sig.f, prom.ha, prom.dsa, prom.nsa);
    if (code == 'N' || code == 'n') return {direct, norm360(360.0 - direct)};
    return {direct, placidian_mundane_arc(prom.f, sig.ha, sig.dsa, sig.nsa)};
}

std::vector<ArcPair> under_pole_arcs_matrix(const std::vector<NativeSpeculumPoint>& points, double geo_lat,
                                            std::string_view method) {
    if (method.empty()) throw std::invalid_argument(kPrimaryDirectionMethodEmpty);
    return fill_pair_matrix(points, [geo_lat, method](const NativeSpeculumPoint& sig, const NativeSpeculumPoint& prom) {
        return under_pole_pair_arcs(sig, prom, geo_lat, method);
    });
}

std::vector<ArcPair> placidian_arcs_matrix(const std::vector<NativeSpeculumPoint>& points,
                                           std::string_view converse_mode) {
    return fill_pair_matrix(points, [converse_mode](const NativeSpeculumPoint& sig, const NativeSpeculumPoint& prom) {
        return placidian_pair_arcs(sig, prom, converse_mode);
    });
}

}  // namespace kelda::native
