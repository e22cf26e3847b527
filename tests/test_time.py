"""Calendar, leap seconds, nutation, frame bias and sidereal time."""

import math
import subprocess
import sys
import textwrap
import threading

import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

import _kelda_native as kn
import _kelda_native_probes as probes
from support.nutation_rows import iau2000a_rows, register_iau2000a

UAS_TO_RAD = 4.84813681109536e-12
UAS_TO_DEG = 1.0 / 3.6e9
J2000 = 2451545.0
YEAR_1800, YEAR_2200 = 2378496.5, 2524593.5
YEAR_1900, YEAR_2100 = 2415020.5, 2488069.5

# The public TAI - UTC history, 1972 to 2017.
LEAP_SECOND_STEPS = [
    (10, "1972-JAN-1"), (11, "1972-JUL-1"), (12, "1973-JAN-1"), (13, "1974-JAN-1"),
    (14, "1975-JAN-1"), (15, "1976-JAN-1"), (16, "1977-JAN-1"), (17, "1978-JAN-1"),
    (18, "1979-JAN-1"), (19, "1980-JAN-1"), (20, "1981-JUL-1"), (21, "1982-JUL-1"),
    (22, "1983-JUL-1"), (23, "1985-JUL-1"), (24, "1988-JAN-1"), (25, "1990-JAN-1"),
    (26, "1991-JAN-1"), (27, "1992-JUL-1"), (28, "1993-JUL-1"), (29, "1994-JUL-1"),
    (30, "1996-JAN-1"), (31, "1997-JUL-1"), (32, "1999-JAN-1"), (33, "2006-JAN-1"),
    (34, "2009-JAN-1"), (35, "2012-JUL-1"), (36, "2015-JUL-1"), (37, "2017-JAN-1"),
]


def naif_lsk_text(steps=LEAP_SECOND_STEPS):
    rows = "\n".join(f"                           {s},   @{d}" for s, d in steps[1:])
    return textwrap.dedent(f"""\
        KPL/LSK

        Leap-second history in the NAIF text-kernel syntax.

        \\begindata

        DELTET/DELTA_T_A       =   32.184
        DELTET/K               =    1.657D-3
        DELTET/EB              =    1.671D-2
        DELTET/M               = (  6.239996D0   1.99096871D-7 )

        DELTET/DELTA_AT        = ( {steps[0][0]},   @{steps[0][1]}
        """) + rows + " )\n\n\\begintext\n"


@pytest.fixture
def write_kernel(tmp_path):
    def write(text, name="kernel.tls"):
        path = tmp_path / name
        path.write_text(text)
        return str(path)
    return write


@pytest.fixture
def lsk(write_kernel):
    path = write_kernel(naif_lsk_text(), "naif.tls")
    kn.load_naif_lsk(path)
    return path


@pytest.fixture
def iau2000a():
    pytest.importorskip("skyfield")
    register_iau2000a(kn)


@pytest.fixture
def registry():
    """For tests that register their own tables: the IAU 2000A series is put back afterwards."""
    yield
    try:
        register_iau2000a(kn)
    except ImportError:
        pass


def epochs(start, stop, count):
    return [start + (stop - start) * i / (count - 1) for i in range(count)]


def wrapped(deg):
    return (deg + 180.0) % 360.0 - 180.0


# --- Independent comparisons -------------------------------------------------


def test_mean_obliquity_matches_erfa_obl06():
    erfa = pytest.importorskip("erfa")
    worst = max(abs(kn.mean_obliquity_p03(jd) - math.degrees(erfa.obl06(jd, 0.0)))
                for jd in epochs(YEAR_1800, YEAR_2200, 801))
    assert worst < 1e-12


@pytest.mark.parametrize("ours, theirs", [
    (kn.earth_rotation_angle, lambda erfa, jd: erfa.era00(jd, 0.0)),
    (kn.greenwich_mean_sidereal_time, lambda erfa, jd: erfa.gmst06(jd, 0.0, jd, 0.0)),
])
def test_rotation_angles_match_erfa(ours, theirs):
    erfa = pytest.importorskip("erfa")
    worst = max(abs(wrapped(ours(jd) - math.degrees(theirs(erfa, jd))))
                for jd in epochs(YEAR_1800, YEAR_2200, 1601))
    # The epoch is one double: D * 1.00273781191135448 rounds at about 1e-11
    # turn two centuries from J2000 (measured worst 5.6e-9 degree), where ERFA
    # splits off the whole days first.
    assert worst < 1e-8


