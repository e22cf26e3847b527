// A total order on doubles that puts NaN after every number, so that sorting
// data containing NaN keeps the strict weak ordering std::sort relies on.
// For numbers it is the ordinary "<".
#pragma once

#include <cmath>

namespace kelda::native::lola {

inline bool less_nan_last(double a, double b) { return std::isnan(b) ? !std::isnan(a) : a < b; }

}  // namespace kelda::native::lola
