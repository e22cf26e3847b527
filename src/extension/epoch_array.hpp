// Epoch arguments: any array-like of Julian days, read as a C-contiguous
// float64 array (the caller's own buffer when it already is one).
//
// pybind11's own array caster turns every failed conversion into "incompatible
// function arguments" (TypeError), also when numpy ran out of memory copying a
// large or broadcast array; here a MemoryError stays a MemoryError, and only
// input that cannot be read as floats is a TypeError.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

namespace kelda::extension {

class EpochArray : public pybind11::array_t<double, pybind11::array::c_style | pybind11::array::forcecast> {
public:
    using array_t::array_t;
};

}  // namespace kelda::extension

namespace pybind11::detail {

template <>
struct type_caster<kelda::extension::EpochArray> {
    using Array = array_t<double, array::c_style | array::forcecast>;
    PYBIND11_TYPE_CASTER(kelda::extension::EpochArray, handle_type_name<Array>::name);

    bool load(handle src, bool convert) {
        if (!convert && !Array::check_(src)) return false;
        try {
            value = kelda::extension::EpochArray(reinterpret_borrow<object>(src));
        } catch (error_already_set& e) {
            if (e.matches(PyExc_MemoryError)) throw;
            return false;
        }
        return true;
    }

    static handle cast(const kelda::extension::EpochArray& src, return_value_policy, handle) {
        return src.inc_ref();
    }
};

}  // namespace pybind11::detail
