#include "native/time/nutation.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "native/constants/messages.hpp"
#include "native/geometry/coordinates.hpp"
#include "native/math/vector_math.hpp"
#include "native/time/calendar.hpp"

namespace kelda::native {

namespace {

// The registered tables, prepared for evaluation. Both series share their
// arguments (the tables repeat the same multiplier rows), so each distinct
// argument is listed once and its sine and cosine computed once per epoch.
//
// Two forms are kept. The term list follows the tables row by row, as the
// model is written. The vector form serves the evaluations: the arguments'
// multipliers by fundamental argument (column), with the arguments ordered by
// how many multipliers they use so that each column is a prefix, and every
// series' coefficients folded per argument into constant and T parts, so that
// an epoch costs a few dense array passes and one vector sincos per argument.
struct NutationSeries {
    struct Term {
        std::size_t argument;  // index into the distinct arguments
        double sin_coefficient;
        double cos_coefficient;
    };

    // Distinct arguments: argument_counts[k] multipliers, stored as doubles
    // at multipliers[k * kNutationArgumentCount + i].
    std::vector<std::size_t> argument_counts;
    std::vector<double> multipliers;
    std::vector<Term> longitude;
    std::vector<Term> obliquity;
    std::size_t longitude_j0_count = 0;
    std::size_t obliquity_j0_count = 0;

    // Vector form: lane_count arguments (the distinct ones, then zero padding
    // up to a multiple of kLaneBlock), column i at columns[i * lane_count] and
    // used by the first column_extent[i] of them.
    static constexpr std::size_t kLaneBlock = 4;
    std::size_t lane_count = 0;
    std::array<std::size_t, kNutationArgumentCount> column_extent{};
    std::vector<double> columns;
    // Per argument, microarcseconds: longitude sine and cosine coefficients,
    // constant and T parts, then the same for the obliquity.
    struct Folded {
        std::vector<double> sin0, sin1, cos0, cos1;
    };
    Folded folded_longitude;
    Folded folded_obliquity;
};

using SeriesPtr = std::shared_ptr<const NutationSeries>;

// A registration stores the new series before it advances the generation,
// and an evaluation reads the generation before the series: a result is
// never filed under a generation newer than the tables it came from.
std::atomic<SeriesPtr> current_series;
std::atomic<std::uint64_t> series_generation{0};

// Each thread's last results. NaN epochs never compare equal, so an entry
// that was never computed is never served.
struct CachedNutation {
    double epoch = std::numeric_limits<double>::quiet_NaN();
    std::uint64_t generation = 0;
    NutationAngles angles{0.0, 0.0};
};

constexpr std::size_t kThreadCacheSize = 8;

struct ThreadNutationCache {
    std::array<CachedNutation, kThreadCacheSize> entries{};
    std::size_t next = 0;
};

thread_local ThreadNutationCache thread_cache;
// Sines and cosines of the distinct arguments, reused between calls.
thread_local std::vector<double> thread_trig;
// The vector form's arguments, sines and cosines, and the arguments' rates,
// reused between calls.
struct VectorScratch {
    std::vector<double> arguments, sines, cosines, rates;
};
thread_local VectorScratch thread_scratch;

void check_table(const std::vector<NutationTerm>& terms, std::size_t j0_count, const std::string& label) {
    if (terms.empty()) throw std::invalid_argument(label + " nutation table is empty");
    if (j0_count > terms.size()) throw std::invalid_argument(label + " j=0 count exceeds table size");
    for (const NutationTerm& term : terms) {
        if (term.argument_count < 1 || term.argument_count > kNutationArgumentCount) {
            throw std::invalid_argument(label + " term has invalid argument count");
        }
    }
}

void fold_terms(const std::vector<NutationSeries::Term>& terms, std::size_t j0_count,
                const std::vector<std::size_t>& lane_of, NutationSeries::Folded& out, std::size_t lanes) {
    out.sin0.assign(lanes, 0.0);
    out.sin1.assign(lanes, 0.0);
    out.cos0.assign(lanes, 0.0);
    out.cos1.assign(lanes, 0.0);
    for (std::size_t i = 0; i < terms.size(); ++i) {
        const std::size_t lane = lane_of[terms[i].argument];
        (i < j0_count ? out.sin0 : out.sin1)[lane] += terms[i].sin_coefficient;
        (i < j0_count ? out.cos0 : out.cos1)[lane] += terms[i].cos_coefficient;
    }
}

void prepare_vector_form(NutationSeries& series) {
    const std::size_t count = series.argument_counts.size();
    // Arguments with more multipliers first (stable), so each column is a prefix.
    std::vector<std::size_t> order(count);
    for (std::size_t k = 0; k < count; ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return series.argument_counts[a] > series.argument_counts[b];
    });
    std::vector<std::size_t> lane_of(count);
    for (std::size_t lane = 0; lane < count; ++lane) lane_of[order[lane]] = lane;

