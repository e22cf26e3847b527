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
    m.def("julian_day", &kn::julian_day, py::arg("year"), py::arg("month"), py::arg("day"), py::arg("hour") = 0.0,
          R"doc(Julian day of a date and hour in the proleptic Gregorian calendar.

The time scale of the result is that of ``hour`` (UT, UTC, TT or TDB);
nothing is converted. Years are astronomical (year 0 is 1 BC). Days and
months out of range roll over arithmetically (1900-02-29 is 1900-03-01).

Args:
    year: astronomical year (int).
    month: month, 1 to 12 (int).
    day: day of the month (int); put fractions of a day into ``hour``.
    hour: hours since the start of the day (float, default 0.0).

Returns:
    float: the Julian day; 2451545.0 for 2000-01-01 12:00.)doc");
    m.def(
        "calendar_from_jd",
        [](double jd) {
            const kn::CalendarDate date = kn::calendar_from_jd(jd);
            return py::make_tuple(date.year, date.month, date.day, date.hour);
        },
        py::arg("jd"), R"doc(Proleptic Gregorian calendar date and hour of a Julian day.

The inverse of ``julian_day``; the hour is on the time scale of ``jd``.

Args:
    jd: Julian day (any time scale).

Returns:
    tuple[int, int, int, float]: (year, month 1–12, day, hour in [0, 24)),
    the year astronomical (0 is 1 BC).

Raises:
    ValueError: "calendar_from_jd jd must be finite and within +/-7.8e11
        days" for a NaN, infinite or enormous ``jd``.)doc");
}

void register_leap_seconds(py::module_& m) {
    m.def(
        "load_naif_lsk",
        [](const FilePath& path) {
            with_note([&] { kn::load_naif_lsk(path.value); }, [&] { return file_note(path); });
        },
        py::arg("path"),
          R"doc(Load a NAIF leap-second kernel (LSK) as the process-wide leap-second table.

Reads the DELTET/DELTA_T_A, K, EB, M and DELTA_AT assignments of a NAIF
text kernel (such as naif0012.tls, or the one shipped with the kelda_native
package) and replaces the state used by ``jd_utc_to_et_seconds_past_j2000``
for every thread. Keys the file does not assign keep the standard values.
A failed load leaves the previous kernel in use.

Args:
    path: path of the kernel file (str, bytes or os.PathLike).

Raises:
    RuntimeError: "Could not open NAIF LSK: <path>", "NAIF LSK did not
        provide any DELTET/DELTA_AT entries: <path>", or a message naming a
        malformed DELTA_AT row, date token or month.
    ValueError: "stod"/"stoi" for a number that does not parse.)doc");
    m.def("jd_utc_to_et_seconds_past_j2000", &kn::jd_utc_to_et_seconds_past_j2000, py::arg("jd_utc"),
          R"doc(Convert a UTC Julian day to ephemeris time, TDB seconds past J2000.

Uses the leap seconds of the kernel loaded with ``load_naif_lsk``
(TAI − UTC from its table, TT − TAI = DELTET/DELTA_T_A) and the kernel's
periodic TDB − TT model. Divide by 86400 and add 2451545.0 for a Julian day
TDB.

Args:
    jd_utc: Julian day, UTC (from 1972 January 1, the first table entry).

Returns:
    float: TDB seconds past J2000.0 (JD 2451545.0 TDB).

Raises:
    RuntimeError: "Native NAIF LSK is not loaded" before any
        ``load_naif_lsk``; "Native NAIF LSK time admission does not support
        pre-1972 UTC epochs" before the first table entry.)doc");
}

void register_sidereal_time(py::module_& m) {
    m.def("earth_rotation_angle", &kn::earth_rotation_angle, py::arg("jd_ut"),
          R"doc(Earth rotation angle (IAU 2000).

Args:
    jd_ut: Julian day, UT1.

Returns:
    float: the angle in degrees in [0, 360); 280.46061837504 at JD 2451545.0.)doc");
    m.def("greenwich_mean_sidereal_time", &kn::greenwich_mean_sidereal_time, py::arg("jd_ut"),
          R"doc(Greenwich mean sidereal time (IAU 2006).

The Earth rotation angle plus the IAU 2006 polynomial, with the centuries
of the polynomial counted from the same UT1 Julian day (no separate TT).

Args:
    jd_ut: Julian day, UT1.

Returns:
    float: GMST in degrees in [0, 360).)doc");
    m.def("apparent_sidereal_time", &kn::apparent_sidereal_time, py::arg("jd_ut"), py::arg("nutation_longitude"),
          py::arg("obliquity"), R"doc(Greenwich apparent sidereal time.

GMST plus the equation of the equinoxes Δψ·cos ε and its complementary terms.

Args:
    jd_ut: Julian day, UT1.
    nutation_longitude: nutation in longitude Δψ, degrees (the first value
        of ``nutation_2000a``).
    obliquity: true obliquity of the ecliptic ε, degrees
        (``mean_obliquity_p03`` plus the nutation in obliquity).

Returns:
    float: GAST in degrees in [0, 360).)doc");
}

