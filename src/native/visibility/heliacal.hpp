// Heliacal rising and setting of a fixed star by a day-by-day scan of local
// mornings: on each day the star's signed elongation from the Sun is measured
// at local noon, the morning instant is found at which the Sun stands the
// arcus visionis below the horizon, and the star counts as seen when its
// geometric altitude then exceeds -0.5667 degrees (the apparent horizon).
//
// Evaluators give geocentric ICRF positions in km (the star, the Sun) and the
// Earth's velocity in km/day (the optional Earth evaluator, for the Sun's
// annual aberration). Epochs are UT Julian days; delta_t is TT - UT in
// seconds and varies linearly over a search from jd_start.
#pragma once

#include <cstdint>
#include <string>

#include "native/ephemeris/evaluator.hpp"
#include "native/time/nutation.hpp"

namespace kelda::native {

// Geometric altitude (degrees) above which a star counts as visible.
inline constexpr double kStarVisibilityAltitude = -0.5667;

// The result of a search; when nothing is found only event_kind is set and
// is_found is false.
struct HeliacalEvent {
    std::string event_kind;      // "heliacal_rising" or "heliacal_setting"
    double jd_ut = 0.0;          // morning instant with the Sun at -arcus_visionis
    bool is_found = false;
    double arcus_visionis = 0.0; // degrees
    double elongation = 0.0;     // signed elongation at local noon of that day, degrees
    double star_altitude = 0.0;  // geometric, at jd_ut, degrees
    std::int32_t day_offset = 0; // local day index, 0 for the day containing jd_start
};

// Required solar depression (degrees) for a star of magnitude mag to be seen
// (the classical table by magnitude after Schoch and Ptolemy), corrected
// linearly for the limiting magnitude and the extinction coefficient and
// floored at 3 degrees. Nothing is checked; NaN magnitudes use the faintest row.
double arcus_visionis(double mag, double limiting_mag, double extinction_k);

// Apparent ecliptic longitude of date of the star minus that of the Sun, in
// (-180, 180] degrees, at UT jd_ut (negative: the star is west of the Sun and
// rises before it). The Sun is aberrated when earth is given. Nutation comes
// from cache when given (and is stored there), else from nutation_2000a.
double heliacal_signed_elongation(IEvaluator& star, IEvaluator& sun, double jd_ut, double delta_t,
                                  IEvaluator* earth, NutationEpochCache* cache);

// The first morning of visibility at or after jd_start that follows a
// morning without visibility (the morning before the first local day counts
// as the previous one). lat and lon are geodetic degrees (east positive),
// arcus_visionis_deg the solar depression; searches search_days local days.
// Throws std::invalid_argument for a non-finite jd_start, a latitude outside
// [-90, 90], a longitude outside [-180, 180], a non-positive or non-finite
// arcus visionis or search_days < 1 (checked in that order); evaluator and
// nutation failures propagate.
HeliacalEvent search_heliacal_rising(IEvaluator& star, IEvaluator& sun, double jd_start, double lat, double lon,
                                     double arcus_visionis_deg, int search_days, double delta_t, IEvaluator* earth,
                                     double delta_t_rate_seconds_per_day, NutationEpochCache* cache);

// The last visible morning, at or after jd_start, while the star is at least
// setting_elongation_threshold degrees west of the Sun, reported once its
// elongation has shrunk below threshold * setting_visibility_factor (or at
// the end of the window). Validation as for the rising, then the threshold
// (finite, > 0) and the factor (finite, in (0, 1]).
HeliacalEvent search_heliacal_setting(IEvaluator& star, IEvaluator& sun, double jd_start, double lat, double lon,
                                      double arcus_visionis_deg, int search_days, double delta_t, IEvaluator* earth,
                                      double setting_elongation_threshold, double setting_visibility_factor,
                                      double delta_t_rate_seconds_per_day, NutationEpochCache* cache);

}  // namespace kelda::native