    const std::size_t block = NutationSeries::kLaneBlock;
    const std::size_t lanes = (count + block - 1) / block * block;
    series.lane_count = lanes;
    series.columns.assign(kNutationArgumentCount * lanes, 0.0);
    for (std::size_t lane = 0; lane < count; ++lane) {
        const std::size_t k = order[lane];
        for (std::size_t i = 0; i < series.argument_counts[k]; ++i) {
            series.columns[i * lanes + lane] = series.multipliers[k * kNutationArgumentCount + i];
            series.column_extent[i] = lane + 1;
        }
    }
    fold_terms(series.longitude, series.longitude_j0_count, lane_of, series.folded_longitude, lanes);
    fold_terms(series.obliquity, series.obliquity_j0_count, lane_of, series.folded_obliquity, lanes);
}

SeriesPtr build_series(const std::vector<NutationTerm>& longitude, const std::vector<NutationTerm>& obliquity,
                       std::size_t longitude_j0_count, std::size_t obliquity_j0_count) {
    auto series = std::make_shared<NutationSeries>();
    series->longitude_j0_count = longitude_j0_count;
    series->obliquity_j0_count = obliquity_j0_count;
    // Key: the count followed by the multipliers it uses.
    using Key = std::array<std::int32_t, kNutationArgumentCount + 1>;
    std::map<Key, std::size_t> index_of;
    auto add_terms = [&](const std::vector<NutationTerm>& terms, std::vector<NutationSeries::Term>& out) {
        out.reserve(terms.size());
        for (const NutationTerm& term : terms) {
            Key key{};
            key[0] = static_cast<std::int32_t>(term.argument_count);
            for (std::size_t i = 0; i < term.argument_count; ++i) key[i + 1] = term.multipliers[i];
            auto [it, added] = index_of.try_emplace(key, series->argument_counts.size());
            if (added) {
                series->argument_counts.push_back(term.argument_count);
                for (std::size_t i = 0; i < kNutationArgumentCount; ++i) {
                    series->multipliers.push_back(i < term.argument_count ? term.multipliers[i] : 0.0);
                }
            }
            out.push_back({it->second, term.sin_coefficient, term.cos_coefficient});
        }
    };
    add_terms(longitude, series->longitude);
    add_terms(obliquity, series->obliquity);
    prepare_vector_form(*series);
    return series;
}

double reduce_turn(double x) {
    const double r = std::fmod(x, kTwoPi);
    return r < 0.0 ? r + kTwoPi : r;
}

// Fundamental arguments of the IERS Conventions 2003 (ch. 5.7), radians: the
// Delaunay arguments (Simon et al. 1994), not reduced; the planetary mean
// longitudes (Souchay et al. 1999) and the general precession, reduced.
std::array<double, kNutationArgumentCount> fundamental_arguments(double t) {
    return {
        ((((-0.0002447 * t + 0.051635) * t + 31.8792) * t + 1717915923.2178) * t + 485868.249036) * kArcsecToRad,
        ((((-0.00001149 * t + 0.000136) * t - 0.5532) * t + 129596581.0481) * t + 1287104.793048) * kArcsecToRad,
        ((((0.00000417 * t - 0.001037) * t - 12.7512) * t + 1739527262.8478) * t + 335779.526232) * kArcsecToRad,
        ((((-0.00003169 * t + 0.006593) * t - 6.3706) * t + 1602961601.209) * t + 1072260.703692) * kArcsecToRad,
        ((((-0.00005939 * t + 0.007702) * t + 7.4722) * t - 6962890.5431) * t + 450160.398036) * kArcsecToRad,
        reduce_turn(4.402608842 + 2608.7903141574 * t),
        reduce_turn(3.176146697 + 1021.3285546211 * t),
        reduce_turn(1.753470314 + 628.3075849991 * t),
        reduce_turn(6.203480913 + 334.06124267 * t),
        reduce_turn(0.599546497 + 52.9690962641 * t),
        reduce_turn(0.874016757 + 21.329910496 * t),
        reduce_turn(5.481293872 + 7.4781598567 * t),
        reduce_turn(5.311886287 + 3.8133035638 * t),
        reduce_turn((0.02438175 + 0.00000538691 * t) * t),
    };
}

// Their rates, radians per Julian century.
std::array<double, kNutationArgumentCount> fundamental_argument_rates(double t) {
    return {
        (((-4 * 0.0002447 * t + 3 * 0.051635) * t + 2 * 31.8792) * t + 1717915923.2178) * kArcsecToRad,
        (((-4 * 0.00001149 * t + 3 * 0.000136) * t - 2 * 0.5532) * t + 129596581.0481) * kArcsecToRad,
        (((4 * 0.00000417 * t - 3 * 0.001037) * t - 2 * 12.7512) * t + 1739527262.8478) * kArcsecToRad,
        (((-4 * 0.00003169 * t + 3 * 0.006593) * t - 2 * 6.3706) * t + 1602961601.209) * kArcsecToRad,
        (((-4 * 0.00005939 * t + 3 * 0.007702) * t + 2 * 7.4722) * t - 6962890.5431) * kArcsecToRad,
        2608.7903141574,
        1021.3285546211,
        628.3075849991,
        334.06124267,
        52.9690962641,
        21.329910496,
        7.4781598567,
        3.8133035638,
        0.02438175 + 2 * 0.00000538691 * t,
    };
}

// The dense passes over the arguments, built for AVX-512F, AVX2 and the
// baseline and chosen once per process. Each lane is computed alone, with the
// operations and rounding of the scalar code (no fused multiply-adds: the
// file is compiled without contraction), so every clone gives the same bits.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
#define KELDA_NUTATION_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define KELDA_NUTATION_CLONES
#endif

// x - 2 pi n with n the integer nearest x / 2 pi, for |x| < 2^50 (other
// values, NaN and infinities are returned as they are). 2 pi is split so that
// n times its high part is exact for |n| < 2^21, as Cody and Waite do.
inline double reduce_to_pi(double x) {
    constexpr double kTwoPiHigh = 0x1.921fb544p+2;
    constexpr double kTwoPiLow = 0x1.0b4611a626331p-32;
    constexpr double kRoundingShift = 0x1.8p52;  // adding it rounds to an integer
    double n = (x * (1.0 / kTwoPi) + kRoundingShift) - kRoundingShift;
    n = std::fabs(x) < 0x1p50 ? n : 0.0;
    return (x - n * kTwoPiHigh) - n * kTwoPiLow;
}

KELDA_NUTATION_CLONES void reduce_all_to_pi(double* a, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) a[k] = reduce_to_pi(a[k]);
}