void register_nutation(py::module_& m) {
    m.def(
        "set_nutation_2000a_tables",
        [](py::handle pl_terms, py::handle ls_terms, std::size_t pl_j0_count, std::size_t ls_j0_count) {
            std::vector<kn::NutationTerm> longitude = read_nutation_rows(pl_terms);
            std::vector<kn::NutationTerm> obliquity = read_nutation_rows(ls_terms);
            kn::set_nutation_2000a_tables(std::move(longitude), std::move(obliquity), pl_j0_count, ls_j0_count);
        },
        py::arg("pl_terms"), py::arg("ls_terms"), py::arg("pl_j0_count"), py::arg("ls_j0_count"),
        R"doc(Register the IAU 2000A nutation series for the whole process.

Every computation that needs nutation (``nutation_2000a``, apparent places,
houses, searches, visibility) fails until this is called. The
``kelda_native`` package ships the IERS tables in this row format. A new
registration replaces the old one atomically; a failed one changes nothing.

Args:
    pl_terms: the nutation-in-longitude terms, a sequence of rows
        [sin coefficient, cos coefficient, m1, m2, ...]: coefficients in
        microarcseconds, 1 to 14 integer multipliers of the fundamental
        arguments (l, l', F, D, Ω, the eight planets, general precession).
    ls_terms: the nutation-in-obliquity terms, rows in the same format.
    pl_j0_count: how many leading rows of ``pl_terms`` are constant terms
        (j = 0); the rest are multiplied by T, Julian centuries TT.
    ls_j0_count: the same for ``ls_terms``.

Raises:
    RuntimeError: "Nutation term rows must contain at least 3 entries" or
        "Nutation term rows exceed the supported 14 arguments".
    ValueError: "longitude nutation table is empty" (or "obliquity ..."),
        "... j=0 count exceeds table size", "... term has invalid argument
        count".
    TypeError: for a negative count.)doc");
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
        py::arg("jd_tt"), R"doc(IAU 2000A nutation in longitude and obliquity.

Sums the registered series (``set_nutation_2000a_tables``) with the IERS
2003 fundamental arguments. Releases the interpreter lock while it works.

Args:
    jd_tt: Julian day, TT.

Returns:
    tuple[float, float]: (Δψ, Δε), nutation in longitude and in obliquity,
    degrees.

Raises:
    RuntimeError: "Native IERS 2000_R06 nutation tables are not registered"
        before ``set_nutation_2000a_tables``.)doc");
}

void register_nutation_ready(py::module_& m) {
    m.def("nutation_2000r06_series_ready", &kn::nutation_2000r06_series_ready,
          R"doc(Whether nutation tables have been registered.

Returns:
    bool: True once ``set_nutation_2000a_tables`` has succeeded in this
    process.)doc");
}

void register_nutation_epoch_cache(py::module_& m) {
    py::class_<kn::NutationEpochCache>(m, "NutationEpochCache", R"doc(A cache of nutation angles by TT epoch.

Pass one to the heliacal searches (``search_heliacal_rising``,
``search_heliacal_setting``, ``heliacal_signed_elongation``) so repeated
epochs reuse their nutation. Entries are never evicted and keep the values
of the tables registered when each epoch was first computed; make a new
cache after registering new tables. Safe to share between threads.)doc")
        .def(py::init<>(), "An empty cache.")
        .def_property_readonly("size", &kn::NutationEpochCache::size,
                               "Number of cached epochs (int, read-only).");
}

void register_frame_bias(py::module_& m) {
    m.def(
        "apply_frame_bias", [](py::handle xyz) { return to_tuple(kn::apply_frame_bias(vec3_from_sequence(xyz))); },
        py::arg("xyz"), R"doc(Rotate a vector from the mean J2000.0 frame to the ICRS (first-order frame bias).

The first-order IERS 2003 frame-bias rotation, the transpose of the bias
matrix B that takes the ICRS to the mean equator and equinox of J2000.0.
With η₀ = 3.3060414542221477e-8, ξ₀ = 8.056148938997159e-8 and
dα₀ = 7.078279744199226e-8 radians (6.8192, 16.617 and 14.6
milliarcseconds, the magnitudes of the pole offsets and of the equinox
offset): x' = x + dα₀·y − ξ₀·z, y' = y − dα₀·x − η₀·z,
z' = ξ₀·x + η₀·y + z. The result is not renormalised; it differs from the
exact rotation by under 3e-15 of the vector's length.

Args:
    xyz: the vector in the mean J2000.0 frame, 3 numbers (any unit).

Returns:
    tuple[float, float, float]: the vector in the ICRS, same unit.

Raises:
    RuntimeError: "vec3 must have exactly 3 components" for a wrong length.)doc");
}

void register_mean_obliquity(py::module_& m) {
    m.def("mean_obliquity_p03", &kn::mean_obliquity_p03, R"doc(IAU 2006 Mean Obliquity (P03 model).

Args:
    jd_tt: Julian day, TT.

Returns:
    float: mean obliquity of the ecliptic of date, degrees;
    23.439279444444445 at JD 2451545.0.)doc",
          py::arg("jd_tt"));
}

}  // namespace kelda::bindings