def test_nutation_matches_erfa_nut00a(iau2000a):
    erfa = pytest.importorskip("erfa")
    worst_psi = worst_eps = 0.0
    for jd in epochs(YEAR_1900, YEAR_2100, 1201):
        dpsi, deps = kn.nutation_2000a(jd)
        ref_psi, ref_eps = erfa.nut00a(jd, 0.0)
        worst_psi = max(worst_psi, abs(math.radians(dpsi) - ref_psi))
        worst_eps = max(worst_eps, abs(math.radians(deps) - ref_eps))
    # ERFA evaluates the planetary terms with slightly different fundamental
    # arguments (measured worst 0.05 microarcsecond).
    assert worst_psi < 1.0 * UAS_TO_RAD
    assert worst_eps < 1.0 * UAS_TO_RAD


def test_equation_of_the_equinoxes_matches_erfa_ee00(iau2000a):
    erfa = pytest.importorskip("erfa")
    worst = 0.0
    for jd in epochs(YEAR_1800, YEAR_2200, 801):
        dpsi, _ = kn.nutation_2000a(jd)
        ee = wrapped(kn.apparent_sidereal_time(jd, dpsi, kn.mean_obliquity_p03(jd))
                     - kn.greenwich_mean_sidereal_time(jd))
        ref = erfa.ee00(jd, 0.0, erfa.obl06(jd, 0.0), erfa.nut00a(jd, 0.0)[0])
        worst = max(worst, abs(math.radians(ee) - ref))
    # Only the complementary terms above 0.5 microarcsecond are summed
    # (measured worst 5.4 microarcseconds).
    assert worst < 8.0 * UAS_TO_RAD


def test_apparent_sidereal_time_matches_erfa_gst06a():
    erfa = pytest.importorskip("erfa")
    worst = 0.0
    for jd in epochs(YEAR_1800, YEAR_2200, 801):
        # gst06a includes the IAU 2006 adjustments of the nutation, so the
        # yardstick's own nutation (nut06a) is passed in.
        dpsi = math.degrees(erfa.nut06a(jd, 0.0)[0])
        ast = kn.apparent_sidereal_time(jd, dpsi, kn.mean_obliquity_p03(jd))
        worst = max(worst, abs(wrapped(ast - math.degrees(erfa.gst06a(jd, 0.0, jd, 0.0)))))
    # The rounding of the rotation angle (see above) dominates: measured 6.0e-9 degree.
    assert worst < 1e-8


def test_ephemeris_time_at_j2000_is_the_cspice_value(lsk):
    assert kn.jd_utc_to_et_seconds_past_j2000(J2000) == pytest.approx(64.18392728473108, abs=1e-9)


def test_ephemeris_time_matches_spiceypy(lsk):
    spice = pytest.importorskip("spiceypy")
    spice.furnsh(lsk)
    try:
        worst = 0.0
        for year in range(1972, 2031, 3):
            for month, day, sixty_fourths in [(1, 1, 0), (6, 30, 63), (7, 1, 1), (11, 17, 37)]:
                # Multiples of 1/64 day are exact both as a Julian day and as a clock time.
                jd = kn.julian_day(year, month, day) + sixty_fourths / 64.0
                seconds = sixty_fourths * 1350
                utc = f"{year}-{month:02d}-{day:02d}T{seconds // 3600:02d}:{seconds // 60 % 60:02d}:{seconds % 60:02d}"
                worst = max(worst, abs(kn.jd_utc_to_et_seconds_past_j2000(jd) - spice.utc2et(utc)))
    finally:
        spice.kclear()
    assert worst < 1e-6  # seconds; the epoch's own resolution is 4e-5 s


