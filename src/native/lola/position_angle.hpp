// Position angles on the sky, degrees.
#pragma once

#include <cmath>

namespace kelda::native::lola {

// x reduced to [0, 360) by the exact remainder, so that x and x + 360·k give
// the same bits for every k; a tiny negative x would otherwise round to 360
// after adding a turn, and becomes 0. A non-finite x gives NaN.
inline double wrap_360(double x) {
    double a = std::fmod(x, 360.0);
    if (a < 0.0) a += 360.0;
    if (a >= 360.0) a -= 360.0;
    return a;
}

}  // namespace kelda::native::lola
