#include "native/naif/spk_mda.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "native/constants/messages.hpp"
#include "native/naif/daf.hpp"

namespace kelda::native {

namespace {

constexpr double kInt32Max = static_cast<double>(std::numeric_limits<std::int32_t>::max());
// Directory epochs: one per hundred records.
constexpr std::int64_t kDirectoryStride = 100;

// Offsets of a record's fields, in words from the record's start.
struct RecordLayout {
    std::size_t g;        // G(1..MAXDIM)
    std::size_t state;    // x, vx, y, vy, z, vz
    std::size_t dt;       // DT(1..MAXDIM, component), component-major
    std::size_t kqmax1;   // KQMAX1
    std::size_t kq;       // KQ(x), KQ(y), KQ(z)
};

RecordLayout layout(std::int32_t max_dim) {
    const auto m = static_cast<std::size_t>(max_dim);
    return {1, m + 1, m + 7, 4 * m + 7, 4 * m + 8};
}

bool integral_in(double word, double lo, double hi) {
    return std::isfinite(word) && word == std::trunc(word) && word >= lo && word <= hi;
}

[[noreturn]] void invalid(const std::string& label, const char* reason) {
    throw std::invalid_argument(label + reason);
}

// The integration coefficients of the difference line at dt = t - TL. With
// the Newton basis of the acceleration on the integrator's nodes TL, TL - G(1),
// TL - G(2), ...,
//   B(1) = 1,  B(j + 1)(s) = B(j)(s) (s + G(j - 1)) / G(j)   (G(0) = 0),
// the q-fold integral from 0 to dt of B(j), times (q - 1)! / dt^q, is w(j, q):
//   w(1, q) = 1 / q,
//   w(j + 1, q) = FC(j) w(j, q) - WC(j) w(j, q + 1),
//   FC(j) = (dt + G(j - 1)) / G(j),  WC(j) = dt / G(j),
// since s + G(j - 1) = (dt + G(j - 1)) - (dt - s). Position needs w(j, 2) and
// velocity w(j, 1) for j = 1 .. K = KQMAX1 - 1. Fixed storage: K < 25.
struct Coefficients {
    double once[kSpkType21MaxDimLimit + 2];   // w(j, 1), j from 1
    double twice[kSpkType21MaxDimLimit + 2];  // w(j, 2)
};

template <bool kWithVelocity>
void integration_coefficients(const double* g, int levels, double dt, Coefficients& c) {
    double w[kSpkType21MaxDimLimit + 3];
    for (int q = 1; q <= levels + 1; ++q) w[q] = 1.0 / q;
    if (levels >= 1) {
        c.twice[1] = w[2];
        if constexpr (kWithVelocity) c.once[1] = w[1];
    }
    double previous_g = 0.0;
    for (int j = 1; j < levels; ++j) {
        const double fc = (dt + previous_g) / g[j - 1];
        const double wc = dt / g[j - 1];
        // Ascending q: w(j, q + 1) is still the old level's when w(j, q) is updated.
        for (int q = kWithVelocity ? 1 : 2; q <= levels + 1 - j; ++q) w[q] = fc * w[q] - wc * w[q + 1];
        c.twice[j + 1] = w[2];
        if constexpr (kWithVelocity) c.once[j + 1] = w[1];
        previous_g = g[j - 1];
    }
}

// The first record whose final epoch is at or after t_s. A record holds no
// data past its final epoch, so an epoch after the last one has no record,
// even where a descriptor claims it.
std::size_t record_index(const MdaPayload& p, double t_s) {
    const auto begin = p.final_epochs_s.begin();
    const auto it = std::lower_bound(begin, p.final_epochs_s.end(), t_s);
    if (it == p.final_epochs_s.end()) {
        throw std::invalid_argument("SPK evaluator record index is outside descriptor payload");
    }
    return static_cast<std::size_t>(it - begin);
}

template <bool kWithVelocity>
void evaluate(const MdaPayload& p, double t_s, double* position, double* velocity) {
    const double* r = p.records.data() + record_index(p, t_s) * static_cast<std::size_t>(p.record_size);
    const RecordLayout at = layout(p.max_dim);
    const auto m = static_cast<std::size_t>(p.max_dim);
    const double dt = t_s - r[0];
    const int levels = static_cast<int>(r[at.kqmax1]) - 1;
    Coefficients c;
    integration_coefficients<kWithVelocity>(r + at.g, levels, dt, c);
    for (std::size_t k = 0; k < 3; ++k) {
        const double* diff = r + at.dt + k * m;
        const int order = static_cast<int>(r[at.kq + k]);
        const double ref_position = r[at.state + 2 * k];
        const double ref_velocity = r[at.state + 2 * k + 1];
        // Highest order first: the small terms are summed before the large.
        double sum2 = 0.0;
        double sum1 = 0.0;
        for (int j = order; j >= 1; --j) {
            sum2 += diff[j - 1] * c.twice[j];
            if constexpr (kWithVelocity) sum1 += diff[j - 1] * c.once[j];
        }
        position[k] = ref_position + dt * (ref_velocity + dt * sum2);
        if constexpr (kWithVelocity) velocity[k] = ref_velocity + dt * sum1;
    }
}

}  // namespace

MdaPayload read_spk_mda_payload(std::istream& in, std::int64_t start_i, std::int64_t end_i, bool little_endian,
                                std::int32_t data_type) {
    if (data_type != 1 && data_type != 21) {
        throw std::runtime_error("only SPK type 1 and type 21 difference arrays are read here");
    }
    constexpr const char* kSeekTrailer = "failed to seek SPK difference array trailer";
    constexpr const char* kSizing = "invalid SPK difference array sizing";
    const std::int64_t trailer_words = data_type == 21 ? 2 : 1;
    const std::int64_t trailer_start = end_i - trailer_words + 1;
    if (!daf_address_in_range(trailer_start) || !daf_address_in_range(end_i) || !daf_address_in_range(start_i)) {
        throw std::runtime_error(kSeekTrailer);
    }
    char trailer[16];
    daf_read_at(in, daf_word_offset(trailer_start), trailer, static_cast<std::size_t>(trailer_words) * 8,
                kSeekTrailer, "failed to read SPK difference array trailer");
    MdaPayload p;
    const double n_word = daf_double(trailer + 8 * (trailer_words - 1), little_endian);
    if (!integral_in(n_word, 1.0, kInt32Max)) throw std::runtime_error(kSizing);
    if (data_type == 21) {
        const double dim_word = daf_double(trailer, little_endian);
        if (!integral_in(dim_word, 1.0, kSpkType21MaxDimLimit)) throw std::runtime_error(kSizing);
        p.max_dim = static_cast<std::int32_t>(dim_word);
    } else {
        p.max_dim = kSpkType1MaxDim;
    }
    p.record_size = 4 * p.max_dim + 11;
    p.record_count = static_cast<std::int32_t>(n_word);

    // N is at most 2^31 - 1 and a record at most 111 words: no overflow in 64 bits.
    const std::int64_t n = p.record_count;
    const std::int64_t directory = n / kDirectoryStride;
    const std::int64_t payload_words = n * p.record_size + n + directory;
    if (end_i - start_i + 1 != payload_words + trailer_words) {
        throw std::runtime_error("SPK difference array length does not match descriptor bounds");
    }
    constexpr const char* kSeekData = "failed to seek SPK difference array payload";
    constexpr const char* kReadData = "failed to read SPK difference array payload";
    if (!daf_words_available(in, start_i, payload_words)) throw std::runtime_error(kReadData);
    std::vector<char> raw(static_cast<std::size_t>(payload_words) * 8);
    daf_read_at(in, daf_word_offset(start_i), raw.data(), raw.size(), kSeekData, kReadData);

    const auto record_words = static_cast<std::size_t>(n * p.record_size);
    p.records.resize(record_words);
    for (std::size_t i = 0; i < record_words; ++i) p.records[i] = daf_double(raw.data() + i * 8, little_endian);
    const char* epochs = raw.data() + record_words * 8;
    p.final_epochs_s.resize(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < p.final_epochs_s.size(); ++i) {
        p.final_epochs_s[i] = daf_double(epochs + i * 8, little_endian);
    }
    const char* dir = epochs + static_cast<std::size_t>(n) * 8;
    p.directory_s.resize(static_cast<std::size_t>(directory));
    for (std::size_t i = 0; i < p.directory_s.size(); ++i) p.directory_s[i] = daf_double(dir + i * 8, little_endian);
    return p;
}

MdaPayload read_spk_mda_payload_file(const std::string& path, std::int64_t start_i, std::int64_t end_i,
                                     bool little_endian, std::int32_t data_type) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) throw std::runtime_error(kDafOpenFailed);
    return read_spk_mda_payload(in, start_i, end_i, little_endian, data_type);
}