def test_frame_bias_is_the_transposed_iers_bias_matrix():
    erfa = pytest.importorskip("erfa")
    # ERFA's bias matrix takes the ICRS to the mean J2000.0 frame; the
    # function goes the other way, so its columns are the rows of that matrix.
    columns = [kn.apply_frame_bias(axis) for axis in ([1, 0, 0], [0, 1, 0], [0, 0, 1])]

    def worst(rb):
        return max(abs(columns[c][r] - rb.T[r][c]) for r in range(3) for c in range(3))

    # The exact rotation R1(-eta0) R2(xi0) R3(dalpha0) from the published IERS 2003
    # offsets, built as ERFA's bp00 builds its bias matrix: first order leaves
    # only the second-order terms, measured 5.8e-15.
    mas = math.pi / 180.0 / 3.6e6
    eye = [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]
    assert worst(erfa.rx(6.8192 * mas, erfa.ry(-16.6170 * mas, erfa.rz(-14.6 * mas, eye)))) < 1e-14
    # ERFA's own bias matrices take xi0 unrounded (41.775 mas times sin eps0,
    # 16.61714 mas: bp00, measured 6.8e-13) or from the IAU 2006 angles
    # (bp06, measured 9.8e-13; bp00 and bp06 differ by as much).
    assert worst(erfa.bp00(J2000, 0.0)[0]) < 1e-12
    assert worst(erfa.bp06(J2000, 0.0)[0]) < 1e-12


# --- Errors ------------------------------------------------------------------


@pytest.mark.parametrize("jd", [math.nan, math.inf, -math.inf, 7.8e11 * (1 + 1e-15), -1e300])
def test_calendar_rejects_non_finite_or_huge_days(jd):
    with pytest.raises(ValueError, match=r"^calendar_from_jd jd must be finite and within \+/-7\.8e11 days$"):
        kn.calendar_from_jd(jd)


def test_fresh_process_has_no_kernel_and_no_tables():
    code = textwrap.dedent("""\
        import _kelda_native as kn
        print(kn.nutation_2000r06_series_ready())
        for call in (lambda: kn.nutation_2000a(2451545.0), lambda: kn.jd_utc_to_et_seconds_past_j2000(2451545.0)):
            try:
                call()
            except RuntimeError as e:
                print(e)
        """)
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True).stdout
    assert out.splitlines() == [
        "False",
        "Native IERS 2000_R06 nutation tables are not registered",
        "Native NAIF LSK is not loaded",
    ]


GOOD_ROW = "DELTET/DELTA_AT = ( 10, @1972-JAN-1 )"


@pytest.mark.parametrize("text, error, message", [
    ("DELTET/K = 1.0\n", RuntimeError, "NAIF LSK did not provide any DELTET/DELTA_AT entries: {path}"),
    ("DELTET/DELTA_AT = ( 10 @1972-JAN-1 )\n", RuntimeError, "Malformed DELTET/DELTA_AT row in LSK: 10 @1972-JAN-1"),
    ("DELTET/DELTA_AT = ( 10, 1972-JAN-1 )\n", RuntimeError, "Invalid NAIF date token in LSK: 1972-JAN-1"),
    ("DELTET/DELTA_AT = ( 10, @ )\n", RuntimeError, "Invalid NAIF date token in LSK: @"),
    ("DELTET/DELTA_AT = ( 10, @1972-JAN )\n", RuntimeError, "Unsupported NAIF date token format in LSK: @1972-JAN"),
    ("DELTET/DELTA_AT = ( 10, @1972-Jan-1 )\n", RuntimeError, "Unsupported NAIF month token in LSK: Jan"),
    ("DELTET/DELTA_AT = ( ten, @1972-JAN-1 )\n", ValueError, "stod"),
    ("DELTET/DELTA_AT = ( 10, @MCM-JAN-1 )\n", ValueError, "stoi"),
    ("DELTET/DELTA_AT = ( 10, @99999999999-JAN-1 )\n", IndexError, "stoi"),
    (GOOD_ROW + "\nDELTET/EB = 1.0D999\n", IndexError, "stod"),
    (GOOD_ROW + "\nDELTET/K = \n", ValueError, "stod"),
    # A vector continued on the next line: the second value is missing here.
    (GOOD_ROW + "\nDELTET/M = ( 6.239996D0\n 1.99096871D-7 )\n", ValueError, "stod"),
    (GOOD_ROW + "\nDELTET/M = ( )\n", ValueError, "stod"),
])
def test_lsk_parse_failures_keep_the_loaded_kernel(lsk, write_kernel, text, error, message):
    path = write_kernel(text)
    with pytest.raises(error) as info:
        kn.load_naif_lsk(path)
    assert str(info.value) == message.format(path=path)
    assert kn.jd_utc_to_et_seconds_past_j2000(J2000) == pytest.approx(64.18392728473108, abs=1e-9)


