// Penumbral shadow geometry: the clearance scanner and its result, envelope
// candidates and the lawful azimuth interval.
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include <pybind11/stl.h>

#include "bindings/registration.hpp"
#include "bindings/sequences.hpp"
#include "native/events/penumbral.hpp"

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
    py::class_<kn::PenumbralClearanceScan>(m, "PenumbralClearanceScan",
                                           "Result of PenumbralClearanceScanner.scan (read-only; pickles and compares by value).")
        .def_readonly("sampled_maximum", &kn::PenumbralClearanceScan::sampled_maximum,
                      "Largest sampled clearance of the site inside the penumbral cone, km.")
        .def_property_readonly(
            "local_maximum_brackets",
            [](const kn::PenumbralClearanceScan& self) {
                py::list out;
                for (const auto& b : self.local_maximum_brackets) out.append(py::make_tuple(b[0], b[1], b[2]));
                return py::typing::List<py::typing::Tuple<float, float, float>>(std::move(out));
            },
            "(previous, middle, next) epochs around each sampled local maximum of the clearance.");

    py::class_<kn::PenumbralClearanceScanner>(m, "PenumbralClearanceScanner", R"(Clearance of ground sites inside a solar eclipse's penumbral cone over fixed epochs.

The clearance of a point is the cone's radius at the point's distance along
the axis minus the point's distance from the axis (km; positive inside).)")
        .def(py::init([](std::vector<double> epochs, const std::vector<ShortRow>& shadow_rows) {
                 std::vector<kn::ShadowCone> cones;
                 cones.reserve(shadow_rows.size());
                 for (const ShortRow& row : shadow_rows) cones.push_back(cone_from(row));
                 return kn::PenumbralClearanceScanner(std::move(epochs), std::move(cones));
             }),
             py::arg("epochs"), py::arg("shadow_rows"), R"(Build a scanner over a series of epochs.

Args:
    epochs: at least three strictly increasing finite epochs (Julian days).
    shadow_rows: one row per epoch, each an 8-float shadow row: axis point P (km, ITRF), unit axis
        direction D, radius k1 at P (km), radius slope k2 (km per km).

Raises:
    ValueError: the epochs or rows are invalid or differ in number.)")
        .def_property_readonly("size", &kn::PenumbralClearanceScanner::size, "Number of epochs.")
        .def(
            "scan",
            [](const kn::PenumbralClearanceScanner& self, const std::array<double, 3>& site_xyz_itrf_km,
               double witness_epoch, const ShortRow& witness_shadow_row) {
                const kn::Vec3 site{site_xyz_itrf_km[0], site_xyz_itrf_km[1], site_xyz_itrf_km[2]};
                const kn::ShadowCone witness = cone_from(witness_shadow_row);
                return without_gil([&] { return self.scan(site, witness_epoch, witness); });
            },
            py::arg("site_xyz_itrf_km"), py::arg("witness_epoch"), py::arg("witness_shadow_row"),
            R"(Clearance of one site over the scanner's epochs, with the interpreter lock released.

Args:
    site_xyz_itrf_km: the site, ITRF Cartesian km.
    witness_epoch: an extra epoch (Julian day) sampled with the others.
    witness_shadow_row: its an 8-float shadow row: axis point P (km, ITRF), unit axis
        direction D, radius k1 at P (km), radius slope k2 (km per km).

Returns:
    PenumbralClearanceScan.

Raises:
    ValueError: the site or witness is invalid.)");

    py::class_<kn::PenumbralEnvelopeCandidate>(m, "PenumbralEnvelopeCandidate",
                                               "A point of the penumbra's edge on the WGS-84 ellipsoid (read-only; pickles and compares by value).")
        .def_readonly("azimuth_rad", &kn::PenumbralEnvelopeCandidate::azimuth_rad,
                      "Azimuth of the cone generator about the axis, radians in [0, 2 pi).")
        .def_readonly("xyz_itrf_km", &kn::PenumbralEnvelopeCandidate::xyz_itrf_km, "The ground point, ITRF km.")
        .def_readonly("latitude_deg", &kn::PenumbralEnvelopeCandidate::latitude_deg, "Geodetic latitude, degrees.")
        .def_readonly("longitude_deg", &kn::PenumbralEnvelopeCandidate::longitude_deg,
                      "Longitude, degrees in [-180, 180).")
        .def_readonly("signed_half_chord_sq_km2", &kn::PenumbralEnvelopeCandidate::signed_half_chord_sq_km2,
                      "|G|^2 w of the generator, km^2: positive where it crosses the ellipsoid, 0 grazing, negative missing.");

    m.def(
        "penumbral_lawful_azimuth_interval",
        [](const FullRow& shadow_row) {
            const kn::ShadowRow row = row_from(shadow_row);
            const kn::LawfulAzimuthInterval arc =
                arithmetic_errors([&] { return kn::penumbral_lawful_azimuth_interval(row); });
            return to_list({arc.start_rad, arc.end_rad, arc.whole_circle ? 1.0 : 0.0});
        },
        py::arg("shadow_row"), R"(Azimuths of the cone generators that reach the Earth's ellipsoid.

Args:
    shadow_row: a 15-float full shadow row: the 8-float row (axis point P
        km ITRF, unit axis D, radius k1 km, slope k2), the Moon's coordinate
        c along D (km), and the unit basis vectors e1 and e2 orthogonal to D.

Returns:
    [start_rad, end_rad, whole]: the arc of azimuths (radians; the ends may
    lie outside [0, 2 pi)), whole = 1.0 when every generator reaches the
    ellipsoid, else 0.0.

Raises:
    ValueError: the row is invalid.
    ArithmeticError: the geometry has no solution.)");
    m.def(
        "penumbral_envelope_candidates",
        [](const FullRow& shadow_row, const ShortRow& before_shadow_row, const ShortRow& after_shadow_row) {
            const kn::ShadowRow row = row_from(shadow_row);
            const kn::ShadowCone before = cone_from(before_shadow_row);
            const kn::ShadowCone after = cone_from(after_shadow_row);
            return arithmetic_errors([&] { return kn::penumbral_envelope_candidates(row, before, after); });
        },
        py::arg("shadow_row"), py::arg("before_shadow_row"), py::arg("after_shadow_row"),
        R"(Points of the penumbra's edge on the ground where the clearances relative to the neighbouring epochs agree.

Args:
    shadow_row: the 15-float full row of the epoch (see penumbral_lawful_azimuth_interval).
    before_shadow_row: the 8-float row of the previous epoch.
    after_shadow_row: the 8-float row of the next epoch.

Returns:
    list of PenumbralEnvelopeCandidate, in increasing azimuth.

Raises:
    ValueError: a row is invalid.
    ArithmeticError: the geometry has no solution.)");
}

}  // namespace kelda::bindings
