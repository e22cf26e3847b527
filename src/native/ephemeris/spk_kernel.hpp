// An open SPK kernel: the file kept open, its DAF catalog, and a bounded
// least-recently-used cache of loaded segments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

#include "native/ephemeris/segment_evaluator.hpp"
#include "native/naif/daf.hpp"

namespace kelda::native {

inline constexpr std::uint64_t kDefaultSegmentCacheLimit = 16;

// The segment cache limit from the text of KELDA_NATIVE_SEGMENT_CACHE_MAX
// (null when unset): an unsigned base-10 number as strtoull reads it (leading
// white space and a sign accepted), with nothing after it; anything else,
// or no text, gives the default of 16. 0 disables the cache.
std::uint64_t parse_segment_cache_limit(const char* text);

// A segment is named by its first and last word address and its data type.
struct SpkSegmentKey {
    std::int32_t start_i = 0;
    std::int32_t end_i = 0;
    std::int32_t data_type = 0;
    bool operator==(const SpkSegmentKey&) const = default;
};

struct SpkSegmentKeyHash {
    std::size_t operator()(const SpkSegmentKey& k) const noexcept;
};

// Thread-safe: the mutex guards the stream, the closed flag and the cache;
// payloads are read under it, evaluations happen outside it on the returned
// evaluator, which stays valid after close() or the handle's destruction.
class SpkKernelHandle {
public:
    // Opens path ("unable to open DAF file"), reads the catalog and requires a
    // "DAF/SPK" or "NAIF/DAF" file with ND = 2 and NI = 6 ("native SPK handle
    // requires a DAF/SPK ND=2 NI=6 kernel").
    SpkKernelHandle(std::string path, std::uint64_t cache_limit);

    SpkKernelHandle(const SpkKernelHandle&) = delete;
    SpkKernelHandle& operator=(const SpkKernelHandle&) = delete;

    const std::string& path() const { return path_; }
    // Fixed at open time; readable without locking, also after close().
    const DafCatalog& catalog() const { return catalog_; }
    std::uint64_t segment_cache_limit() const { return cache_limit_; }

    // The cached or newly loaded evaluator of the segment (ascending
    // coefficient order). Fails with "native SPK kernel handle is closed",
    // "SPK segment payload has no matching descriptor coverage", "SPK
    // descriptor coverage is invalid", or a reader or validation error; a
    // failed load leaves the cache unchanged.
    SpkSegmentEvaluatorPtr segment_evaluator(const SpkSegmentKey& key);

    std::size_t segment_cache_size();

    // Drops the cache and closes the file; later segment requests fail.
    // Closing twice is harmless.
    void close();

private:
    struct Entry {
        SpkSegmentEvaluatorPtr evaluator;
        std::list<SpkSegmentKey>::iterator recency;
    };

    SpkSegmentEvaluatorPtr load(const SpkSegmentKey& key);

    const std::string path_;
    const std::uint64_t cache_limit_;
    std::mutex mutex_;
    std::ifstream stream_;
    DafCatalog catalog_;
    bool closed_ = false;
    std::list<SpkSegmentKey> recency_;  // most recently used first
    std::unordered_map<SpkSegmentKey, Entry, SpkSegmentKeyHash> cache_;
};

// The summary of catalog whose SPK start address, end address and data type
// equal the key's (the first in catalog order), or std::invalid_argument
// "SPK segment payload has no matching descriptor coverage".
const DafSummary& find_spk_descriptor(const DafCatalog& catalog, const SpkSegmentKey& key);

// One segment of the file at path, read without a handle and not cached:
// the descriptor from the file's catalog, the payload in the byte order the
// caller gives (descending coefficient order for Chebyshev types).
SpkSegmentEvaluatorPtr load_spk_segment_evaluator(const std::string& path, const SpkSegmentKey& key,
                                                  bool little_endian);

}  // namespace kelda::native
