#include "native/time/nutation.hpp"

#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "native/geometry/coordinates.hpp"
#include "native/runtime/vector_math.hpp"
#include "native/time/calendar.hpp"

namespace kelda::native {

namespace {

// The registered tables, prepared for evaluation. Both series share their
// arguments (the tables repeat the same multiplier rows), so each distinct
// argument is listed once and its sine and cosine computed once per epoch;
// the sums still run over the terms in table order.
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
// The distinct arguments themselves, radians.
thread_local std::vector<double> thread_arguments;

void check_table(const std::vector<NutationTerm>& terms, std::size_t j0_count, const std::string& label) {
    if (terms.empty()) throw std::invalid_argument(label + " nutation table is empty");
    if (j0_count > terms.size()) throw std::invalid_argument(label + " j=0 count exceeds table size");
    for (const NutationTerm& term : terms) {
        if (term.argument_count < 1 || term.argument_count > kNutationArgumentCount) {
            throw std::invalid_argument(label + " term has invalid argument count");
        }
    }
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

NutationAngles evaluate_series(const NutationSeries& series, double jd_tt) {
    const double t = (jd_tt - kJ2000) / kDaysPerJulianCentury;
    const auto phi = fundamental_arguments(t);
    const std::size_t count = series.argument_counts.size();
    std::vector<double>& trig = thread_trig;
    std::vector<double>& arguments = thread_arguments;
    if (trig.size() < 2 * count) trig.resize(2 * count);
    if (arguments.size() < count) arguments.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        const double* m = &series.multipliers[k * kNutationArgumentCount];
        double a = 0.0;
        for (std::size_t i = 0; i < series.argument_counts[k]; ++i) a += m[i] * phi[i];
        arguments[k] = a;
    }
    // The sines and cosines are most of the series' cost: a vector unit takes four at a time.
    sincos_many(arguments.data(), count, trig.data());
    return {sum_terms(series.longitude, series.longitude_j0_count, trig.data(), t, false) * kMicroArcsecToRad,
            sum_terms(series.obliquity, series.obliquity_j0_count, trig.data(), t, true) * kMicroArcsecToRad};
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
    if (!series) throw std::runtime_error("Native IERS 2000_R06 nutation tables are not registered");
    angles = evaluate_series(*series, jd_tt);
    ThreadNutationCache& cache = thread_cache;
    cache.entries[cache.next] = {jd_tt, generation, angles};
    cache.next = (cache.next + 1) % kThreadCacheSize;
    return angles;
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

Vec3 apply_frame_bias(const Vec3& xyz) {
    constexpr double a = 3.3060414542221477e-8;
    constexpr double b = 8.056148938997159e-8;
    constexpr double c = 7.078279744199226e-8;
    return {(xyz.x + a * xyz.y) - b * xyz.z, (xyz.y - a * xyz.x) + c * xyz.z, (b * xyz.x - c * xyz.y) + xyz.z};
}

}  // namespace kelda::native