using Lanes8 = double __attribute__((vector_size(8 * sizeof(double))));
using Lanes4 = double __attribute__((vector_size(4 * sizeof(double))));

// The arguments a[k] = sum over the columns i of m[i][k] phi[i], and with
// Rates their rates r[k] from the same multipliers and phi_rate, a block of
// lanes at a time with the sums kept in registers. Each lane adds its columns
// in order from zero, as the term-by-term evaluation does; a column is used
// by the blocks that start below its extent (lanes past it hold zeros).
template <bool Rates, typename Lanes>
inline std::size_t argument_blocks(const double* columns, std::size_t lanes, std::size_t k,
                                   const std::size_t* extent, const double* phi, const double* phi_rate, double* a,
                                   double* r) {
    constexpr std::size_t block = sizeof(Lanes) / sizeof(double);
    for (; k + block <= lanes; k += block) {
        Lanes acc = {};
        Lanes rate_acc = {};
        for (std::size_t i = 0; i < kNutationArgumentCount; ++i) {
            if (extent[i] <= k) continue;
            Lanes m;
            std::memcpy(&m, columns + i * lanes + k, sizeof m);
            acc += m * phi[i];
            if constexpr (Rates) rate_acc += m * phi_rate[i];
        }
        std::memcpy(a + k, &acc, sizeof acc);
        if constexpr (Rates) std::memcpy(r + k, &rate_acc, sizeof rate_acc);
    }
    return k;
}

