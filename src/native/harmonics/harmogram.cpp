#include "native/harmonics/harmogram.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <vector>

#include <omp.h>

#include "native/geometry/coordinates.hpp"
#include "native/runtime/interrupt.hpp"

namespace kelda::native {

namespace {

constexpr double kPhaseEpsilon = 1e-12;  // degrees, and the amplitude below which the phase is 0
// Full width at half maximum of a gaussian over its standard deviation, 2 sqrt(2 ln 2).
constexpr double kFwhmPerSigma = 2.3548200450309493;

// x - 360 floor(x/360), with 0 for a result that rounds to 360 or is negative.
// Unlike normalize_degrees, a NaN stays NaN so that bad input shows in the result.
double reduce_degrees(double x) {
    const double r = x - 360.0 * std::floor(x / 360.0);
    return (r >= 360.0 || r < 0.0) ? 0.0 : r;
}

struct Sum {
    double re = 0.0;
    double im = 0.0;
};

// The phase of c + i s in degrees given its amplitude hypot(c, s).
double phase_deg(double c, double s, double amplitude) {
    if (amplitude < kPhaseEpsilon) return 0.0;
    const double phi = std::atan2(s, c) * kRadToDeg;
    const double r = phi - 360.0 * std::floor(phi / 360.0);
    if (r >= 360.0 || r < 0.0 || 360.0 - r < kPhaseEpsilon) return 0.0;
    return r;
}

HarmonicComponent make_component(int harmonic, Sum f) {
    const double amplitude = std::hypot(f.re, f.im);
    return {phase_deg(f.re, f.im, amplitude), amplitude, harmonic};
}

enum class OrbShape { gaussian, cosine_bell, top_hat, triangular, unknown };

OrbShape orb_shape(const std::string& mode) {
    if (mode == "gaussian") return OrbShape::gaussian;
    if (mode == "cosine_bell") return OrbShape::cosine_bell;
    if (mode == "top_hat") return OrbShape::top_hat;
    if (mode == "triangular") return OrbShape::triangular;
    return OrbShape::unknown;
}

// The orb value at distance u (degrees, 0 <= u <= half_width) from an aspect centre.
double orb_value(OrbShape shape, const std::string& mode, double u, double half_width, double sigma) {
    switch (shape) {
        case OrbShape::gaussian: return std::exp(-0.5 * (u / sigma) * (u / sigma));
        case OrbShape::cosine_bell: return (std::cos(std::numbers::pi * u / half_width) + 1.0) / 2.0;
        case OrbShape::top_hat: return 1.0;
        case OrbShape::triangular: return 1.0 - u / half_width;
        case OrbShape::unknown: break;
    }
    throw std::invalid_argument("unknown orb_mode: " + mode);
}

// The unit phasors exp(i k lon) of one longitude set for the harmonics of a
// trace in turn. Longitudes are reduced first so that the angle k lon stays
// small and the sums match those of reduced separations. A harmonic that
// follows its predecessor by one comes from the previous phasors times
// exp(i lon), one complex product instead of a sine and a cosine; any other
// harmonic, and every kMaxSteps-th consecutive one (so that rounding cannot
// build up along a long run), is evaluated directly.
class HarmonicPhasors {
public:
    static constexpr int kMaxSteps = 32;

    // Room for count longitudes; allocates, so call before any hot loop.
    void reserve(std::size_t count) {
        for (std::vector<double>* v : {&reduced_, &base_re_, &base_im_, &re_, &im_}) v->resize(count);
    }

    // Starts a sample: the longitudes (at most the reserved count).
    void start(const std::vector<double>& lons_deg) {
        size_ = lons_deg.size();
        for (std::size_t j = 0; j < size_; ++j) reduced_[j] = reduce_degrees(lons_deg[j]);
        have_base_ = false;
        steps_ = 0;
        harmonic_ = 0;
        valid_ = false;
    }

