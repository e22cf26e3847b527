// The state and position vectors that readers, evaluators and searches pass.
#pragma once

#include <array>

namespace kelda::native {

// Position x, y, z then velocity x, y, z. Kilometres and kilometres per day,
// except SPK type 3 segments, whose velocities stay in kilometres per second.
using StateVector = std::array<double, 6>;

// Position x, y, z in kilometres: the first half of a StateVector.
using PositionVector = std::array<double, 3>;

}  // namespace kelda::native