KELDA_NUTATION_CLONES void arguments_of(const NutationSeries& series, const double* phi, double* a) {
    const double* columns = series.columns.data();
    const std::size_t* extent = series.column_extent.data();
    const std::size_t k = argument_blocks<false, Lanes8>(columns, series.lane_count, 0, extent, phi, nullptr, a, nullptr);
    argument_blocks<false, Lanes4>(columns, series.lane_count, k, extent, phi, nullptr, a, nullptr);
}

KELDA_NUTATION_CLONES void arguments_and_rates_of(const NutationSeries& series, const double* phi,
                                                  const double* phi_rate, double* a, double* r) {
    const double* columns = series.columns.data();
    const std::size_t* extent = series.column_extent.data();
    const std::size_t k = argument_blocks<true, Lanes8>(columns, series.lane_count, 0, extent, phi, phi_rate, a, r);
    argument_blocks<true, Lanes4>(columns, series.lane_count, k, extent, phi, phi_rate, a, r);
}

double sum_terms(const std::vector<NutationSeries::Term>& terms, std::size_t j0_count, const double* trig,
                 double t, bool cosine_first) {
    double sum = 0.0;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        const NutationSeries::Term& term = terms[i];
        const double s = trig[2 * term.argument];
        const double c = trig[2 * term.argument + 1];
        double contribution = cosine_first ? c * term.cos_coefficient + s * term.sin_coefficient
                                           : s * term.sin_coefficient + c * term.cos_coefficient;
        if (i >= j0_count) contribution *= t;
        sum += contribution;
    }
    return sum;
}

NutationAngles evaluate_term_by_term(const NutationSeries& series, double jd_tt) {
    const double t = (jd_tt - kJ2000) / kDaysPerJulianCentury;
    const auto phi = fundamental_arguments(t);
    const std::size_t count = series.argument_counts.size();
    std::vector<double>& trig = thread_trig;
    if (trig.size() < 2 * count) trig.resize(2 * count);
    for (std::size_t k = 0; k < count; ++k) {
        const double* m = &series.multipliers[k * kNutationArgumentCount];
        double a = 0.0;
        for (std::size_t i = 0; i < series.argument_counts[k]; ++i) a += m[i] * phi[i];
        trig[2 * k] = std::sin(a);
        trig[2 * k + 1] = std::cos(a);
    }
    return {sum_terms(series.longitude, series.longitude_j0_count, trig.data(), t, false) * kMicroArcsecToRad,
            sum_terms(series.obliquity, series.obliquity_j0_count, trig.data(), t, true) * kMicroArcsecToRad};
}

// The sum over the arguments of sin a (S0 + T S1) + cos a (C0 + T C1), in
// kLaneBlock interleaved partial sums.
KELDA_NUTATION_CLONES double sum_folded(const NutationSeries::Folded& f, const double* sines, const double* cosines,
                                        std::size_t lanes, double t) {
    constexpr std::size_t block = NutationSeries::kLaneBlock;
    static_assert(block == 4, "the partial sums are combined pairwise below");
    double partial[block] = {};
    for (std::size_t k = 0; k < lanes; k += block) {
        for (std::size_t j = 0; j < block; ++j) {
            const std::size_t i = k + j;
            partial[j] += sines[i] * (f.sin0[i] + t * f.sin1[i]) + cosines[i] * (f.cos0[i] + t * f.cos1[i]);
        }
    }
    return (partial[0] + partial[1]) + (partial[2] + partial[3]);
}

// The series from its vector form. Each argument is accumulated column by
// column, a = ((0 + m0 phi0) + m1 phi1) + ..., exactly as the term-by-term
// evaluation forms it, so the two differ only by the vector sine and cosine
// (within 1 ulp) and the order of the sums.
NutationAngles evaluate_series(const NutationSeries& series, double jd_tt) {
    const double t = (jd_tt - kJ2000) / kDaysPerJulianCentury;
    const auto phi = fundamental_arguments(t);
    const std::size_t lanes = series.lane_count;
    VectorScratch& scratch = thread_scratch;
    if (scratch.arguments.size() < lanes) {
        scratch.arguments.resize(lanes);
        scratch.sines.resize(lanes);
        scratch.cosines.resize(lanes);
    }
    double* a = scratch.arguments.data();
    arguments_of(series, phi.data(), a);
    sincos_array(a, scratch.sines.data(), scratch.cosines.data(), lanes);
    const double dpsi = sum_folded(series.folded_longitude, scratch.sines.data(), scratch.cosines.data(), lanes, t);
    const double deps = sum_folded(series.folded_obliquity, scratch.sines.data(), scratch.cosines.data(), lanes, t);
    return {dpsi * kMicroArcsecToRad, deps * kMicroArcsecToRad};
}