@pytest.mark.parametrize("text, message", [
    # Bytes that are not UTF-8 in every place a message quotes: escaped, the error type kept.
    (b"DELTET/DELTA_AT = ( 10, \xab@1972-JAN-1 )\n", "Invalid NAIF date token in LSK: \\xab@1972-JAN-1"),
    (b"DELTET/DELTA_AT = ( 10 \xff\xfe@1972-JAN-1 )\n", "Malformed DELTET/DELTA_AT row in LSK: 10 \\xff\\xfe@1972-JAN-1"),
    (b"DELTET/DELTA_AT = ( 10, @1972-JAN-1-\xc3 )\n", "Unsupported NAIF date token format in LSK: @1972-JAN-1-\\xc3"),
    (b"DELTET/DELTA_AT = ( 10, @1972-J\xc3\xa9N-1 )\n", "Unsupported NAIF month token in LSK: J\u00e9N"),
    (b"DELTET/DELTA_AT = ( 10, @1972-J\xe9N-1 )\n", "Unsupported NAIF month token in LSK: J\\xe9N"),
    # A surrogate encoded in three bytes and an overlong slash are not UTF-8 either.
    (b"DELTET/DELTA_AT = ( 10, @1972-\xed\xa0\x80-1 )\n", "Unsupported NAIF month token in LSK: \\xed\\xa0\\x80"),
    (b"DELTET/DELTA_AT = ( 10, @1972-\xc0\xafJAN-1 )\n", "Unsupported NAIF month token in LSK: \\xc0\\xafJAN"),
])
def test_lsk_messages_escape_bytes_that_are_not_utf8(lsk, tmp_path, text, message):
    path = tmp_path / "bytes.tls"
    path.write_bytes(text)
    with pytest.raises(RuntimeError) as info:
        kn.load_naif_lsk(str(path))
    assert str(info.value) == message
    assert kn.jd_utc_to_et_seconds_past_j2000(J2000) == pytest.approx(64.18392728473108, abs=1e-9)


MONTHS = {m.encode() for m in ("JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC")}


@settings(max_examples=300, deadline=None, suppress_health_check=[HealthCheck.function_scoped_fixture])
@given(month=st.binary(min_size=1, max_size=12).filter(
    lambda b: not set(b) & set(b"\x00\t\n\r -),") and b not in MONTHS))
def test_quoted_bytes_read_as_the_interpreter_escapes_them(tmp_path, month):
    # Python's own "backslashreplace" decoding is the yardstick for the escapes.
    path = tmp_path / "month.tls"
    path.write_bytes(b"DELTET/DELTA_AT = ( 10, @1972-" + month + b"-1 )\n")
    with pytest.raises(RuntimeError) as info:
        kn.load_naif_lsk(str(path))
    assert str(info.value) == "Unsupported NAIF month token in LSK: " + month.decode("utf-8", "backslashreplace")


def test_missing_kernel_file_keeps_the_loaded_kernel(lsk, tmp_path):
    missing = str(tmp_path / "absent.tls")
    with pytest.raises(RuntimeError, match=f"^Could not open NAIF LSK: {missing}(\n|$)"):
        kn.load_naif_lsk(missing)
    assert kn.jd_utc_to_et_seconds_past_j2000(J2000) == pytest.approx(64.18392728473108, abs=1e-9)


ROW = [1000000.0, 0.0, 0, 0, 0, 0, 1]


