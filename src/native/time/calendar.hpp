// Julian days and the proleptic Gregorian calendar (no change-over to the
// Julian calendar before 1582). Every epoch in the library is a Julian day in
// one double; the time scale is named by each caller.
#pragma once

#include <string>

#include "native/constants/constants.hpp"

namespace kelda::native {

// calendar_from_jd accepts Julian days within this distance of zero: far
// enough for any real use, near enough that the year fits a 32-bit int.
inline constexpr double kCalendarJdLimit = 7.8e11;

struct CalendarDate {
    int year;     // astronomical: the year before 1 is 0
    int month;    // 1-12
    int day;
    double hour;  // [0, 24)
};

// Julian day of a calendar date plus hours (Meeus, Astronomical Algorithms,
// ch. 7, without the Julian-calendar branch). Days and months beyond their
// usual range roll over arithmetically; nothing is range-checked. The integer
// steps run in 64 bits, so extreme arguments cannot overflow.
double julian_day(int year, int month, int day, double hour = 0.0);

// The calendar date and hour of a Julian day (Meeus ch. 7, inverse).
// Throws std::invalid_argument when jd is not finite or |jd| > kCalendarJdLimit.
CalendarDate calendar_from_jd(double jd);

// The Julian day as a date for people to read, "2024-05-18 06:30:00" (to the
// nearest second, proleptic Gregorian, astronomical year numbers); the time
// scale is the caller's to name. Empty when calendar_from_jd would refuse jd.
std::string calendar_text(double jd);

}  // namespace kelda::native
