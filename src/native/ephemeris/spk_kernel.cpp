#include "native/ephemeris/spk_kernel.hpp"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "native/constants/messages.hpp"
#include "native/naif/spk_payload.hpp"

namespace kelda::native {

namespace {

SpkSegment spk_segment_from(const DafSummary& descriptor, std::int32_t data_type) {
    const auto coverage = spk_descriptor_coverage_jd(descriptor.start_epoch, descriptor.end_epoch);
    SpkSegment segment;
    segment.data_type = data_type;
    segment.start_jd = coverage[0];
    segment.end_jd = coverage[1];
    return segment;
}

}  // namespace

std::uint64_t parse_segment_cache_limit(const char* text) {
    if (text == nullptr || *text == '\0') return kDefaultSegmentCacheLimit;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0') return kDefaultSegmentCacheLimit;
    return value;
}

std::size_t SpkSegmentKeyHash::operator()(const SpkSegmentKey& k) const noexcept {
    const auto a = static_cast<std::uint32_t>(k.start_i);
    const auto b = static_cast<std::uint32_t>(k.end_i);
    const auto c = static_cast<std::uint32_t>(k.data_type);
    return std::hash<std::uint64_t>{}((std::uint64_t{a} << 32 | b) ^ (std::uint64_t{c} * 0x9E3779B97F4A7C15ull));
}

const DafSummary& find_spk_descriptor(const DafCatalog& catalog, const SpkSegmentKey& key) {
    for (const DafSummary& s : catalog.summaries) {
        if (s.start_address == key.start_i && s.end_address == key.end_i && s.data_type == key.data_type) return s;
    }
    throw std::invalid_argument("SPK segment payload has no matching descriptor coverage");
}

SpkKernelHandle::SpkKernelHandle(std::string path, std::uint64_t cache_limit)
    : path_(std::move(path)), cache_limit_(cache_limit), stream_(path_, std::ios::binary) {
    if (!stream_.is_open()) throw std::runtime_error(kDafOpenFailed);
    catalog_ = read_daf_catalog(stream_);
    if ((catalog_.locidw != "DAF/SPK" && catalog_.locidw != "NAIF/DAF") || catalog_.nd != 2 || catalog_.ni != 6) {
        throw std::runtime_error("native SPK handle requires a DAF/SPK ND=2 NI=6 kernel");
    }
}

SpkSegmentEvaluatorPtr SpkKernelHandle::load(const SpkSegmentKey& key) {
    const DafSummary& descriptor = find_spk_descriptor(catalog_, key);
    SpkSegment segment = spk_segment_from(descriptor, key.data_type);
    if (key.data_type == 13) {
        segment.type13 = read_spk_type13_payload(stream_, key.start_i, key.end_i, catalog_.little_endian);
    } else {
        segment.chebyshev = read_spk_chebyshev_payload(stream_, key.start_i, key.end_i, catalog_.little_endian,
                                                       key.data_type, CoefficientOrder::ascending);
    }
    return std::make_shared<SpkSegmentEvaluator>(std::move(segment));
}

SpkSegmentEvaluatorPtr SpkKernelHandle::segment_evaluator(const SpkSegmentKey& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) throw std::runtime_error("native SPK kernel handle is closed");
    if (const auto it = cache_.find(key); it != cache_.end()) {
        recency_.splice(recency_.begin(), recency_, it->second.recency);
        return it->second.evaluator;
    }
    SpkSegmentEvaluatorPtr evaluator = load(key);
    if (cache_limit_ != 0) {
        recency_.push_front(key);
        cache_.emplace(key, Entry{evaluator, recency_.begin()});
        while (cache_.size() > cache_limit_ && !recency_.empty()) {
            cache_.erase(recency_.back());
            recency_.pop_back();
        }
    }
    return evaluator;
}

std::size_t SpkKernelHandle::segment_cache_size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return cache_.size();
}

void SpkKernelHandle::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    cache_.clear();
    recency_.clear();
    stream_.close();
    closed_ = true;
}

SpkSegmentEvaluatorPtr load_spk_segment_evaluator(const std::string& path, const SpkSegmentKey& key,
                                                  bool little_endian) {
    const DafCatalog catalog = read_daf_catalog_file(path);
    SpkSegment segment = spk_segment_from(find_spk_descriptor(catalog, key), key.data_type);
    if (key.data_type == 13) {
        segment.type13 = read_spk_type13_payload_file(path, key.start_i, key.end_i, little_endian);
    } else {
        segment.chebyshev = read_spk_chebyshev_payload_file(path, key.start_i, key.end_i, little_endian,
                                                            key.data_type, CoefficientOrder::descending);
    }
    return std::make_shared<SpkSegmentEvaluator>(std::move(segment));
}

}  // namespace kelda::native
