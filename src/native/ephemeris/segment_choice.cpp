#include "native/ephemeris/segment_choice.hpp"

#include <charconv>

#include "native/time/calendar.hpp"

namespace kelda::native {

namespace {

// As Python prints a float: the shortest round-trip digits, with ".0" on whole numbers.
std::string jd_text(double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string out(buffer, end);
    if (out.find_first_of(".en") == std::string::npos) out += ".0";
    return out;
}

}  // namespace

std::string coverage_note(const std::string& label, double epoch, const char* scale, double start_jd,
                          double end_jd) {
    std::string note = label.empty() ? std::string() : label + "; ";
    note += "epoch: JD " + jd_text(epoch) + " " + scale + " = " + calendar_text(epoch) + "; coverage: JD " +
            jd_text(start_jd) + " to " + jd_text(end_jd) + " TDB = " + calendar_text(start_jd) + " to " +
            calendar_text(end_jd);
    return note;
}

}  // namespace kelda::native
