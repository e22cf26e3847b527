// Apparent places of catalogue stars in the true ecliptic and equinox of date,
// many stars and epochs in one call, each star through the engine's
// FixedStarEvaluator.
//
// A catalogue gives a star's place as seen from the solar-system barycentre at
// its epoch, so its light time is not a delay along the star's motion: the
// star is taken at t plus the light-time difference between the barycentre and
// the observer (u . r_observer / c, under ten minutes), then the vector from
// the observer is bent by the Sun and the giant planets, aberrated and rotated
// as the planets' apparent places are.
#include <cmath>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "extension/registration.hpp"
#include "native/constants/constants.hpp"
#include "native/ephemeris/apparent_of_date.hpp"
#include "native/ephemeris/composite_evaluators.hpp"
#include "native/ephemeris/observer_evaluators.hpp"
#include "native/geometry/coordinates.hpp"
#include "native/runtime/interrupt.hpp"

namespace kelda::extension {

namespace kn = kelda::native;

namespace {

using Column = py::array_t<double, py::array::c_style | py::array::forcecast>;
using Epochs = py::array_t<double, py::array::c_style | py::array::forcecast>;

constexpr double kDegPerRad = kn::kRadToDeg;

kn::Vec3 position_of(const kn::StateVector& s) { return {s[0], s[1], s[2]}; }

class StarSet {
public:
    StarSet(const Column& ra_deg, const Column& dec_deg, const Column& pmra_mas, const Column& pmdec_mas,
            const Column& parallax_mas, const Column& rv_km_s) {
        const py::ssize_t n = ra_deg.size();
        for (const Column* c : {&ra_deg, &dec_deg, &pmra_mas, &pmdec_mas, &parallax_mas, &rv_km_s}) {
            if (c->ndim() != 1 || c->size() != n) {
                throw std::invalid_argument("StarSet columns must be one-dimensional arrays of one length");
            }
        }
        stars_.reserve(static_cast<std::size_t>(n));
        for (py::ssize_t i = 0; i < n; ++i) {
            const double values[] = {ra_deg.at(i), dec_deg.at(i), pmra_mas.at(i), pmdec_mas.at(i),
                                     parallax_mas.at(i), rv_km_s.at(i)};
            for (double v : values) {
                if (!std::isfinite(v)) {
                    throw std::invalid_argument("StarSet values must be finite (star " + std::to_string(i) + ")");
                }
            }
            stars_.push_back(std::make_shared<kn::FixedStarEvaluator>(values[0], values[1], values[2], values[3],
                                                                       values[4], values[5]));
        }
    }

    std::size_t size() const { return stars_.size(); }