void validate_mda_payload(const std::string& label, const MdaPayload& p) {
    const auto n = static_cast<std::size_t>(p.record_count);
    if (p.max_dim < 1 || p.max_dim > kSpkType21MaxDimLimit || p.record_size != 4 * p.max_dim + 11 ||
        p.record_count < 1 || p.records.size() != n * static_cast<std::size_t>(p.record_size) ||
        p.final_epochs_s.size() != n || p.directory_s.size() != n / kDirectoryStride) {
        invalid(label, ": invalid difference array dimensions");
    }
    for (std::size_t i = 0; i < n; ++i) {
        const double t = p.final_epochs_s[i];
        if (!std::isfinite(t) || (i > 0 && !(t > p.final_epochs_s[i - 1]))) {
            invalid(label, ": record epochs must be finite and strictly increasing");
        }
    }
    for (std::size_t k = 0; k < p.directory_s.size(); ++k) {
        // Bitwise: the directory is a copy of every 100th epoch.
        if (!(p.directory_s[k] == p.final_epochs_s[(k + 1) * kDirectoryStride - 1])) {
            invalid(label, ": epoch directory does not match the record epochs");
        }
    }
    for (double v : p.records) {
        if (!std::isfinite(v)) invalid(label, ": difference lines must be finite");
    }
    const RecordLayout at = layout(p.max_dim);
    const double max_dim = p.max_dim;
    for (std::size_t i = 0; i < n; ++i) {
        const double* r = p.records.data() + i * static_cast<std::size_t>(p.record_size);
        const double kqmax1 = r[at.kqmax1];
        if (!integral_in(kqmax1, 1.0, max_dim) || !integral_in(r[at.kq], 0.0, kqmax1 - 1.0) ||
            !integral_in(r[at.kq + 1], 0.0, kqmax1 - 1.0) || !integral_in(r[at.kq + 2], 0.0, kqmax1 - 1.0)) {
            invalid(label, ": integration orders must be integers with 0 <= KQ < KQMAX1 <= MAXDIM");
        }
        for (int j = 1; j <= static_cast<int>(kqmax1) - 2; ++j) {
            if (r[at.g + static_cast<std::size_t>(j) - 1] == 0.0) invalid(label, ": stepsizes must be nonzero");
        }
    }
}

void mda_state(const MdaPayload& payload, double t_s, double* position, double* velocity) {
    evaluate<true>(payload, t_s, position, velocity);
}

void mda_position(const MdaPayload& payload, double t_s, double* position) {
    evaluate<false>(payload, t_s, position, nullptr);
}

}  // namespace kelda::native