@pytest.mark.parametrize("pl, ls, pl_j0, ls_j0, error, message", [
    ([[1.0, 2.0]], [ROW], 1, 1, RuntimeError, "Nutation term rows must contain at least 3 entries"),
    ([ROW], [[1.0, 2.0, *range(15)]], 1, 1, RuntimeError, "Nutation term rows exceed the supported 14 arguments"),
    ([], [ROW], 0, 1, ValueError, "longitude nutation table is empty"),
    ([ROW], [], 1, 0, ValueError, "obliquity nutation table is empty"),
    ([ROW], [ROW], 2, 1, ValueError, "longitude j=0 count exceeds table size"),
    ([ROW], [ROW], 1, 2, ValueError, "obliquity j=0 count exceeds table size"),
    ([ROW], [[0.0, 1.0, 1.5]], 1, 1, RuntimeError, "Unable to cast"),
    ([ROW], [[0.0, "x", 1]], 1, 1, RuntimeError, "Unable to cast"),
    ([ROW], [[0.0, 1.0, 2**31]], 1, 1, RuntimeError, "Unable to cast"),
])
def test_nutation_registration_failures_change_nothing(registry, pl, ls, pl_j0, ls_j0, error, message):
    kn.set_nutation_2000a_tables([ROW], [[0.0, 1000000.0, 0, 0, 0, 0, 1]], 1, 1)
    before = kn.nutation_2000a(J2000)
    with pytest.raises(error, match=f"^{message}"):
        kn.set_nutation_2000a_tables(pl, ls, pl_j0, ls_j0)
    assert kn.nutation_2000a(J2000) == before
    assert kn.nutation_2000a(J2000 + 1.0) != before  # the registry still evaluates


@pytest.mark.parametrize("call", [
    lambda: kn.set_nutation_2000a_tables([ROW], [ROW], -1, 1),
    lambda: kn.julian_day(2000.0, 1, 1),
    lambda: kn.julian_day(2**31, 1, 1),
    lambda: kn.calendar_from_jd("2451545"),
])
def test_wrong_argument_types_raise_type_error(call):
    with pytest.raises(TypeError):
        call()


@pytest.mark.parametrize("xyz", [[1.0, 0.0], [1.0, 0.0, 0.0, 0.0]])
def test_frame_bias_needs_three_components(xyz):
    with pytest.raises(RuntimeError, match="^vec3 must have exactly 3 components$"):
        kn.apply_frame_bias(xyz)


# --- Calendar ----------------------------------------------------------------


@pytest.mark.parametrize("date, jd", [
    ((2000, 1, 1, 12.0), 2451545.0),
    ((2000, 1, 1), 2451544.5),
    ((1970, 1, 1), 2440587.5),
    ((1582, 10, 15), 2299160.5),
    ((1582, 10, 4), 2299149.5),  # proleptic Gregorian, no change-over
    ((-4712, 1, 1, 12.0), 38.0),
    ((1900, 2, 29), 2415079.5),  # rolls over to March 1
])
def test_julian_day(date, jd):
    assert kn.julian_day(*date) == jd


@pytest.mark.parametrize("jd, date", [
    (0.0, (-4713, 11, 24, 12.0)),
    (2451545.0, (2000, 1, 1, 12.0)),
    (2299159.5, (1582, 10, 14, 0.0)),
    (1721423.5, (0, 12, 30, 0.0)),
    (2460000.25, (2023, 2, 24, 18.0)),
    (2415079.5, (1900, 3, 1, 0.0)),
])
def test_calendar_from_jd(jd, date):
    assert kn.calendar_from_jd(jd) == date


def test_calendar_round_trip():
    for year in (-4000, -1, 0, 1, 1582, 1900, 2000, 2024, 9999):
        for month in range(1, 13):
            for day in (1, 15, 28):
                for hour in (0.0, 6.0, 12.0, 18.0):
                    assert kn.calendar_from_jd(kn.julian_day(year, month, day, hour)) == (year, month, day, hour)
    assert kn.calendar_from_jd(kn.julian_day(2024, 2, 29, 6.5)) == (2024, 2, 29, pytest.approx(6.5, abs=1e-8))


def meeus_julian_day(year, month, day):
    """The same steps in Python's unbounded integers, for arguments where 32-bit arithmetic overflows."""
    if month <= 2:
        year, month = year - 1, month + 12
    a = math.floor(year / 100.0)
    b = int(2 - a + math.floor(a * 0.25))
    return ((b + ((math.floor(365.25 * (year + 4716)) + math.floor(30.6001 * (month + 1))) + day)) - 1524.5)


@pytest.mark.parametrize("year, month, day", [
    (2**31 - 1, 1, 1), (-2**31, 1, 1), (2000, 2**31 - 1, 1), (2000, 1, -2**31), (-2**31, -2**31, -2**31),
])
def test_julian_day_extreme_arguments_do_not_overflow(year, month, day):
    assert kn.julian_day(year, month, day) == meeus_julian_day(year, month, day)


