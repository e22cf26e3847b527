// A segment spec on the Python surface: any sequence of three ints
// (start_i, end_i, data_type), the name of a segment in a kernel's catalog.
// Shared by the engine's bindings and the package's extension so that the
// same mistake fails the same way everywhere.
#pragma once

#include <cstdint>
#include <stdexcept>

#include <pybind11/pybind11.h>

#include "native/ephemeris/spk_kernel.hpp"

namespace kelda::bindings {

// The message of a spec that does not hold three items, where the caller's
// own wording is not fixed.
inline constexpr const char* kSegmentSpecError = "segment spec must be a 3-tuple of (start_i, end_i, data_type)";

// The segment key of item, taken as a tuple if it is one and otherwise
// converted to a tuple (a non-sequence raises the interpreter's TypeError).
// Other than three items is std::runtime_error(message); an item that is not
// an int that fits 32 bits fails as pybind11's cast does.
inline native::SpkSegmentKey segment_key(pybind11::handle item, const char* message = kSegmentSpecError) {
    const pybind11::tuple spec(pybind11::reinterpret_borrow<pybind11::object>(item));
    if (spec.size() != 3) throw std::runtime_error(message);
    return {spec[0].cast<std::int32_t>(), spec[1].cast<std::int32_t>(), spec[2].cast<std::int32_t>()};
}

}  // namespace kelda::bindings
