// The apparent longitude of a body seen from an observer, and the instants at
// which it does something notable: crosses a multiple of 30 degrees (an
// ingress), turns (a station), or stands at a given angle from another body
// (a conjunction, an aspect) or from a fixed longitude of date.
//
// Evaluators give positions (km) and velocities in one frame; epochs are
// Julian days in their time scale, steps are days, angles degrees. The plain
// longitude of a vector is atan2(y, x) in that frame, reduced into [0, 360)
// (0 for the zero vector); no rotation is applied. Each measurement evaluates
// its evaluators in argument order (a, then b, then the observer) per epoch.
//
// The searches sample an offset g(t) every step over [start, end] and refine
// each sign change with brent_root to 1e-12. Wrapped offsets also change sign
// where they jump across the ends of their range, half a period from their
// zeros; such brackets are not reported.
#pragma once

#include <vector>

#include "native/constants/messages.hpp"
#include "native/ephemeris/evaluator.hpp"
#include "native/geometry/vec3.hpp"

namespace kelda::native {

// Message of a non-finite search bound (the epoch would reach an evaluator).

// x wrapped into (-180, 180]. Magnitudes beyond a few turns, and non-finite
// values (which give NaN), are first reduced by an exact remainder.
double wrap_degrees(double x);

// Plain longitude of v, degrees in [0, 360).
double plain_longitude(const Vec3& v);

// Plain longitude of a - o minus that of b - o, in (-180, 180].
double longitude_difference(IEvaluator& a, IEvaluator& b, IEvaluator& o, double t);
std::vector<double> longitude_difference_batch(IEvaluator& a, IEvaluator& b, IEvaluator& o,
                                               const std::vector<double>& epochs);

// Angle in degrees between a - o and b - o, in [0, 180]; 0 when either is zero.
double angular_separation(IEvaluator& a, IEvaluator& b, IEvaluator& o, double t);

// Apparent ecliptic longitude of date of a - o, taken as a GCRS vector, in
// [0, 360): IAU 2006 bias-precession (the long-term model beyond 50
// centuries) and IAU 2000A nutation at each epoch as TT, the nutation shared
// between equal epochs of the list. Throws std::runtime_error when no
// nutation tables are registered.
std::vector<double> ecliptic_longitude_batch(IEvaluator& a, IEvaluator& o, const std::vector<double>& epochs);

// asin(z / |a - o|) in degrees, in the evaluators' frame.
std::vector<double> declination_batch(IEvaluator& a, IEvaluator& o, const std::vector<double>& epochs);

// Refuses a scan that would not end: throws std::invalid_argument with
// kEpochNotFinite for a non-finite start or end, then with step_error for a
// step that is zero, negative, not finite, or too small to move an epoch of
// the interval.
void check_scan(double start, double end, double step, const char* step_error);

// The searches, each returning its event epochs in increasing order.
// check_scan runs first, with the message "<name>: step must be a finite
// positive number of days that advances the scan". Evaluator (and nutation)
// failures propagate.
//
// Ingresses: the plain longitude of a - o crosses a multiple of 30 degrees.
// Stations: the rate of that longitude, in degrees per unit of the
// velocities' time, changes sign (the rate is taken as 0 where a - o lies
// within 1e-25 km^2 of the z axis in x^2 + y^2).
//
// The step must keep the offset's change between samples below half its
// range (15 degrees of longitude for ingresses, 180 for the others); larger
// steps can miss events.
std::vector<double> find_ingresses(IEvaluator& a, IEvaluator& o, double start, double end, double step);
std::vector<double> find_stations(IEvaluator& a, IEvaluator& o, double start, double end, double step);
std::vector<double> find_conjunctions(IEvaluator& a, IEvaluator& b, IEvaluator& o, double start, double end,
                                      double step);
// Where the longitude of a - o leads that of b - o by aspect_deg.
std::vector<double> find_aspects(IEvaluator& a, IEvaluator& b, IEvaluator& o, double aspect_deg, double start,
                                 double end, double step);
// Where the apparent ecliptic longitude of date of a - o (as in
// ecliptic_longitude_batch, nutation by nutation_2000a) equals
// reference_deg + aspect_deg.
std::vector<double> find_aspects_to_longitude(IEvaluator& a, IEvaluator& o, double reference_deg, double aspect_deg,
                                              double start, double end, double step);

// The station and ingress scans without the checks of check_scan (which the
// caller has made), for SearchPool.
std::vector<double> scan_stations(IEvaluator& a, IEvaluator& o, double start, double end, double step);
std::vector<double> scan_ingresses(IEvaluator& a, IEvaluator& o, double start, double end, double step);

}  // namespace kelda::native