@pytest.mark.parametrize("jd", [7.8e11, -7.8e11])
def test_calendar_at_the_accepted_limit(jd):
    year, month, day, hour = kn.calendar_from_jd(jd)
    assert -2**31 <= year < 2**31 and 1 <= month <= 12 and 1 <= day <= 31 and hour == 12.0
    assert abs(kn.julian_day(year, month, day, hour) - jd) < 1.0


# --- Leap seconds ------------------------------------------------------------


def test_kernel_table_over_several_lines_then_keys_again(write_kernel):
    text = naif_lsk_text(LEAP_SECOND_STEPS[:3]) + "\\begindata\nDELTET/DELTA_T_A = 0.0\n"
    kn.load_naif_lsk(write_kernel(text))
    jd = kn.julian_day(1973, 6, 1)
    assert kn.jd_utc_to_et_seconds_past_j2000(jd) == pytest.approx(reference_et(jd, 12.0, delta_t_a=0.0), abs=1e-9)


def reference_et(jd_utc, delta_at, delta_t_a=32.184, k=0.001657, eb=0.01671, m0=6.239996, m1=1.99096871e-7):
    x = (jd_utc - J2000) * 86400.0
    c = delta_t_a + delta_at
    m = (delta_at + (delta_t_a + x)) * m1 + m0
    for _ in range(5):
        m = ((k * math.sin(m + eb * math.sin(m)) + c) + x) * m1 + m0
    return (k * math.sin(m + eb * math.sin(m)) + c) + x


def test_kernel_with_a_one_line_table_uses_the_default_constants(write_kernel):
    kn.load_naif_lsk(write_kernel("DELTET/DELTA_AT = ( 32, @1999-JAN-1 )\nDELTET/K = 1.0D0\n"))
    assert kn.jd_utc_to_et_seconds_past_j2000(J2000) == pytest.approx(reference_et(J2000, 32.0, k=1.0), abs=1e-9)
    kn.load_naif_lsk(write_kernel("DELTET/DELTA_AT = ( 32, @1999-JAN-1 )\n", "table_only.tls"))
    assert kn.jd_utc_to_et_seconds_past_j2000(J2000) == pytest.approx(reference_et(J2000, 32.0), abs=1e-9)


def test_fortran_exponents(write_kernel):
    kn.load_naif_lsk(write_kernel("DELTET/K = 3.314d-3\nDELTET/DELTA_AT = ( 32, @1999-JAN-1 )\n"))
    assert kn.jd_utc_to_et_seconds_past_j2000(J2000) == pytest.approx(reference_et(J2000, 32.0, k=0.003314), abs=1e-9)


def test_leap_second_steps_and_the_first_entry(lsk):
    with pytest.raises(RuntimeError, match="^Native NAIF LSK time admission does not support pre-1972 UTC epochs$"):
        kn.jd_utc_to_et_seconds_past_j2000(2441317.4)
    assert kn.jd_utc_to_et_seconds_past_j2000(2441317.5) == pytest.approx(reference_et(2441317.5, 10.0), abs=1e-9)
    step = kn.julian_day(2017, 1, 1)
    assert kn.jd_utc_to_et_seconds_past_j2000(step) == pytest.approx(reference_et(step, 37.0), abs=1e-9)
    before = step - 1.0 / 1024
    assert kn.jd_utc_to_et_seconds_past_j2000(before) == pytest.approx(reference_et(before, 36.0), abs=1e-9)


def test_extreme_year_in_a_kernel_loads(write_kernel):
    kn.load_naif_lsk(write_kernel("DELTET/DELTA_AT = ( 32, @2147483647-JAN-1 )\n"))
    step = kn.julian_day(2147483647, 1, 1)
    assert step == meeus_julian_day(2147483647, 1, 1)
    assert kn.jd_utc_to_et_seconds_past_j2000(step) == pytest.approx(reference_et(step, 32.0), rel=1e-15)


# --- Nutation ----------------------------------------------------------------


OMEGA0_RAD = math.radians(450160.398036 / 3600.0)


