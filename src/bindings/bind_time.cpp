// Calendar, leap seconds, sidereal time, nutation and the frame bias.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "bindings/notes.hpp"
#include "bindings/registration.hpp"
#include "bindings/sequences.hpp"
#include "native/time/calendar.hpp"
#include "native/time/leap_seconds.hpp"
#include "native/time/nutation.hpp"
#include "native/time/sidereal.hpp"

namespace kelda::bindings {

namespace kn = kelda::native;

namespace {

// A row is [sine coefficient, cosine coefficient, multiplier...].
kn::NutationTerm read_nutation_row(py::handle row) {
    const std::size_t n = py::len(row);
    if (n < 3) throw std::runtime_error("Nutation term rows must contain at least 3 entries");
    kn::NutationTerm term;
    term.sin_coefficient = py::cast<double>(row[py::int_(0)]);
    term.cos_coefficient = py::cast<double>(row[py::int_(1)]);
    if (n > 2 + kn::kNutationArgumentCount) {
        throw std::runtime_error("Nutation term rows exceed the supported 14 arguments");
    }
    term.argument_count = n - 2;
    for (std::size_t i = 0; i < term.argument_count; ++i) {
        term.multipliers[i] = py::cast<std::int32_t>(row[py::int_(i + 2)]);
    }
    return term;
}

std::vector<kn::NutationTerm> read_nutation_rows(py::handle rows) {
    std::vector<kn::NutationTerm> terms;
    terms.reserve(py::len(rows));
    for (py::handle row : rows) terms.push_back(read_nutation_row(row));
    return terms;
}

py::tuple nutation_degrees(const kn::NutationAngles& angles) {
    return py::make_tuple(angles.dpsi * 57.29577951308232, angles.deps * 57.29577951308232);
}

}  // namespace

void register_calendar(py::module_& m) {
    m.def("julian_day", &kn::julian_day, py::arg("year"), py::arg("month"), py::arg("day"), py::arg("hour") = 0.0);
    m.def(
        "calendar_from_jd",
        [](double jd) {
            const kn::CalendarDate date = kn::calendar_from_jd(jd);
            return py::make_tuple(date.year, date.month, date.day, date.hour);
        },
        py::arg("jd"));
}

void register_leap_seconds(py::module_& m) {
    m.def(
        "load_naif_lsk",
        [](const FilePath& path) {
            with_note([&] { kn::load_naif_lsk(path.value); }, [&] { return file_note(path); });
        },
        py::arg("path"));
    m.def("jd_utc_to_et_seconds_past_j2000", &kn::jd_utc_to_et_seconds_past_j2000, py::arg("jd_utc"));
}

void register_sidereal_time(py::module_& m) {
    m.def("earth_rotation_angle", &kn::earth_rotation_angle, py::arg("jd_ut"));
    m.def("greenwich_mean_sidereal_time", &kn::greenwich_mean_sidereal_time, py::arg("jd_ut"));
    m.def("apparent_sidereal_time", &kn::apparent_sidereal_time, py::arg("jd_ut"), py::arg("nutation_longitude"),
          py::arg("obliquity"));
}

void register_nutation(py::module_& m) {
    m.def(
        "set_nutation_2000a_tables",
        [](py::handle pl_terms, py::handle ls_terms, std::size_t pl_j0_count, std::size_t ls_j0_count) {
            std::vector<kn::NutationTerm> longitude = read_nutation_rows(pl_terms);
            std::vector<kn::NutationTerm> obliquity = read_nutation_rows(ls_terms);
            kn::set_nutation_2000a_tables(std::move(longitude), std::move(obliquity), pl_j0_count, ls_j0_count);
        },
        py::arg("pl_terms"), py::arg("ls_terms"), py::arg("pl_j0_count"), py::arg("ls_j0_count"));
    m.def(
        "nutation_2000a",
        [](double jd_tt) {
            // A hit in this thread's cache is cheaper than releasing the lock.
            kn::NutationAngles angles{};
            if (!kn::nutation_2000a_cached(jd_tt, angles)) {
                angles = without_gil([jd_tt] { return kn::nutation_2000a(jd_tt); });
            }
            return nutation_degrees(angles);
        },
        py::arg("jd_tt"));
}

void register_nutation_ready(py::module_& m) {
    m.def("nutation_2000r06_series_ready", &kn::nutation_2000r06_series_ready);
}

void register_nutation_epoch_cache(py::module_& m) {
    py::class_<kn::NutationEpochCache>(m, "NutationEpochCache")
        .def(py::init<>())
        .def_property_readonly("size", &kn::NutationEpochCache::size);
}

void register_frame_bias(py::module_& m) {
    m.def(
        "apply_frame_bias", [](py::handle xyz) { return to_tuple(kn::apply_frame_bias(vec3_from_sequence(xyz))); },
        py::arg("xyz"));
}

void register_mean_obliquity(py::module_& m) {
    m.def("mean_obliquity_p03", &kn::mean_obliquity_p03, "IAU 2006 Mean Obliquity (P03 model).", py::arg("jd_tt"));
}

}  // namespace kelda::bindings
