// Hermite interpolation of SPK type 13 states over a sliding window.
#pragma once

#include <cstddef>
#include <cstdint>

#include "native/geometry/state.hpp"

namespace kelda::native {

// The state at jd (Julian day TDB) interpolated from the window of `window`
// consecutive states around it: positions (km) by Hermite interpolation on
// the positions and velocities (km/s) of the window, velocities as the
// derivative, in km per day. epochs_jd holds n strictly increasing Julian
// days; states holds 6 rows of n values (x, y, z, vx, vy, vz), row after row.
// An even window starts window/2 states before the first epoch at or after
// jd; an odd window is centred on the epoch nearest jd (the later of two at
// equal distance); either is kept inside the table. Requires n >= 1, 1 <= window <= n and a finite jd,
// else std::invalid_argument "SPK type-13 interpolation requires a finite
// epoch and a window in [1, state_count]".
StateVector hermite_type13(const double* epochs_jd, const double* states, std::size_t n, std::int64_t window,
                           double jd);

}  // namespace kelda::native
