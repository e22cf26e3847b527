// The fixed messages that several routines raise for the same mistake, so
// that callers (and the tests that match them) see one wording.
#pragma once

namespace kelda::native {

// std::invalid_argument: an epoch (a Julian day) that is NaN or infinite.
inline constexpr const char* kEpochNotFinite = "native evaluator epoch must be finite";
// std::runtime_error: a nutation computation before the IAU 2000A series were
// registered.
inline constexpr const char* kNutationNotRegistered = "Native IERS 2000_R06 nutation tables are not registered";
// std::runtime_error: a kernel file that cannot be opened for reading.
inline constexpr const char* kDafOpenFailed = "unable to open DAF file";
// std::invalid_argument: a primary-direction method given as "".
inline constexpr const char* kPrimaryDirectionMethodEmpty = "Primary direction method code cannot be empty";

}  // namespace kelda::native
