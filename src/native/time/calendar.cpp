#include "native/time/calendar.hpp"

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <stdexcept>

namespace kelda::native {

double julian_day(int year, int month, int day, double hour) {
    // January and February count as months 13 and 14 of the previous year.
    std::int64_t y = year;
    std::int64_t m = month;
    if (m <= 2) {
        y -= 1;
        m += 12;
    }
    const auto a = static_cast<std::int64_t>(std::floor(static_cast<double>(y) / 100.0));
    const auto ad = static_cast<double>(a);
    // Gregorian correction: the century days dropped since the calendar's epoch.
    const auto b = static_cast<std::int64_t>(2.0 - ad + std::floor(ad * 0.25));
    const double f1 = std::floor(365.25 * static_cast<double>(y + 4716));
    const double f2 = std::floor(30.6001 * static_cast<double>(m + 1));
    return ((static_cast<double>(b) + ((f1 + f2) + day)) - 1524.5) + hour / 24.0;
}

CalendarDate calendar_from_jd(double jd) {
    if (!(std::fabs(jd) <= kCalendarJdLimit)) {
        throw std::invalid_argument("calendar_from_jd jd must be finite and within +/-7.8e11 days");
    }
    const double x = jd + 0.5;
    const double z = std::floor(x);
    const double f = x - z;
    const auto alpha = static_cast<std::int64_t>(std::floor((z - 1867216.25) / 36524.25));
    const auto alpha_d = static_cast<double>(alpha);
    const std::int64_t b =
        static_cast<std::int64_t>(std::floor(((z + 1.0) + alpha_d) - std::floor(0.25 * alpha_d))) + 1524;
    const auto c = static_cast<std::int64_t>(std::floor((static_cast<double>(b) - 122.1) / 365.25));
    const auto d = static_cast<std::int64_t>(std::floor(365.25 * static_cast<double>(c)));
    const std::int64_t delta = b - d;
    const auto e = static_cast<std::int64_t>(std::floor(static_cast<double>(delta) / 30.6001));
    const std::int64_t day = delta - static_cast<std::int64_t>(std::floor(30.6001 * static_cast<double>(e)));
    const std::int64_t month = e <= 13 ? e - 1 : e - 13;
    const std::int64_t year = c - 4716 + (month <= 2 ? 1 : 0);
    return {static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), 24.0 * f};
}

std::string calendar_text(double jd) {
    if (!(std::fabs(jd) <= kCalendarJdLimit)) return {};
    // Whole seconds from the midnight that starts the Julian day's civil day
    // (counted in 64 bits), so that 23:59:59.7 reads as the next day's 00:00:00.
    const auto total = static_cast<std::int64_t>(std::llround((jd + 0.5) * kSecondsPerDay));
    std::int64_t days = total / 86400;
    std::int64_t second = total % 86400;
    if (second < 0) {
        second += 86400;
        days -= 1;
    }
    const CalendarDate date = calendar_from_jd(static_cast<double>(days) - 0.5);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date.year, date.month, date.day,
                  static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60), static_cast<int>(second % 60));
    return text;
}

}  // namespace kelda::native