def test_single_term_tables(registry):
    kn.set_nutation_2000a_tables([ROW], [[0.0, 1000000.0, 0, 0, 0, 0, 1]], 1, 1)
    assert kn.nutation_2000r06_series_ready()
    dpsi, deps = kn.nutation_2000a(J2000)
    assert dpsi == pytest.approx(math.sin(OMEGA0_RAD) / 3600.0, rel=1e-14)
    assert deps == pytest.approx(math.cos(OMEGA0_RAD) / 3600.0, rel=1e-14)
    # With no constant terms every contribution is multiplied by T = 0; the
    # new registration also replaces the cached result of this thread.
    kn.set_nutation_2000a_tables([ROW], [[0.0, 1000000.0, 0, 0, 0, 0, 1]], 0, 0)
    assert kn.nutation_2000a(J2000) == (0.0, 0.0)


def test_nutation_equals_the_series_summed_term_by_term(iau2000a):
    """The fast evaluation against the rows summed in table order with the C library's sine and cosine."""
    worst_psi = worst_eps = 0.0
    for jd in epochs(J2000 - 730500.0, J2000 + 730500.0, 801):  # +-20 centuries
        dpsi, deps = kn.nutation_2000a(jd)
        ref_psi, ref_eps = probes.nutation_2000a_term_by_term(jd)
        worst_psi = max(worst_psi, abs(math.radians(dpsi) - ref_psi))
        worst_eps = max(worst_eps, abs(math.radians(deps) - ref_eps))
    assert worst_psi < 1e-6 * UAS_TO_RAD
    assert worst_eps < 1e-6 * UAS_TO_RAD


# Rows of every argument count, in mixed order; the same argument under two
# counts, in both series, and as constant and T rows of one table.
MIXED_LONGITUDE = [
    [1000.0, 20.0, 0, 0, 0, 0, 1],
    [3.0, -4.0, 0, 0, 0, 0, 0, 0, 0, 0, 2, -5, 0, 0, 0, 1],
    [-700.0, 5.0, 1],
    [11.0, 0.0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0],
    [250.0, 1.5, 0, 0, 2, -2, 2],
    [-9.0, 7.0, 0, 0, 0, 0, 0, 0, 8, -13],
    [40.0, -2.0, 1],
    [17.0, 33.0, 0, 0, 2, -2, 2],
]
MIXED_OBLIQUITY = [
    [2.0, 800.0, 0, 0, 0, 0, 1],
    [-1.0, 90.0, 0, 0, 0, 0, 0, 0, 8, -13],
    [0.5, -60.0, 2, 0, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3],
    [0.0, 12.0, 0, 0, 0, 0, 1],
]


@pytest.mark.parametrize("jd", [J2000, J2000 + 0.37, J2000 - 730500.0, J2000 + 730500.0, J2000 + 1e7,
                                math.inf, -math.inf, math.nan, 1e300])
def test_nutation_of_mixed_rows_equals_the_term_by_term_series(registry, jd):
    kn.set_nutation_2000a_tables(MIXED_LONGITUDE, MIXED_OBLIQUITY, 5, 2)
    ours = [math.radians(v) for v in kn.nutation_2000a(jd)]
    ref = probes.nutation_2000a_term_by_term(jd)
    for a, b in zip(ours, ref):
        if math.isnan(b):
            assert math.isnan(a)
        else:
            assert abs(a - b) <= 1e-9 * UAS_TO_RAD + 1e-15 * abs(b)


def test_mean_obliquity_at_j2000_and_its_docstring():
    assert kn.mean_obliquity_p03(J2000) == 84381.406 / 3600
    assert "IAU 2006 Mean Obliquity (P03 model)." in kn.mean_obliquity_p03.__doc__


def test_nutation_epoch_cache_starts_empty():
    assert kn.NutationEpochCache().size == 0


