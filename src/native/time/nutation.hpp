// IAU 2006 mean obliquity, IAU 2000A nutation from caller-registered
// coefficient tables (IERS Conventions 2003, ch. 5, tables 5.3a and 5.3b in
// row form), its result caches, and the first-order frame-bias rotation.
//
// The library ships no nutation coefficients. One process-wide registry holds
// the current immutable NutationSeries; a registration replaces it atomically
// and advances a generation number, so no cache serves results of older tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "native/constants/constants.hpp"
#include "native/geometry/vec3.hpp"

namespace kelda::native {

inline constexpr std::size_t kNutationArgumentCount = 14;

// One row of a nutation table. The argument is the sum of multipliers times
// the fundamental arguments in the order l, l', F, D, Omega, Mercury, Venus,
// Earth, Mars, Jupiter, Saturn, Uranus, Neptune, general precession.
struct NutationTerm {
    double sin_coefficient = 0.0;  // microarcseconds
    double cos_coefficient = 0.0;  // microarcseconds
    std::size_t argument_count = 0;  // 1-14: the multipliers used
    std::array<std::int32_t, kNutationArgumentCount> multipliers{};
};

// Nutation in longitude and obliquity, radians.
struct NutationAngles {
    double dpsi;
    double deps;
};

// IAU 2006 mean obliquity of the ecliptic (Hilton et al. 2006, P03), degrees.
double mean_obliquity_p03(double jd_tt);

// Validates and registers new tables: the first longitude_j0_count longitude
// terms (and obliquity_j0_count obliquity terms) are constant, the rest are
// multiplied by T. Throws std::invalid_argument ("longitude ..." or
// "obliquity ...") for an empty table, a j=0 count beyond the table, or an
// argument count outside 1-14; the registry is then unchanged.
void set_nutation_2000a_tables(std::vector<NutationTerm> longitude_terms,
                               std::vector<NutationTerm> obliquity_terms,
                               std::size_t longitude_j0_count,
                               std::size_t obliquity_j0_count);

// Whether tables are registered.
bool nutation_2000r06_series_ready();

// The IAU 2000A nutation at a TT Julian day from the registered tables, in
// radians. Each thread keeps its last eight results; a registration
// invalidates them. Throws std::runtime_error when no tables are registered.
NutationAngles nutation_2000a(double jd_tt);

// The same series summed row by row in table order with the C library's sine
// and cosine, as the model is written: no cache, much slower. It is the
// reference that nutation_2000a is checked against. Throws as nutation_2000a.
NutationAngles nutation_2000a_term_by_term(double jd_tt);

// nutation_2000a and its rate of change (radians per day) at jd_tt, from the
// same sines and cosines; neither reads nor fills this thread's cache. The
// arguments are reduced to [-pi, pi] before their sines and cosines are taken,
// so the angles differ from nutation_2000a's in the last bits (the rounding of
// arguments of thousands of radians there: 1e-16 radian today, 1e-15 twenty
// centuries away). Fails as nutation_2000a when no tables are registered.
NutationAngles nutation_2000a_with_rate(double jd_tt, NutationAngles& rate);

// The result of this thread's cache for jd_tt under the current tables, if
// it holds one: nutation_2000a without the series evaluation, for callers
// that want to avoid work around a computation (releasing a lock) on a hit.
bool nutation_2000a_cached(double jd_tt, NutationAngles& out);

// A cache of nutation angles by TT epoch for one long computation (a search
// that revisits its epochs). Entries are never evicted and keep the values of
// the tables current when each epoch was first computed. Thread-safe; the
// series is evaluated outside the lock.
class NutationEpochCache {
public:
    NutationAngles lookup(double jd_tt);
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::unordered_map<double, NutationAngles> entries_;
};

// The fundamental arguments of the nutation series at t Julian centuries of
// TT from J2000, radians, in the order of NutationTerm's multipliers: the
// Delaunay arguments l, l', F, D, Omega of Simon et al. (1994) as the IERS
// Conventions 2003 (eq. 5.43) give them, not reduced; the planetary mean
// longitudes and the general precession, reduced to [0, 2 pi). The rates are
// radians per Julian century.
std::array<double, kNutationArgumentCount> nutation_fundamental_arguments(double t);
std::array<double, kNutationArgumentCount> nutation_fundamental_argument_rates(double t);

// First-order IERS 2003 frame-bias rotation of a vector from the mean J2000.0
// frame to the ICRS (no normalisation; any unit in, the same unit out).
Vec3 apply_frame_bias(const Vec3& xyz);

}  // namespace kelda::native