    // Moves the phasors to harmonic k.
    void advance(int k) {
        if (valid_ && static_cast<std::int64_t>(k) == static_cast<std::int64_t>(harmonic_) + 1 &&
            steps_ < kMaxSteps) {
            if (!have_base_) evaluate_base();
            for (std::size_t j = 0; j < size_; ++j) {
                const double re = re_[j] * base_re_[j] - im_[j] * base_im_[j];
                const double im = re_[j] * base_im_[j] + im_[j] * base_re_[j];
                re_[j] = re;
                im_[j] = im;
            }
            ++steps_;
        } else {
            const double kd = k;
            for (std::size_t j = 0; j < size_; ++j) {
                const double a = kd * reduced_[j] * kDegToRad;
                re_[j] = std::cos(a);
                im_[j] = std::sin(a);
            }
            if (k == 1) {  // the base itself
                std::copy(re_.begin(), re_.begin() + size_, base_re_.begin());
                std::copy(im_.begin(), im_.begin() + size_, base_im_.begin());
                have_base_ = true;
            }
            steps_ = 0;
            valid_ = true;
        }
        harmonic_ = k;
    }

    std::size_t size() const { return size_; }
    double re(std::size_t j) const { return re_[j]; }
    double im(std::size_t j) const { return im_[j]; }

private:
    void evaluate_base() {
        for (std::size_t j = 0; j < size_; ++j) {
            const double a = reduced_[j] * kDegToRad;
            base_re_[j] = std::cos(a);
            base_im_[j] = std::sin(a);
        }
        have_base_ = true;
    }

