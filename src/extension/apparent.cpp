// ApparentEvaluator: any target seen from any observer, as apparent
// coordinates in the true ecliptic and equinox of date. It is an IEvaluator
// of the engine, so the engine's searches run on it with the lock released.
#include <string>
#include <utility>
#include <vector>

#include <pybind11/stl.h>

#include "extension/registration.hpp"
#include "native/ephemeris/apparent_of_date.hpp"

namespace kelda::extension {

namespace kn = kelda::native;

void register_apparent_evaluator(py::module_& m) {
    py::class_<kn::ApparentOfDateEvaluator, kn::IEvaluator, std::shared_ptr<kn::ApparentOfDateEvaluator>>(
        m, "ApparentEvaluator",
        "Apparent position of a body seen from an observer, in the true ecliptic and equinox of date.\n\n"
        "``target`` and ``observer`` give barycentric states (km, km/day, ICRF axes) at epochs of one\n"
        "time scale (TT or TDB); ``deflectors`` is a sequence of (barycentric evaluator, 2GM/c^2 in km)\n"
        "pairs whose gravity bends the light (the Sun, Jupiter, Saturn). The state at epoch t is the\n"
        "light-time-corrected, deflected and aberrated vector from the observer to the target, rotated\n"
        "into the true ecliptic and equinox of t (IAU 2006/2000A), in km, so atan2(y, x) is the apparent\n"
        "ecliptic longitude of date. The velocity (km/day) is the derivative of that apparent vector\n"
        "when ``with_velocity`` is true, and zero otherwise (a third of the cost).\n\n"
        "``axes=\"gcrs\"`` keeps the inputs' ICRF axes instead of rotating into the ecliptic of date: angles\n"
        "between bodies and distances are the same, and the costly nutation series is skipped.\n\n"
        "In the ecliptic of date the IAU 2000A nutation tables must be registered\n"
        "(kelda_native.ensure_ready()).")
        .def(py::init([](kn::EvaluatorPtr target, kn::EvaluatorPtr observer,
                         const std::vector<std::pair<kn::EvaluatorPtr, double>>& deflectors, bool with_velocity,
                         const std::string& axes) {
                 kn::ApparentAxes chosen;
                 if (axes == "ecliptic of date") {
                     chosen = kn::ApparentAxes::ecliptic_of_date;
                 } else if (axes == "gcrs") {
                     chosen = kn::ApparentAxes::gcrs;
                 } else {
                     throw py::value_error("axes must be \"ecliptic of date\" or \"gcrs\", not \"" + axes + "\"");
                 }
                 std::vector<kn::Deflector> list;
                 list.reserve(deflectors.size());
                 for (const auto& [body, coefficient] : deflectors) list.push_back({body, coefficient});
                 return std::make_shared<kn::ApparentOfDateEvaluator>(std::move(target), std::move(observer),
                                                                      std::move(list), with_velocity, chosen);
             }),
             py::arg("target"), py::arg("observer"), py::arg("deflectors") = std::vector<int>{},
             py::arg("with_velocity") = true, py::kw_only(), py::arg("axes") = "ecliptic of date",
             "Build the apparent-position evaluator of target seen from observer.\n"
             "\n"
             "Args:\n"
             "    target: IEvaluator of the target's barycentric state (km, km/day, ICRF axes).\n"
             "    observer: IEvaluator of the observer's barycentric state, on the target's time scale.\n"
             "    deflectors: (IEvaluator of a barycentric state, 2GM/c^2 in km) pairs, for example\n"
             "        (sun, SUN_DEFLECTION_KM); none by default.\n"
             "    with_velocity: whether evaluate() gives the apparent velocity (km/day) or zero.\n"
             "    axes: \"ecliptic of date\" (the default) or \"gcrs\".\n"
             "\n"
             "Raises:\n"
             "    ValueError: target or observer is None, a deflector has no evaluator or a negative\n"
             "        or non-finite coefficient, or axes is neither name.")
        .def_property_readonly("with_velocity", &kn::ApparentOfDateEvaluator::with_velocity,
                               "Whether the state carries the apparent velocity.")
        .def_property_readonly(
            "axes",
            [](const kn::ApparentOfDateEvaluator& self) {
                return self.axes() == kn::ApparentAxes::gcrs ? "gcrs" : "ecliptic of date";
            },
            "The axes of the state: \"ecliptic of date\" or \"gcrs\".");
    m.attr("SUN_DEFLECTION_KM") = kn::kSunDeflectionKm;
    m.attr("JUPITER_DEFLECTION_KM") = kn::kJupiterDeflectionKm;
    m.attr("SATURN_DEFLECTION_KM") = kn::kSaturnDeflectionKm;
}

}  // namespace kelda::extension
