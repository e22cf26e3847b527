// Frames of date from the engine's own models, on numpy arrays of TT epochs:
// the IAU 2006 bias-precession matrix (mean equator and equinox of date), the
// IAU 2000A nutation and the matrix to the true equator and equinox, and the
// mean and true obliquities. Each function takes a float or a 1-d array of TT
// Julian days and fills freshly made numpy arrays with the lock released.
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <vector>

#include <pybind11/numpy.h>

#include "extension/registration.hpp"
#include "native/time/nutation.hpp"
#include "native/time/precession.hpp"

namespace kelda::extension {

namespace kn = kelda::native;

namespace {

using Epochs = py::array_t<double, py::array::c_style | py::array::forcecast>;

constexpr double kDegPerRad = 57.29577951308232;
constexpr double kRadPerDeg = 0.017453292519943295;

void copy_matrix(const kn::Mat3& m, double* out) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[3 * r + c] = m.data[r][c];
}

// Shape of the result: the epochs' shape followed by trailing dimensions.
std::vector<py::ssize_t> result_shape(const Epochs& jd, std::initializer_list<py::ssize_t> trailing) {
    std::vector<py::ssize_t> shape(jd.shape(), jd.shape() + jd.ndim());
    shape.insert(shape.end(), trailing);
    return shape;
}

py::array_t<double> bias_precession(const Epochs& jd) {
    py::array_t<double> out(result_shape(jd, {3, 3}));
    const double* t = jd.data();
    double* o = out.mutable_data();
    const auto n = static_cast<std::size_t>(jd.size());
    {
        py::gil_scoped_release release;
        for (std::size_t i = 0; i < n; ++i) copy_matrix(kn::bias_precession_matrix(t[i]), o + 9 * i);
    }
    return out;
}

// Mean obliquity, nutation in longitude and obliquity, in degrees, as (n, 3).
py::array_t<double> nutation_and_obliquity(const Epochs& jd) {
    py::array_t<double> out(result_shape(jd, {3}));
    const double* t = jd.data();
    double* o = out.mutable_data();
    const auto n = static_cast<std::size_t>(jd.size());
    {
        py::gil_scoped_release release;
        for (std::size_t i = 0; i < n; ++i) {
            const kn::NutationAngles nut = kn::nutation_2000a(t[i]);
            o[3 * i] = kn::mean_obliquity_p03(t[i]);
            o[3 * i + 1] = nut.dpsi * kDegPerRad;
            o[3 * i + 2] = nut.deps * kDegPerRad;
        }
    }
    return out;
}

// The true frame: N * PB as (n, 3, 3) and the true obliquity in degrees as (n,).
py::tuple true_frame(const Epochs& jd) {
    py::array_t<double> matrices(result_shape(jd, {3, 3}));
    py::array_t<double> obliquity(result_shape(jd, {}));
    const double* t = jd.data();
    double* m = matrices.mutable_data();
    double* e = obliquity.mutable_data();
    const auto n = static_cast<std::size_t>(jd.size());
    {
        py::gil_scoped_release release;
        for (std::size_t i = 0; i < n; ++i) {
            const kn::TrueFrameOfDate frame = kn::true_frame_of_date(t[i], kn::nutation_2000a(t[i]));
            copy_matrix(frame.gcrs_to_true, m + 9 * i);
            e[i] = frame.true_obliquity_rad * kDegPerRad;
        }
    }
    return py::make_tuple(matrices, obliquity);
}

py::array_t<double> nutation_rotations(const Epochs& jd) {
    py::array_t<double> out(result_shape(jd, {3, 3}));
    const double* t = jd.data();
    double* o = out.mutable_data();
    const auto n = static_cast<std::size_t>(jd.size());
    {
        py::gil_scoped_release release;
        for (std::size_t i = 0; i < n; ++i) {
            const kn::NutationAngles nut = kn::nutation_2000a(t[i]);
            copy_matrix(kn::nutation_matrix(kn::mean_obliquity_p03(t[i]) * kRadPerDeg, nut.dpsi, nut.deps), o + 9 * i);
        }
    }
    return out;
}

py::array_t<double> mean_obliquities(const Epochs& jd) {
    py::array_t<double> out(result_shape(jd, {}));
    const double* t = jd.data();
    double* o = out.mutable_data();
    for (py::ssize_t i = 0; i < jd.size(); ++i) o[i] = kn::mean_obliquity_p03(t[i]);
    return out;
}

}  // namespace

void register_frames(py::module_& m) {
    m.def("bias_precession_matrices", &bias_precession, py::arg("jd_tt"),
          "GCRS to mean equator and equinox of date (IAU 2006; long-term model beyond 50 centuries):\n"
          "an array of shape jd_tt.shape + (3, 3) from TT Julian days.");
    m.def("nutation_and_obliquity", &nutation_and_obliquity, py::arg("jd_tt"),
          "IAU 2006 mean obliquity and IAU 2000A nutation in longitude and obliquity, degrees:\n"
          "an array of shape jd_tt.shape + (3,) from TT Julian days. Needs the nutation series registered.");
    m.def("true_frames", &true_frame, py::arg("jd_tt"),
          "GCRS to true equator and equinox of date and the true obliquity in degrees:\n"
          "(matrices of shape jd_tt.shape + (3, 3), obliquities of shape jd_tt.shape) from TT Julian days.");
    m.def("nutation_matrices", &nutation_rotations, py::arg("jd_tt"),
          "Mean to true equator and equinox of date, R1(-(eps+deps)) R3(-dpsi) R1(eps):\n"
          "an array of shape jd_tt.shape + (3, 3) from TT Julian days.");
    m.def("mean_obliquities", &mean_obliquities, py::arg("jd_tt"),
          "IAU 2006 mean obliquity of the ecliptic in degrees, of the shape of jd_tt (TT Julian days).");
}

}  // namespace kelda::extension
