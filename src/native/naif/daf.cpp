#include "native/naif/daf.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <unordered_set>

#include "native/constants/messages.hpp"
#include "native/runtime/utf8.hpp"

namespace kelda::native {

namespace {

constexpr std::uint32_t kChainBudget = 1'000'000;

template <class T>
T load(const char* bytes, bool little_endian) {
    static_assert(std::endian::native == std::endian::little, "DAF reading assumes a little-endian host");
    unsigned char raw[sizeof(T)];
    std::memcpy(raw, bytes, sizeof(T));
    if (!little_endian) std::reverse(raw, raw + sizeof(T));
    T value;
    std::memcpy(&value, raw, sizeof(T));
    return value;
}

std::string trim_right(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string trim_both(const char* bytes, std::size_t n) {
    std::size_t begin = 0, end = n;
    while (begin < end && bytes[begin] == ' ') ++begin;
    while (end > begin && bytes[end - 1] == ' ') --end;
    return std::string(bytes + begin, end - begin);
}

// A control word of a summary record: a finite integral double within [0, limit].
bool integral_in_range(double v, double limit) {
    return std::isfinite(v) && v == std::floor(v) && v >= 0.0 && v <= limit;
}

}  // namespace

double daf_double(const char* bytes, bool little_endian) { return load<double>(bytes, little_endian); }
std::int32_t daf_int32(const char* bytes, bool little_endian) { return load<std::int32_t>(bytes, little_endian); }

void daf_read_at(std::istream& in, std::int64_t offset, char* out, std::size_t count, const char* seek_failure,
                 const char* read_failure) {
    in.clear();
    if (offset < 0) throw std::runtime_error(seek_failure);
    in.seekg(static_cast<std::streamoff>(offset));
    if (!in) throw std::runtime_error(seek_failure);
    in.read(out, static_cast<std::streamsize>(count));
    if (static_cast<std::size_t>(in.gcount()) != count) throw std::runtime_error(read_failure);
}

std::int64_t daf_stream_size(std::istream& in) {
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();  // -1 on failure
    in.clear();
    return static_cast<std::int64_t>(end);
}

bool daf_address_in_range(std::int64_t address) {
    return address >= 1 && address <= std::numeric_limits<std::int32_t>::max();
}

bool daf_words_available(std::istream& in, std::int64_t address, std::int64_t count) {
    const std::int64_t size = daf_stream_size(in);
    const std::int64_t offset = daf_word_offset(address);
    return size >= 0 && offset <= size && count <= (size - offset) / 8;
}

DafCatalog read_daf_catalog(std::istream& in) {
    char record[kDafRecordBytes];
    daf_read_at(in, 0, record, kDafRecordBytes);

    DafCatalog catalog;
    // The word is reported as text; bytes that are not UTF-8 are escaped so that
    // any file yields either a catalog or one of the documented failures.
    catalog.locidw = escape_invalid_utf8(trim_right(std::string(record, 8)));
    if (catalog.locidw == "NAIF/DAF") {
        // Old-style files carry no format marker: ND is always 2 for them.
        const std::uint32_t nd = load<std::uint32_t>(record + 8, true);
        if (nd == 2u) {
            catalog.little_endian = true;
        } else if (nd == 0x02000000u) {
            catalog.little_endian = false;
        } else {
            throw std::runtime_error("unable to determine endianness for NAIF/DAF file");
        }
        catalog.locfmt = catalog.little_endian ? "LTL-IEEE" : "BIG-IEEE";
    } else {
        if (catalog.locidw.rfind("DAF/", 0) != 0) throw std::runtime_error("file is not a recognized DAF kernel");
        catalog.locfmt = trim_right(std::string(record + 88, 8));
        if (catalog.locfmt == "LTL-IEEE") {
            catalog.little_endian = true;
        } else if (catalog.locfmt == "BIG-IEEE") {
            catalog.little_endian = false;
        } else {
            throw std::runtime_error("unsupported DAF format marker");
        }
    }
    const bool le = catalog.little_endian;
    catalog.nd = load<std::uint32_t>(record + 8, le);
    catalog.ni = load<std::uint32_t>(record + 12, le);
    catalog.fward = load<std::uint32_t>(record + 76, le);
    catalog.bward = load<std::uint32_t>(record + 80, le);
    catalog.free = load<std::uint32_t>(record + 84, le);

    if (catalog.nd == 0 || catalog.ni == 0) {
        throw std::runtime_error("DAF summary format must contain double and integer components");
    }
    const std::uint64_t summary_bytes = 8 * (std::uint64_t{catalog.nd} + (std::uint64_t{catalog.ni} + 1) / 2);
    if (summary_bytes < 1 || summary_bytes > 1000) {
        throw std::runtime_error("DAF summary format does not fit in a summary record");
    }
    const std::size_t ss = static_cast<std::size_t>(summary_bytes);
    const std::size_t max_summaries = 1000 / ss;
    const bool spk_layout = catalog.nd == 2 && catalog.ni == 6;

    char names[kDafRecordBytes];
    // A revisited record means the chain loops: fail at once rather than
    // piling up summaries until the budget runs out.
    std::unordered_set<std::uint32_t> visited;
    std::uint32_t current = catalog.fward;
    std::uint32_t budget = kChainBudget;
    while (current != 0) {
        if (!visited.insert(current).second) {
            throw std::runtime_error("DAF summary record chain is cyclic or unbounded");
        }
        daf_read_at(in, daf_record_offset(current), record, kDafRecordBytes);
        daf_read_at(in, daf_record_offset(current) + 1024, names, kDafRecordBytes);
        const double next = load<double>(record, le);
        const double nsum = load<double>(record + 16, le);
        if (!integral_in_range(next, 4294967295.0) || !integral_in_range(nsum, static_cast<double>(max_summaries))) {
            throw std::runtime_error("invalid DAF summary record control values");
        }
        const auto count = static_cast<std::size_t>(nsum);
        for (std::size_t i = 0; i < count; ++i) {
            const char* p = record + 24 + i * ss;
            DafSummary s;
            s.name = trim_both(names + i * ss, ss);
            s.doubles.resize(catalog.nd);
            s.ints.resize(catalog.ni);
            for (std::uint32_t k = 0; k < catalog.nd; ++k) s.doubles[k] = load<double>(p + 8 * k, le);
            const char* q = p + 8 * std::size_t{catalog.nd};
            for (std::uint32_t k = 0; k < catalog.ni; ++k) s.ints[k] = load<std::int32_t>(q + 4 * k, le);
            if (spk_layout) {
                s.start_epoch = s.doubles[0];
                s.end_epoch = s.doubles[1];
                s.target = s.ints[0];
                s.center = s.ints[1];
                s.frame = s.ints[2];
                s.data_type = s.ints[3];
                s.start_address = s.ints[4];
                s.end_address = s.ints[5];
            }
            catalog.summaries.push_back(std::move(s));
        }
        if (next == 0.0) break;
        if (--budget == 0) throw std::runtime_error("DAF summary record chain is cyclic or unbounded");
        current = static_cast<std::uint32_t>(next);
    }
    return catalog;
}

DafCatalog read_daf_catalog_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) throw std::runtime_error(kDafOpenFailed);
    return read_daf_catalog(in);
}

}  // namespace kelda::native