@pytest.mark.concurrency
def test_concurrent_evaluation_and_registration(registry):
    """Results are one registered set or the other, never a mixture; no stale results after a registration."""
    pytest.importorskip("skyfield")
    lon, obl, lon_j0, obl_j0 = iau2000a_rows()

    def scaled(factor):
        def rows(table):
            return [[r[0] * factor, r[1] * factor, *r[2:]] for r in table]
        return rows(lon), rows(obl), lon_j0, obl_j0

    sets = [scaled(1.0), scaled(2.0), scaled(3.0)]
    jds = epochs(YEAR_1900, YEAR_2100, 40)
    reference = []
    for tables in sets:
        kn.set_nutation_2000a_tables(*tables)
        reference.append({jd: kn.nutation_2000a(jd) for jd in jds})
    kn.set_nutation_2000a_tables(*sets[0])

    workers = 4
    churn_done = threading.Event()
    after_churn = threading.Barrier(workers + 1)
    final_registered = threading.Barrier(workers + 1)
    failures = []

    def worker(offset):
        try:
            rounds = 0
            while not churn_done.is_set() or rounds < 3:
                for jd in jds[offset:] + jds[:offset]:
                    for _ in range(2):  # the second call is a cache hit
                        got = kn.nutation_2000a(jd)
                        if got not in (reference[0][jd], reference[1][jd]):
                            failures.append(("mixed", jd, got))
                rounds += 1
            tail = jds[-8:]
            for jd in tail:
                kn.nutation_2000a(jd)  # fill this thread's cache
            after_churn.wait()
            final_registered.wait()
            for jd in tail:
                if kn.nutation_2000a(jd) != reference[2][jd]:
                    failures.append(("stale", jd))
        except Exception as exc:  # reported below, never left to hang the barriers
            failures.append(("error", repr(exc)))
            after_churn.abort()
            final_registered.abort()

    threads = [threading.Thread(target=worker, args=(i * 7,)) for i in range(workers)]
    for t in threads:
        t.start()
    for i in range(100):
        kn.set_nutation_2000a_tables(*sets[i % 2])
    churn_done.set()
    try:
        after_churn.wait(timeout=120)
        kn.set_nutation_2000a_tables(*sets[2])
        final_registered.wait(timeout=120)
    finally:
        for t in threads:
            t.join(timeout=120)
    assert failures == []


# --- Frame bias and sidereal time --------------------------------------------


def test_frame_bias_of_the_x_axis():
    assert kn.apply_frame_bias((1, 0, 0)) == (1.0, -7.078279744199226e-8, 8.056148938997159e-8)


def complementary_terms_deg(t):
    arcsec = 4.84813681109536e-6
    om = ((((0.007702 * t + 7.4722) * t - 6962890.5431) * t + 450160.398036) * arcsec) % (2 * math.pi)
    f = ((1739527262.8478 * t + 335779.526232) * arcsec) % (2 * math.pi)
    d = ((1602961601.209 * t + 1072260.703692) * arcsec) % (2 * math.pi)
    b, c = 2 * f, 2 * f - 2 * d
    ct = (0.00264096 * math.sin(om) + 6.352e-5 * math.sin(2 * om) + 1.175e-5 * math.sin(c + 3 * om)
          + 1.121e-5 * math.sin(om + c) - 4.55e-6 * math.sin(c + 2 * om) + 2.02e-6 * math.sin(b + 3 * om)
          + 1.98e-6 * math.sin(om + b) - 1.72e-6 * math.sin(3 * om) - 8.7e-7 * t * math.sin(om))
    return ct / 3600.0


def test_sidereal_time_at_j2000():
    assert kn.earth_rotation_angle(J2000) == 280.46061837504
    assert kn.greenwich_mean_sidereal_time(J2000) == pytest.approx(280.46061837504 + 0.014506 / 3600, abs=1e-12)


@pytest.mark.parametrize("jd", [J2000, 2378496.5, 2524593.5])
@pytest.mark.parametrize("dpsi, eps, shift", [(0.0, 23.44, 0.0), (0.0, 0.0, 0.0), (1.0, 0.0, 1.0)])
def test_apparent_sidereal_time_adds_the_equation_of_the_equinoxes(jd, dpsi, eps, shift):
    ast = kn.apparent_sidereal_time(jd, dpsi, eps)
    expected = kn.greenwich_mean_sidereal_time(jd) + shift + complementary_terms_deg((jd - J2000) / 36525)
    assert wrapped(ast - expected) == pytest.approx(0.0, abs=1e-11)
    assert 0.0 <= ast < 360.0


@pytest.mark.parametrize("jd", [-1e7, -123456.789, 0.0, 1e9])
def test_sidereal_times_stay_in_range_far_from_j2000(jd):
    for value in (kn.earth_rotation_angle(jd), kn.greenwich_mean_sidereal_time(jd),
                  kn.apparent_sidereal_time(jd, 0.001, 23.4)):
        assert 0.0 <= value < 360.0