// sum_folded of the longitude and the obliquity, with the same operations
// and partial sums (so the same values), and their derivatives in T: each
// argument's rate times the derivative of its term in the argument, plus the
// coefficients of the parts in T. One pass over the coefficients for all four.
struct FoldedSums {
    double lon, obl, lon_rate, obl_rate;
};

KELDA_NUTATION_CLONES FoldedSums sum_folded_with_rates(const NutationSeries::Folded& lon,
                                                       const NutationSeries::Folded& obl, const double* sines,
                                                       const double* cosines, const double* rates,
                                                       std::size_t lanes, double t) {
    constexpr std::size_t block = NutationSeries::kLaneBlock;
    double lon_partial[block] = {}, obl_partial[block] = {};
    double lon_rate_partial[block] = {}, obl_rate_partial[block] = {};
    for (std::size_t k = 0; k < lanes; k += block) {
        for (std::size_t j = 0; j < block; ++j) {
            const std::size_t i = k + j;
            const double s = sines[i], c = cosines[i], r = rates[i];
            const double lon_s = lon.sin0[i] + t * lon.sin1[i], lon_c = lon.cos0[i] + t * lon.cos1[i];
            const double obl_s = obl.sin0[i] + t * obl.sin1[i], obl_c = obl.cos0[i] + t * obl.cos1[i];
            lon_partial[j] += s * lon_s + c * lon_c;
            obl_partial[j] += s * obl_s + c * obl_c;
            lon_rate_partial[j] += (c * lon_s - s * lon_c) * r + (s * lon.sin1[i] + c * lon.cos1[i]);
            obl_rate_partial[j] += (c * obl_s - s * obl_c) * r + (s * obl.sin1[i] + c * obl.cos1[i]);
        }
    }
    const auto total = [](const double* p) { return (p[0] + p[1]) + (p[2] + p[3]); };
    return {total(lon_partial), total(obl_partial), total(lon_rate_partial), total(obl_rate_partial)};
}

bool find_cached(double jd_tt, std::uint64_t generation, NutationAngles& out) {
    for (const CachedNutation& entry : thread_cache.entries) {
        if (entry.epoch == jd_tt && entry.generation == generation) {
            out = entry.angles;
            return true;
        }
    }
    return false;
}

}  // namespace

double mean_obliquity_p03(double jd_tt) {
    const double t = (jd_tt - kJ2000) / kDaysPerJulianCentury;
    const double arcsec = 84381.406 - 46.836769 * t - (0.0001831 * t) * t + ((0.0020034 * t) * t) * t -
                          (((5.76e-7 * t) * t) * t) * t - ((((4.34e-8 * t) * t) * t) * t) * t;
    return arcsec / 3600.0;
}

void set_nutation_2000a_tables(std::vector<NutationTerm> longitude_terms, std::vector<NutationTerm> obliquity_terms,
                               std::size_t longitude_j0_count, std::size_t obliquity_j0_count) {
    check_table(longitude_terms, longitude_j0_count, "longitude");
    check_table(obliquity_terms, obliquity_j0_count, "obliquity");
    SeriesPtr series = build_series(longitude_terms, obliquity_terms, longitude_j0_count, obliquity_j0_count);
    current_series.store(std::move(series));
    series_generation.fetch_add(1);
}

bool nutation_2000r06_series_ready() { return current_series.load() != nullptr; }

bool nutation_2000a_cached(double jd_tt, NutationAngles& out) {
    return find_cached(jd_tt, series_generation.load(), out);
}

