// Penumbral shadow geometry: the clearance scanner and its result, envelope
// candidates and the lawful azimuth interval.
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include <pybind11/stl.h>

#include "bindings/registration.hpp"
#include "bindings/sequences.hpp"
#include "native/eclipses/penumbral.hpp"

namespace kelda::bindings {

namespace kn = kelda::native;

namespace {

using ShortRow = std::array<double, 8>;
using FullRow = std::array<double, 15>;

kn::ShadowCone cone_from(const double* v) {
    return {{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, v[6], v[7]};
}

kn::ShadowCone cone_from(const ShortRow& row) { return cone_from(row.data()); }

kn::ShadowRow row_from(const FullRow& row) {
    return {cone_from(row.data()), row[8], {row[9], row[10], row[11]}, {row[12], row[13], row[14]}};
}

// The azimuth searches report geometric breakdowns as ArithmeticError; bad
// rows still reach Python as ValueError. The lock is back when this raises.
template <class F>
auto arithmetic_errors(F&& f) {
    std::string message;
    try {
        return without_gil(f);
    } catch (const std::invalid_argument&) {
        throw;
    } catch (const std::runtime_error& e) {
        message = e.what();
    }
    PyErr_SetString(PyExc_ArithmeticError, message.c_str());
    throw py::error_already_set();
}

}  // namespace

void register_penumbral(py::module_& m) {
    py::class_<kn::PenumbralClearanceScan>(m, "PenumbralClearanceScan")
        .def_readonly("sampled_maximum", &kn::PenumbralClearanceScan::sampled_maximum)
        .def_property_readonly("local_maximum_brackets", [](const kn::PenumbralClearanceScan& self) {
            py::list out;
            for (const auto& b : self.local_maximum_brackets) out.append(py::make_tuple(b[0], b[1], b[2]));
            return out;
        });

    py::class_<kn::PenumbralClearanceScanner>(m, "PenumbralClearanceScanner")
        .def(py::init([](std::vector<double> epochs, const std::vector<ShortRow>& shadow_rows) {
                 std::vector<kn::ShadowCone> cones;
                 cones.reserve(shadow_rows.size());
                 for (const ShortRow& row : shadow_rows) cones.push_back(cone_from(row));
                 return kn::PenumbralClearanceScanner(std::move(epochs), std::move(cones));
             }),
             py::arg("epochs"), py::arg("shadow_rows"))
        .def_property_readonly("size", &kn::PenumbralClearanceScanner::size)
        .def(
            "scan",
            [](const kn::PenumbralClearanceScanner& self, const std::array<double, 3>& site_xyz_itrf_km,
               double witness_epoch, const ShortRow& witness_shadow_row) {
                const kn::Vec3 site{site_xyz_itrf_km[0], site_xyz_itrf_km[1], site_xyz_itrf_km[2]};
                const kn::ShadowCone witness = cone_from(witness_shadow_row);
                return without_gil([&] { return self.scan(site, witness_epoch, witness); });
            },
            py::arg("site_xyz_itrf_km"), py::arg("witness_epoch"), py::arg("witness_shadow_row"));

    py::class_<kn::PenumbralEnvelopeCandidate>(m, "PenumbralEnvelopeCandidate")
        .def_readonly("azimuth_rad", &kn::PenumbralEnvelopeCandidate::azimuth_rad)
        .def_readonly("xyz_itrf_km", &kn::PenumbralEnvelopeCandidate::xyz_itrf_km)
        .def_readonly("latitude_deg", &kn::PenumbralEnvelopeCandidate::latitude_deg)
        .def_readonly("longitude_deg", &kn::PenumbralEnvelopeCandidate::longitude_deg)
        .def_readonly("signed_half_chord_sq_km2", &kn::PenumbralEnvelopeCandidate::signed_half_chord_sq_km2);

    m.def(
        "penumbral_lawful_azimuth_interval",
        [](const FullRow& shadow_row) {
            const kn::ShadowRow row = row_from(shadow_row);
            const kn::LawfulAzimuthInterval arc =
                arithmetic_errors([&] { return kn::penumbral_lawful_azimuth_interval(row); });
            return to_list({arc.start_rad, arc.end_rad, arc.whole_circle ? 1.0 : 0.0});
        },
        py::arg("shadow_row"));
    m.def(
        "penumbral_envelope_candidates",
        [](const FullRow& shadow_row, const ShortRow& before_shadow_row, const ShortRow& after_shadow_row) {
            const kn::ShadowRow row = row_from(shadow_row);
            const kn::ShadowCone before = cone_from(before_shadow_row);
            const kn::ShadowCone after = cone_from(after_shadow_row);
            return arithmetic_errors([&] { return kn::penumbral_envelope_candidates(row, before, after); });
        },
        py::arg("shadow_row"), py::arg("before_shadow_row"), py::arg("after_shadow_row"));
}

}  // namespace kelda::bindings
