// Which segment of a kernel serves an epoch, where a kernel covers one body
// (relative to one centre) with several segments: JPL's long ephemerides
// split each body's coverage into consecutive segments, and a kernel may
// carry a later segment that supersedes part of an earlier one. Every path
// that evaluates a body from such a kernel chooses through this one rule.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

namespace kelda::native {

// The index of the segment that serves epoch (Julian day TDB) among count
// segments of one body and centre given in the kernel's file order: the last
// one whose inclusive coverage [start, end] holds the epoch, as NAIF readers
// give later segments priority. coverage(i) returns segment i's
// (start_jd, end_jd). Returns count when no coverage holds the epoch (a NaN
// epoch included).
template <class Coverage>
std::size_t serving_segment_index(std::size_t count, double epoch, Coverage&& coverage) {
    for (std::size_t i = count; i-- > 0;) {
        const std::pair<double, double> c = coverage(i);
        if (c.first <= epoch && epoch <= c.second) return i;
    }
    return count;
}

// The note of a failure for want of coverage: "moon relative to earth,
// de421.bsp; epoch: JD 2600000.5 TDB = 2406-06-17 00:00:00; coverage: JD
// 2414992.5 to 2524624.5 TDB = 1899-12-04 00:00:00 to 2200-02-01 00:00:00".
// label (what was asked for) may be empty; scale names the epoch's time
// scale; the coverage is in TDB. Julian days are written in the shortest
// digits that read back as the same double.
std::string coverage_note(const std::string& label, double epoch, const char* scale, double start_jd,
                          double end_jd);

}  // namespace kelda::native