    std::vector<double> reduced_, base_re_, base_im_, re_, im_;
    std::size_t size_ = 0;
    bool have_base_ = false;
    bool valid_ = false;
    int steps_ = 0;
    int harmonic_ = 0;
};

// sum over the longitudes of their phasors.
Sum unit_phasor_sum(const HarmonicPhasors& z) {
    Sum s;
    for (std::size_t j = 0; j < z.size(); ++j) {
        s.re += z.re(j);
        s.im += z.im(j);
    }
    return s;
}

// sum over j < l of exp(i k (a_j - a_l)) = sum over l of conj(z_l) * (z_0 + ... + z_{l-1}),
// with z = exp(i k a): linear in the number of longitudes instead of quadratic.
Sum unordered_pair_sum(const HarmonicPhasors& z) {
    Sum f;
    Sum prefix;
    for (std::size_t j = 0; j < z.size(); ++j) {
        const double c = z.re(j);
        const double s = z.im(j);
        f.re += c * prefix.re + s * prefix.im;
        f.im += c * prefix.im - s * prefix.re;
        prefix.re += c;
        prefix.im += s;
    }
    return f;
}

// sum over the selected separations of exp(i k (a - b)), without forming the
// separations: the ordered double sum factors into (sum exp(i k a)) times
// conj(sum exp(i k b)), and a self pair contributes exactly 1. za and zb hold
// the phasors of a and b at harmonic k (zb is unused when b is a).
Sum separation_sum(const HarmonicPhasors& za, const HarmonicPhasors& zb, SeparationPairs pairs) {
    const double self_pairs = static_cast<double>(za.size());
    if (pairs.same_source_target && !pairs.ordered) {
        Sum f = unordered_pair_sum(za);
        if (pairs.include_self) f.re += self_pairs;
        return f;
    }
    const Sum sa = unit_phasor_sum(za);
    const Sum sb = pairs.same_source_target ? sa : unit_phasor_sum(zb);
    Sum f{sa.re * sb.re + sa.im * sb.im, sa.im * sb.re - sa.re * sb.im};
    if (pairs.same_source_target && !pairs.include_self) f.re -= self_pairs;
    return f;
}

double separation_count(std::size_t na, std::size_t nb, SeparationPairs pairs) {
    const double a = static_cast<double>(na);
    if (pairs.same_source_target && !pairs.ordered) {
        return pairs.include_self ? a * (a + 1.0) / 2.0 : a * (a - 1.0) / 2.0;
    }
    if (pairs.same_source_target) return pairs.include_self ? a * a : a * a - a;
    return a * static_cast<double>(nb);
}

}  // namespace

double harmonic_phase_deg(double c, double s) { return phase_deg(c, s, std::hypot(c, s)); }

std::vector<HarmonicComponent> harmonic_components(const std::vector<double>& longitudes_deg,
                                                   const std::vector<int>& harmonics, bool raw_sum) {
    if (longitudes_deg.empty()) throw std::invalid_argument("longitudes_deg must not be empty");
    const double scale = raw_sum ? 1.0 : 1.0 / static_cast<double>(longitudes_deg.size());
    std::vector<HarmonicComponent> out;
    out.reserve(harmonics.size());
    for (const int h : harmonics) {
        Sum f;
        for (const double lon : longitudes_deg) {
            const double a = h * lon * kDegToRad;
            f.re += std::cos(a);
            f.im += std::sin(a);
        }
        out.push_back(make_component(h, {f.re * scale, f.im * scale}));
    }
    return out;
}

IntensitySpectrum intensity_spectrum(int harmonic_number, int harmonic_start, int harmonic_stop,
                                     int sample_count, const std::string& orb_mode, double orb_width_deg,
                                     bool include_conjunction, const std::string& orb_scaling_mode,
                                     double gaussian_width_deg, bool gaussian_fwhm_mode) {
    if (harmonic_number < 1) throw std::invalid_argument("harmonic_number must be positive");
    if (orb_scaling_mode != "equated_to_harmonic_one") {
        throw std::invalid_argument("unsupported orb_scaling_mode: " + orb_scaling_mode);
    }
    if (sample_count < 0) throw std::length_error("sample_count must not be negative");
    // 64-bit, so that a stop of INT_MAX ends the loop and -INT_MIN exists.
    const std::int64_t first = harmonic_start;
    const std::int64_t last = harmonic_stop;
    if (last < first - 1) throw std::length_error("harmonic_stop must not be below harmonic_start - 1");

    const OrbShape shape = orb_shape(orb_mode);
    const double n = harmonic_number;
    const double m = sample_count;
    const double half_width = orb_width_deg / n;
    const double sigma = gaussian_fwhm_mode ? gaussian_width_deg / n / kFwhmPerSigma : gaussian_width_deg / n;

    std::vector<double> intensity(static_cast<std::size_t>(sample_count), 0.0);
    double total = 0.0;
    for (std::size_t j = 0; j < intensity.size(); ++j) {
        const double theta = static_cast<double>(j) * 360.0 / m;
        double& value = intensity[j];
        for (int c = include_conjunction ? 0 : 1; c < harmonic_number; ++c) {
            double d = reduce_degrees(theta - c * (360.0 / n));
            if (d >= 180.0) d -= 360.0;
            const double u = std::fabs(d);
            if (u > half_width) continue;
            const double v = orb_value(shape, orb_mode, u, half_width, sigma);
            if (v > value) value = v;  // a NaN (zero width at a centre) is ignored
        }
        total += value;
    }

    // With no samples every sum is empty: the mean is taken as 0, like the
    // components below, rather than 0/0, whose NaN would spread through every
    // total it is added to.
    IntensitySpectrum out{sample_count > 0 ? total / m : 0.0, {}};
    out.components.reserve(static_cast<std::size_t>(last - first + 1));
    for (std::int64_t k = first; k <= last; ++k) {
        const int harmonic = static_cast<int>(k);
        if (sample_count < 1) {
            out.components.push_back({0.0, 0.0, harmonic});
            continue;
        }
        const double minus_k = -static_cast<double>(k);
        Sum x;
        for (std::size_t j = 0; j < intensity.size(); ++j) {
            const double a = static_cast<double>(j) * 360.0 / m * kDegToRad * minus_k;
            x.re += intensity[j] * std::cos(a);
            x.im += intensity[j] * std::sin(a);
        }
        out.components.push_back(make_component(harmonic, {x.re / m, x.im / m}));
    }
    return out;
}

HarmogramTrace harmogram_trace_batch(const std::vector<std::vector<double>>& samples_source_lons,
                                     const std::vector<std::vector<double>>& samples_target_lons,
                                     SeparationPairs pairs, bool raw_sum, double h0_contribution,
                                     const std::vector<int>& harmonics,
                                     const std::vector<HarmonicComponent>& intensity_components) {
    const std::size_t sample_total = samples_source_lons.size();
    const std::size_t harmonic_total = harmonics.size();
    if (intensity_components.size() < harmonic_total) {
        throw std::invalid_argument("intensity_components must have at least as many entries as harmonics");
    }
    if (!pairs.same_source_target && samples_target_lons.size() < sample_total) {
        throw std::invalid_argument("samples_target_lons must have at least as many entries as samples_source_lons");
    }

    std::vector<Sum> coefficients(harmonic_total);
    for (std::size_t q = 0; q < harmonic_total; ++q) {
        const HarmonicComponent& c = intensity_components[q];
        const double phi = c.phase_deg * kDegToRad;
        coefficients[q] = {c.amplitude * std::cos(phi), c.amplitude * std::sin(phi)};
    }

    HarmogramTrace out;
    out.total_strengths.assign(sample_total, 0.0);
    out.components.assign(sample_total * harmonic_total, HarmonicComponent{0.0, 0.0, 0});

    // Each thread's phasors, sized for the longest sample before the loop, so
    // that the loop body allocates nothing and cannot throw: no exception can
    // leave a worker thread.
    std::size_t longest = 0;
    for (std::size_t s = 0; s < sample_total; ++s) {
        longest = std::max(longest, samples_source_lons[s].size());
        if (!pairs.same_source_target) longest = std::max(longest, samples_target_lons[s].size());
    }
    struct Scratch {
        HarmonicPhasors source, target;
    };
    std::vector<Scratch> scratch(static_cast<std::size_t>(std::max(1, omp_get_max_threads())));
    for (Scratch& t : scratch) {
        t.source.reserve(longest);
        if (!pairs.same_source_target) t.target.reserve(longest);
    }

    // Ctrl-C: the thread that entered the call (the team's thread 0) polls
    // the interrupt hook at every harmonic, since one sample may be long, and
    // after its own samples while the rest of the team finishes theirs; every
    // thread skips its remaining samples once the flag is up.
    InterruptFlag interrupt;
    const auto samples = static_cast<std::ptrdiff_t>(sample_total);
#pragma omp parallel
    {
        const int thread = omp_get_thread_num();
        const bool polls = thread == 0;
        Scratch& t = scratch[static_cast<std::size_t>(thread)];
#pragma omp for schedule(static) nowait
        for (std::ptrdiff_t s = 0; s < samples; ++s) {
            if (interrupt.raised()) continue;
            const auto& a = samples_source_lons[s];
            const auto& b = pairs.same_source_target ? a : samples_target_lons[s];
            const double count = separation_count(a.size(), b.size(), pairs);
            const double w = (raw_sum || count == 0.0) ? 1.0 : 1.0 / count;
            if (count != 0.0) {
                t.source.start(a);
                if (!pairs.same_source_target) t.target.start(b);
            }
            double total = h0_contribution;
            HarmonicComponent* row = out.components.data() + s * harmonic_total;
            for (std::size_t q = 0; q < harmonic_total; ++q) {
                if (polls) interrupt.poll();
                // Without separations the sum is empty, even when a lone longitude is not finite.
                Sum raw{};
                if (count != 0.0) {
                    t.source.advance(harmonics[q]);
                    if (!pairs.same_source_target) t.target.advance(harmonics[q]);
                    raw = separation_sum(t.source, t.target, pairs);
                }
                const Sum f{w * raw.re, w * raw.im};
                row[q] = make_component(harmonics[q], f);
                total += 2.0 * (coefficients[q].re * f.re - coefficients[q].im * f.im);
            }
            out.total_strengths[s] = total;
        }
        interrupt.leave(polls, omp_get_num_threads());
    }
    interrupt.throw_if_raised();
    return out;
}

}  // namespace kelda::native