    // (..., stars, 2): apparent ecliptic longitude in [0, 360) and latitude, degrees.
    py::array_t<double> apparent_ecliptic(const kn::EvaluatorPtr& observer,
                                          const std::vector<std::pair<kn::EvaluatorPtr, double>>& deflectors,
                                          const Epochs& jd_tt) const {
        if (!observer) throw std::invalid_argument("apparent_ecliptic requires an observer evaluator");
        for (const auto& [body, coefficient] : deflectors) {
            if (!body || !std::isfinite(coefficient) || coefficient < 0.0) {
                throw std::invalid_argument("a deflector requires an evaluator and a finite non-negative coefficient");
            }
        }
        std::vector<py::ssize_t> shape(jd_tt.shape(), jd_tt.shape() + jd_tt.ndim());
        shape.push_back(static_cast<py::ssize_t>(stars_.size()));
        shape.push_back(2);
        py::array_t<double> out(shape);
        const double* t = jd_tt.data();
        double* o = out.mutable_data();
        const auto epochs = static_cast<std::size_t>(jd_tt.size());
        {
            py::gil_scoped_release release;
            std::vector<kn::Vec3> q(deflectors.size());
            std::vector<double> coefficients;
            for (const auto& d : deflectors) coefficients.push_back(d.second);
            for (std::size_t e = 0; e < epochs; ++e) {
                kn::poll_interrupt();
                const double tt = t[e];
                if (!std::isfinite(tt)) throw std::invalid_argument("native evaluator epoch must be finite");
                const kn::StateVector obs = observer->evaluate(tt);
                const kn::Vec3 r{obs[0], obs[1], obs[2]};
                const kn::Vec3 v{obs[3], obs[4], obs[5]};
                for (std::size_t k = 0; k < deflectors.size(); ++k) {
                    q[k] = position_of(deflectors[k].first->evaluate(tt)) - r;
                }
                const kn::Mat3 to_ecliptic = kn::ecliptic_of_date_matrix(tt);
                const double tdb = kn::TtToTdbEvaluator::convert(tt);
                double* row = o + e * stars_.size() * 2;
                for (std::size_t s = 0; s < stars_.size(); ++s) {
                    const kn::Vec3 at_epoch = position_of(stars_[s]->evaluate(tdb));
                    const double lead_days = kn::dot(at_epoch / at_epoch.norm(), r) / kn::kLightKmPerDay;
                    const kn::Vec3 p = position_of(stars_[s]->evaluate(tdb + lead_days)) - r;
                    const kn::Vec3 x = to_ecliptic * kn::bend_and_aberrate(p, v, q, coefficients);
                    double lon = std::atan2(x.y, x.x) * kDegPerRad;
                    if (lon < 0.0) lon += 360.0;
                    if (lon >= 360.0) lon = 0.0;
                    row[2 * s] = lon;
                    row[2 * s + 1] = std::atan2(x.z, std::hypot(x.x, x.y)) * kDegPerRad;
                }
            }
        }
        return out;
    }

private:
    std::vector<std::shared_ptr<kn::FixedStarEvaluator>> stars_;
};

}  // namespace

void register_stars(py::module_& m) {
    py::class_<StarSet>(m, "StarSet",
                        "Catalogue stars as the engine's FixedStarEvaluators, for their apparent places in bulk.\n"
                        "\n"
                        "The columns are the FixedStarEvaluator's arguments, one entry per star, at epoch and\n"
                        "equinox J2000.0 (ICRS): right ascension and declination (degrees), proper motions in\n"
                        "right ascension (times cos dec) and declination (mas per Julian year), parallax (mas)\n"
                        "and radial velocity (km/s).")
        .def(py::init<const Column&, const Column&, const Column&, const Column&, const Column&, const Column&>(),
             py::arg("ra_deg"), py::arg("dec_deg"), py::arg("pmra_mas"), py::arg("pmdec_mas"),
             py::arg("parallax_mas"), py::arg("rv_km_s"),
             "Build the set from six one-dimensional arrays of one length, one entry per star.\n"
             "\n"
             "Args:\n"
             "    ra_deg: right ascension, ICRS, epoch J2000.0, degrees.\n"
             "    dec_deg: declination, ICRS, epoch J2000.0, degrees.\n"
             "    pmra_mas: proper motion in right ascension times cos(dec), mas per Julian year.\n"
             "    pmdec_mas: proper motion in declination, mas per Julian year.\n"
             "    parallax_mas: parallax, mas (0 or less: a star at a great distance).\n"
             "    rv_km_s: radial velocity, km/s (used only with a positive parallax).\n"
             "\n"
             "Raises:\n"
             "    ValueError: the arrays differ in length or shape, or a value is not finite.")
        .def("__len__", &StarSet::size, "The number of stars.")
        .def("apparent_ecliptic", &StarSet::apparent_ecliptic, py::arg("observer"), py::arg("deflectors"),
             py::arg("jd_tt"),
             "Apparent places of every star in the true ecliptic and equinox of date.\n"
             "\n"
             "Each star is taken at t plus the light-time difference between the barycentre and the\n"
             "observer, seen from the observer, bent by the deflectors, aberrated for the observer's\n"
             "velocity and rotated by the IAU 2006 precession and IAU 2000A nutation of date (the\n"
             "nutation series must be registered: kelda_native.ensure_ready()). The lock is released and\n"
             "Ctrl-C stops a long call between epochs.\n"
             "\n"
             "Args:\n"
             "    observer: IEvaluator of the observer's barycentric state (km, km/day, ICRF axes),\n"
             "        taking TT Julian days.\n"
             "    deflectors: (IEvaluator of a barycentric state taking TT, 2GM/c^2 in km) pairs.\n"
             "    jd_tt: epochs, Julian days TT: a float or an array of any shape.\n"
             "\n"
             "Returns:\n"
             "    A new array of shape jd_tt.shape + (len(self), 2): longitude in [0, 360) and latitude,\n"
             "    degrees.\n"
             "\n"
             "Raises:\n"
             "    ValueError: an epoch is not finite, or outside the evaluators' coverage.\n"
             "    RuntimeError: the nutation series is not registered.");
}

}  // namespace kelda::extension