NutationAngles nutation_2000a(double jd_tt) {
    const std::uint64_t generation = series_generation.load();
    NutationAngles angles{};
    if (find_cached(jd_tt, generation, angles)) return angles;
    // The reference keeps these tables alive even if a registration replaces them now.
    const SeriesPtr series = current_series.load();
    if (!series) throw std::runtime_error(kNutationNotRegistered);
    angles = evaluate_series(*series, jd_tt);
    ThreadNutationCache& cache = thread_cache;
    cache.entries[cache.next] = {jd_tt, generation, angles};
    cache.next = (cache.next + 1) % kThreadCacheSize;
    return angles;
}

NutationAngles nutation_2000a_term_by_term(double jd_tt) {
    const SeriesPtr series = current_series.load();
    if (!series) throw std::runtime_error(kNutationNotRegistered);
    return evaluate_term_by_term(*series, jd_tt);
}

NutationAngles nutation_2000a_with_rate(double jd_tt, NutationAngles& rate) {
    const SeriesPtr series = current_series.load();
    if (!series) throw std::runtime_error(kNutationNotRegistered);
    const double t = (jd_tt - kJ2000) / kDaysPerJulianCentury;
    // Arguments within a turn or so of zero: the vector sine and cosine then
    // take their short path (thousands of radians take the long one, which
    // costs twice as much), and the combinations lose no digits to rounding
    // of large fundamental arguments.
    auto phi = fundamental_arguments(t);
    for (double& p : phi) p = reduce_to_pi(p);
    const auto phi_rate = fundamental_argument_rates(t);
    const std::size_t lanes = series->lane_count;
    VectorScratch& scratch = thread_scratch;
    if (scratch.arguments.size() < lanes) {
        scratch.arguments.resize(lanes);
        scratch.sines.resize(lanes);
        scratch.cosines.resize(lanes);
    }
    if (scratch.rates.size() < lanes) scratch.rates.resize(lanes);
    double* a = scratch.arguments.data();
    double* r = scratch.rates.data();
    arguments_and_rates_of(*series, phi.data(), phi_rate.data(), a, r);
    reduce_all_to_pi(a, lanes);
    // 3.5 ulp of a term of at most 17 arcseconds is 1e-20 radian.
    sincos_array_fast(a, scratch.sines.data(), scratch.cosines.data(), lanes);
    const FoldedSums sums = sum_folded_with_rates(series->folded_longitude, series->folded_obliquity,
                                                  scratch.sines.data(), scratch.cosines.data(), r, lanes, t);
    const double per_day = kMicroArcsecToRad / kDaysPerJulianCentury;
    rate = {sums.lon_rate * per_day, sums.obl_rate * per_day};
    return {sums.lon * kMicroArcsecToRad, sums.obl * kMicroArcsecToRad};
}

NutationAngles NutationEpochCache::lookup(double jd_tt) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto it = entries_.find(jd_tt);
        if (it != entries_.end()) return it->second;
    }
    const NutationAngles angles = nutation_2000a(jd_tt);
    const std::lock_guard<std::mutex> lock(mutex_);
    entries_.try_emplace(jd_tt, angles);  // a concurrent first insertion stays
    return angles;
}

std::size_t NutationEpochCache::size() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

std::array<double, kNutationArgumentCount> nutation_fundamental_arguments(double t) {
    return fundamental_arguments(t);
}

std::array<double, kNutationArgumentCount> nutation_fundamental_argument_rates(double t) {
    return fundamental_argument_rates(t);
}

Vec3 apply_frame_bias(const Vec3& xyz) {
    // IERS 2003 frame-bias offsets of the J2000.0 mean frame from the ICRS, as
    // positive magnitudes in radians: the pole's offsets η₀ = −6.8192 mas and
    // ξ₀ = −16.617 mas, and the equinox's offset in right ascension
    // dα₀ = −14.6 mas. The bias matrix B = R1(−η₀)·R2(ξ₀)·R3(dα₀) takes the
    // ICRS to the mean J2000.0 frame; this is its first-order transpose, from
    // the mean J2000.0 frame to the ICRS. Second-order terms are below 3e-15.
    constexpr double eta0 = 3.3060414542221477e-8;
    constexpr double xi0 = 8.056148938997159e-8;
    constexpr double dalpha0 = 7.078279744199226e-8;
    return {(xyz.x + dalpha0 * xyz.y) - xi0 * xyz.z, (xyz.y - dalpha0 * xyz.x) - eta0 * xyz.z,
            (xi0 * xyz.x + eta0 * xyz.y) + xyz.z};
}

}  // namespace kelda::native
