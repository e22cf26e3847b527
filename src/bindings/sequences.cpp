#include "bindings/sequences.hpp"

#include <stdexcept>

namespace kelda::bindings {

namespace {

py::object item(py::handle obj, std::size_t i) { return obj[py::int_(i)]; }

void append_numbers(py::handle seq, std::size_t n, std::vector<double>& out) {
    for (std::size_t i = 0; i < n; ++i) out.push_back(py::cast<double>(item(seq, i)));
}

[[noreturn]] void fail(const std::string& label, const char* suffix) { throw std::runtime_error(label + suffix); }

}  // namespace

std::vector<double> read_vector(py::handle obj, const std::string& label) {
    const std::size_t n = py::len(obj);
    std::vector<double> out;
    out.reserve(n);
    append_numbers(obj, n, out);
    if (out.empty()) fail(label, " cannot be empty");
    return out;
}

Matrix read_matrix(py::handle obj, const std::string& label) {
    Matrix m;
    m.rows = py::len(obj);
    if (m.rows == 0) fail(label, " cannot be empty");
    m.cols = py::len(item(obj, 0));
    if (m.cols == 0) fail(label, " rows cannot be empty");
    m.values.reserve(m.rows * m.cols);
    for (std::size_t i = 0; i < m.rows; ++i) {
        const py::object row = item(obj, i);
        if (py::len(row) != m.cols) fail(label, " rows must have consistent length");
        append_numbers(row, m.cols, m.values);
    }
    return m;
}

Array3 read_array3(py::handle obj, const std::string& label) {
    Array3 a;
    a.outer = py::len(obj);
    if (a.outer == 0) fail(label, " cannot be empty");
    const py::object first = item(obj, 0);
    a.middle = py::len(first);
    if (a.middle == 0) fail(label, " inner dimensions cannot be empty");
    a.inner = py::len(item(first, 0));
    if (a.inner == 0) fail(label, " innermost dimension cannot be empty");
    a.values.reserve(a.outer * a.middle * a.inner);
    for (std::size_t i = 0; i < a.outer; ++i) {
        const py::object mid = item(obj, i);
        if (py::len(mid) != a.middle) fail(label, " mid dimensions must have consistent length");
        for (std::size_t j = 0; j < a.middle; ++j) {
            const py::object row = item(mid, j);
            if (py::len(row) != a.inner) fail(label, " inner dimensions must have consistent length");
            append_numbers(row, a.inner, a.values);
        }
    }
    return a;
}

kelda::native::Vec3 vec3_from_sequence(py::handle obj) {
    if (py::len(obj) != 3) throw std::runtime_error("vec3 must have exactly 3 components");
    const double x = py::cast<double>(item(obj, 0));
    const double y = py::cast<double>(item(obj, 1));
    const double z = py::cast<double>(item(obj, 2));
    return {x, y, z};
}

kelda::native::Mat3 mat3_from_sequence(py::handle obj) {
    if (py::len(obj) != 3) throw std::runtime_error("mat3 must have exactly 3 rows");
    kelda::native::Mat3 m;
    for (std::size_t i = 0; i < 3; ++i) {
        const py::object row = item(obj, i);
        if (py::len(row) != 3) throw std::runtime_error("mat3 rows must have exactly 3 columns");
        for (std::size_t j = 0; j < 3; ++j) m.data[i][j] = py::cast<double>(item(row, j));
    }
    return m;
}

py::list to_list(const std::vector<double>& values) {
    py::list out(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) out[i] = py::float_(values[i]);
    return out;
}

py::list to_list_of_rows(const double* values, std::size_t rows, std::size_t cols) {
    py::list out(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        py::list row(cols);
        for (std::size_t c = 0; c < cols; ++c) row[c] = py::float_(values[r * cols + c]);
        out[r] = std::move(row);
    }
    return out;
}

py::tuple to_tuple(const kelda::native::Vec3& v) { return py::make_tuple(v.x, v.y, v.z); }

}  // namespace kelda::bindings
