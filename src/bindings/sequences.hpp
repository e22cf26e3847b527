// Readers of plain Python sequences into native values, with messages made of
// a caller's label and a fixed suffix, and small result builders. Call them
// with the interpreter lock held.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "native/geometry/vec3.hpp"

namespace kelda::bindings {

namespace py = pybind11;

struct Matrix {
    std::size_t rows = 0;
    std::size_t cols = 0;
    std::vector<double> values;  // row-major
};

struct Array3 {
    std::size_t outer = 0;
    std::size_t middle = 0;
    std::size_t inner = 0;
    std::vector<double> values;  // last index fastest
};

std::vector<double> read_vector(py::handle obj, const std::string& label);
Matrix read_matrix(py::handle obj, const std::string& label);
Array3 read_array3(py::handle obj, const std::string& label);

kelda::native::Vec3 vec3_from_sequence(py::handle obj);
kelda::native::Mat3 mat3_from_sequence(py::handle obj);

py::list to_list(const std::vector<double>& values);
py::list to_list_of_rows(const double* values, std::size_t rows, std::size_t cols);
py::tuple to_tuple(const kelda::native::Vec3& v);

// Run f with the interpreter lock released; f must not touch Python objects.
template <class F>
decltype(auto) without_gil(F&& f) {
    py::gil_scoped_release release;
    return f();
}

}  // namespace kelda::bindings
