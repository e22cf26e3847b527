// Frames of date from the engine's own models, on numpy arrays of TT epochs:
// the IAU 2006 bias-precession matrix (mean equator and equinox of date), the
// IAU 2000A nutation and the matrix to the true equator and equinox, and the
// mean and true obliquities. Each function takes a float or a 1-d array of TT
// Julian days and fills freshly made numpy arrays with the lock released.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <initializer_list>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "extension/registration.hpp"
#include "native/evaluators/planetary.hpp"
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

// Apparent geocentric ecliptic positions of date of the planetary evaluator's
// bodies, the frame of date included: the routes are converted once, and each
// call computes the true frame at the epoch and runs the evaluator with the
// lock released. The speed comes from the apparent longitudes one step before
// and after, in frames of date there; with exact_frames false those frames
// reuse the epoch's nutation (their precession is exact), which saves two
// series evaluations and changes the speed by under 5e-5 degree per day
// (the rate of the nutation in longitude).
class ApparentOfDate {
public:
    ApparentOfDate(std::shared_ptr<kn::NativePlanetaryEvaluator> evaluator, const py::iterable& public_specs,
                   const py::dict& body_specs)
        : evaluator_(std::move(evaluator)) {
        if (!evaluator_) throw std::invalid_argument("ApparentOfDate requires a NativePlanetaryEvaluator");
        for (const py::handle spec : public_specs) routes_.public_specs.push_back(key(spec));
        for (const auto& [name, specs] : body_specs) {
            std::vector<kn::SpkSegmentKey> keys;
            for (const py::handle spec : py::reinterpret_borrow<py::iterable>(specs)) keys.push_back(key(spec));
            routes_.body_specs.emplace_back(py::cast<std::string>(name), std::move(keys));
        }
    }

    // (n, 5): longitude (deg, [0, 360)), latitude (deg), distance (km), speed (deg/day), retrograde (0 or 1).
    py::array_t<double> evaluate(const std::vector<std::string>& bodies, double jd_tt, double jd_tdb,
                                 double step_days, bool exact_frames) const {
        if (!std::isfinite(jd_tt) || !std::isfinite(jd_tdb)) {
            throw std::invalid_argument("native evaluator epoch must be finite");
        }
        if (!(step_days > 0.0) || !std::isfinite(step_days)) {
            throw std::invalid_argument("step_days must be finite and positive");
        }
        std::vector<kn::ApparentPosition> result;
        {
            py::gil_scoped_release release;
            const kn::NutationAngles nut = kn::nutation_2000a(jd_tt);
            const kn::PlanetaryFrame frame = planetary_frame(jd_tt, jd_tdb, nut);
            const double tm = jd_tt - step_days;
            const double tp = jd_tt + step_days;
            const kn::PlanetaryFrame minus =
                planetary_frame(tm, jd_tdb - step_days, exact_frames ? kn::nutation_2000a(tm) : nut);
            const kn::PlanetaryFrame plus =
                planetary_frame(tp, jd_tdb + step_days, exact_frames ? kn::nutation_2000a(tp) : nut);
            result = evaluator_->evaluate_with_speed(bodies, routes_, frame, step_days, minus, plus);
        }
        py::array_t<double> out({static_cast<py::ssize_t>(result.size()), py::ssize_t{5}});
        double* o = out.mutable_data();
        for (const kn::ApparentPosition& p : result) {
            *o++ = p.longitude_deg;
            *o++ = p.latitude_deg;
            *o++ = p.distance_km;
            *o++ = p.speed_deg_per_day;
            *o++ = p.retrograde ? 1.0 : 0.0;
        }
        return out;
    }

private:
    static kn::SpkSegmentKey key(py::handle spec) {
        const auto t = py::cast<py::tuple>(py::reinterpret_borrow<py::object>(spec));
        if (t.size() != 3) throw std::invalid_argument("segment spec must be (start_i, end_i, data_type)");
        return {py::cast<std::int32_t>(t[0]), py::cast<std::int32_t>(t[1]), py::cast<std::int32_t>(t[2])};
    }

    static kn::PlanetaryFrame planetary_frame(double jd_tt, double jd_tdb, const kn::NutationAngles& nut) {
        const kn::TrueFrameOfDate f = kn::true_frame_of_date(jd_tt, nut);
        return {jd_tdb, f.true_obliquity_rad * kDegPerRad, f.gcrs_to_true};
    }

    std::shared_ptr<kn::NativePlanetaryEvaluator> evaluator_;
    kn::PlanetaryRoutes routes_;
};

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
    py::class_<ApparentOfDate>(m, "ApparentOfDate",
                               "Apparent geocentric ecliptic positions of date of a NativePlanetaryEvaluator's\n"
                               "bodies, with the true frame of date computed natively.")
        .def(py::init<std::shared_ptr<kn::NativePlanetaryEvaluator>, const py::iterable&, const py::dict&>(),
             py::arg("evaluator"), py::arg("public_specs"), py::arg("body_specs"))
        .def("evaluate", &ApparentOfDate::evaluate, py::arg("bodies"), py::arg("jd_tt"), py::arg("jd_tdb"),
             py::arg("step_days") = 0.01, py::arg("exact_frames") = true,
             "An array (n, 5): longitude and latitude (degrees), distance (km), longitude speed\n"
             "(degrees per day) and retrograde (1.0 or 0.0) of each body, in the true ecliptic and\n"
             "equinox of date.");
    m.def("mean_obliquities", &mean_obliquities, py::arg("jd_tt"),
          "IAU 2006 mean obliquity of the ecliptic in degrees, of the shape of jd_tt (TT Julian days).");
}

}  // namespace kelda::extension
