// The NAIF Double precision Array File (DAF) container: file record, summary
// records and name records, little- or big-endian, old-style "NAIF/DAF" included.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace kelda::native {

inline constexpr std::size_t kDafRecordBytes = 1024;

struct DafSummary {
    std::string name;  // trimmed of spaces at both ends; other bytes kept
    std::vector<double> doubles;
    std::vector<std::int32_t> ints;
    // Filled only for the SPK layout (ND = 2, NI = 6); zero otherwise.
    double start_epoch = 0.0;  // TDB seconds past J2000
    double end_epoch = 0.0;
    std::int32_t target = 0;
    std::int32_t center = 0;
    std::int32_t frame = 0;
    std::int32_t data_type = 0;
    std::int32_t start_address = 0;  // 8-byte words counted from 1
    std::int32_t end_address = 0;
};

struct DafCatalog {
    std::string locidw;  // identification word, e.g. "DAF/SPK"
    std::string locfmt;  // "LTL-IEEE" or "BIG-IEEE"
    std::uint32_t nd = 0;
    std::uint32_t ni = 0;
    std::uint32_t fward = 0;
    std::uint32_t bward = 0;
    std::uint32_t free = 0;
    bool little_endian = true;
    std::vector<DafSummary> summaries;
};

// Byte offset of 1-based record n and of 1-based word address a, in 64 bits:
// valid kernels exceed 2 GiB. Non-positive numbers give a negative offset.
inline std::int64_t daf_record_offset(std::int64_t record) { return (record - 1) * 1024; }
inline std::int64_t daf_word_offset(std::int64_t address) { return (address - 1) * 8; }

// Seek to offset and read exactly count bytes, or throw the given seek or
// short-read failure (by default the container's own). Clears a previous
// failure first, so one bad read does not poison a shared stream.
void daf_read_at(std::istream& in, std::int64_t offset, char* out, std::size_t count,
                 const char* seek_failure = "failed to seek DAF record",
                 const char* read_failure = "failed to read full DAF record");

// The size of the stream in bytes, or -1 when it cannot be told. Payload
// readers compare a trailer's claims with it before allocating.
std::int64_t daf_stream_size(std::istream& in);

// Whether a word address can be sought: DAF addresses are 32-bit and start at 1.
bool daf_address_in_range(std::int64_t address);

// Whether words [address, address + count) lie inside the stream: what a
// payload reader asks before it allocates for a trailer's claims.
bool daf_words_available(std::istream& in, std::int64_t address, std::int64_t count);

// Byte-order helpers for values stored in the file.
double daf_double(const char* bytes, bool little_endian);
std::int32_t daf_int32(const char* bytes, bool little_endian);

// Reads the whole catalog; seeks to byte 0 itself.
DafCatalog read_daf_catalog(std::istream& in);

// Opens path for binary reading ("unable to open DAF file") and reads its catalog.
DafCatalog read_daf_catalog_file(const std::string& path);

}  // namespace kelda::native
