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
#include <pybind11/typing.h>

#include "extension/registration.hpp"
#include "native/evaluators/planetary.hpp"
#include "native/runtime/interrupt.hpp"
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
// The typed tuple tells Python's type checkers what the pair holds.
py::typing::Tuple<py::array_t<double>, py::array_t<double>> true_frame(const Epochs& jd) {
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

// Nutation in longitude and obliquity (degrees) and their rates (degrees per day), as (n, 4).
py::array_t<double> nutation_with_rates(const Epochs& jd) {
    py::array_t<double> out(result_shape(jd, {4}));
    const double* t = jd.data();
    double* o = out.mutable_data();
    const auto n = static_cast<std::size_t>(jd.size());
    {
        py::gil_scoped_release release;
        for (std::size_t i = 0; i < n; ++i) {
            kn::NutationAngles rate{};
            const kn::NutationAngles nut = kn::nutation_2000a_with_rate(t[i], rate);
            o[4 * i] = nut.dpsi * kDegPerRad;
            o[4 * i + 1] = nut.deps * kDegPerRad;
            o[4 * i + 2] = rate.dpsi * kDegPerRad;
            o[4 * i + 3] = rate.deps * kDegPerRad;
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
// and after, in the frames of date there; their nutation is the epoch's plus
// its rate times the step: a few microarcseconds off over a hundredth of a
// day, by the same amount on both sides, so that the difference keeps none of
// it; and two evaluations of the series are spared.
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
                                 double step_days) const {
        check_step(step_days);
        py::array_t<double> out({static_cast<py::ssize_t>(bodies.size()), py::ssize_t{5}});
        double* o = out.mutable_data();
        {
            py::gil_scoped_release release;
            evaluate_into(bodies, jd_tt, jd_tdb, step_days, o);
        }
        return out;
    }

    // (epochs, bodies, 5) for 1-d arrays of TT and TDB Julian days of one length.
    py::array_t<double> evaluate_many(const std::vector<std::string>& bodies, const Epochs& jd_tt,
                                      const Epochs& jd_tdb, double step_days) const {
        check_step(step_days);
        if (jd_tt.ndim() != 1 || jd_tdb.ndim() != 1 || jd_tt.size() != jd_tdb.size()) {
            throw std::invalid_argument("jd_tt and jd_tdb must be one-dimensional arrays of one length");
        }
        const auto n = static_cast<std::size_t>(jd_tt.size());
        const std::size_t row = 5 * bodies.size();
        py::array_t<double> out({jd_tt.size(), static_cast<py::ssize_t>(bodies.size()), py::ssize_t{5}});
        double* o = out.mutable_data();
        const double* tt = jd_tt.data();
        const double* tdb = jd_tdb.data();
        {
            py::gil_scoped_release release;
            for (std::size_t i = 0; i < n; ++i) {
                kn::poll_interrupt();
                evaluate_into(bodies, tt[i], tdb[i], step_days, o + i * row);
            }
        }
        return out;
    }

private:
    static void check_step(double step_days) {
        if (!(step_days > 0.0) || !std::isfinite(step_days)) {
            throw std::invalid_argument("step_days must be finite and positive");
        }
    }

    // One epoch into out (5 values per body); runs without the interpreter lock.
    void evaluate_into(const std::vector<std::string>& bodies, double jd_tt, double jd_tdb, double step_days,
                       double* out) const {
        if (!std::isfinite(jd_tt) || !std::isfinite(jd_tdb)) {
            throw std::invalid_argument("native evaluator epoch must be finite");
        }
        kn::NutationAngles rate{};
        const kn::NutationAngles nut = kn::nutation_2000a_with_rate(jd_tt, rate);
        const kn::NutationAngles before{nut.dpsi - step_days * rate.dpsi, nut.deps - step_days * rate.deps};
        const kn::NutationAngles after{nut.dpsi + step_days * rate.dpsi, nut.deps + step_days * rate.deps};
        const std::vector<kn::ApparentPosition> result = evaluator_->evaluate_with_speed(
            bodies, routes_, planetary_frame(jd_tt, jd_tdb, nut), step_days,
            planetary_frame(jd_tt - step_days, jd_tdb - step_days, before),
            planetary_frame(jd_tt + step_days, jd_tdb + step_days, after));
        for (const kn::ApparentPosition& p : result) {
            *out++ = p.longitude_deg;
            *out++ = p.latitude_deg;
            *out++ = p.distance_km;
            *out++ = p.speed_deg_per_day;
            *out++ = p.retrograde ? 1.0 : 0.0;
        }
    }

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
             py::arg("step_days") = 0.01,
             "An array (n, 5): longitude and latitude (degrees), distance (km), longitude speed\n"
             "(degrees per day) and retrograde (1.0 or 0.0) of each body, in the true ecliptic and\n"
             "equinox of date.")
        .def("evaluate_many", &ApparentOfDate::evaluate_many, py::arg("bodies"), py::arg("jd_tt"),
             py::arg("jd_tdb"), py::arg("step_days") = 0.01,
             "evaluate() at each of the epochs of two 1-d arrays: an array (epochs, bodies, 5), the lock\n"
             "released throughout; Ctrl-C stops it between epochs.");
    m.def("nutation_with_rates", &nutation_with_rates, py::arg("jd_tt"),
          "IAU 2000A nutation in longitude and obliquity (degrees) and their rates (degrees per day):\n"
          "an array of shape jd_tt.shape + (4,) from TT Julian days.");
    m.def("mean_obliquities", &mean_obliquities, py::arg("jd_tt"),
          "IAU 2006 mean obliquity of the ecliptic in degrees, of the shape of jd_tt (TT Julian days).");
}

}  // namespace kelda::extension
