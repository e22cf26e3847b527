"""Ephemeris over several kernels: minor bodies from Horizons-style kernels beside a planetary one."""

import pickle

import numpy as np
import pytest

import _kelda_native as kn
import kelda_native as kel
from support.kernels import difference_array_words, spk_array, write_spk

J2000 = 2451545.0
DAY = 86400.0
GM_SUN = 1.32712440041e11  # km^3/s^2
AU = 149597870.7
START = 2458849.5  # 2020-01-01
STEP = 8 * DAY


def orbit_lines(n, radius_au=13.7, inclination_deg=7.0, phase=0.3, offset_km=0.0):
    """Difference lines of a circular heliocentric orbit (a Chiron-like centaur): each line holds
    the state at its final epoch and the acceleration there (order 1), so positions are its
    second-order expansion, a few km from the circle within a line of 8 days."""
    r = radius_au * AU
    omega = np.sqrt(GM_SUN / r**3)
    inc = np.radians(inclination_deg)
    lines = np.zeros((n, 4 * 3 + 11))
    for k in range(n):
        tl = (START - J2000) * DAY + (k + 1) * STEP
        u = phase + omega * tl
        pos = r * np.array([np.cos(u), np.sin(u) * np.cos(inc), np.sin(u) * np.sin(inc)])
        vel = r * omega * np.array([-np.sin(u), np.cos(u) * np.cos(inc), np.cos(u) * np.sin(inc)])
        acc = -GM_SUN * pos / r**3
        pos = pos + offset_km
        lines[k, 0] = tl
        lines[k, 1:4] = [STEP / 4, STEP / 2, 3 * STEP / 4]
        lines[k, 4:10] = [pos[0], vel[0], pos[1], vel[1], pos[2], vel[2]]
        lines[k, 10:19] = np.concatenate([[acc[c], 0.0, 0.0] for c in range(3)])  # DT(1..3, x), y, z
        lines[k, 19] = 2.0  # KQMAX1
        lines[k, 20:23] = 1.0  # KQ
    return lines


def minor_array(lines, target=2002060, first=None):
    start = (START - J2000) * DAY if first is None else first
    return spk_array(target, 10, 1, 21, start, lines[-1, 0], difference_array_words(lines, 21), b"CHIRON")


def copied_segments(path):
    """Every segment of a little-endian kernel, as arrays for the writer."""
    raw = open(path, "rb").read()
    out = []
    for summary in kn.read_daf_catalog(str(path))["summaries"]:
        start_s, end_s, target, center, frame, data_type, start_i, end_i = summary["descriptor"]
        words = np.frombuffer(raw, "<f8", count=end_i - start_i + 1, offset=(start_i - 1) * 8)
        out.append(spk_array(target, center, frame, data_type, start_s, end_s, words.copy(), summary["name"]))
    return out


@pytest.fixture(scope="module")
def kernels(de421_path, tmp_path_factory):
    folder = tmp_path_factory.mktemp("minor")
    lines = orbit_lines(140)  # three years from 2020
    minor = write_spk(folder / "chiron.bsp", [minor_array(lines)], big_endian=True)
    combined = write_spk(folder / "combined.bsp", copied_segments(de421_path) + [minor_array(lines)])
    return str(de421_path), str(minor), str(combined), lines


def test_two_kernels_give_the_places_of_one(kernels):
    planets, minor, combined, _ = kernels
    two, one = kel.Ephemeris([planets, minor]), kel.Ephemeris(combined)
    tt = START + 10.0 + np.arange(0.0, 1000.0, 3.7)
    for body in ("chiron", "mars", "moon"):
        a = kel.apparent_evaluator(two, body, with_velocity=False)
        b = kel.apparent_evaluator(one, body, with_velocity=False)
        states_two = np.array([a.evaluate(t)[:3] for t in tt])
        states_one = np.array([b.evaluate(t)[:3] for t in tt])
        assert np.max(np.abs(states_two - states_one)) <= 1e-9 * np.max(np.abs(states_one)), body
    # Searches and the phase geometry take the new body like any other.
    span = (START + 10.0, START + 1000.0)
    found_two = kel.stations(two, "chiron", *span, scale="tt")
    found_one = kel.stations(one, "chiron", *span, scale="tt")
    assert len(found_two) >= 4 and found_two == found_one
    assert kel.ingresses(two, "chiron", *span, scale="tt") == kel.ingresses(one, "chiron", *span, scale="tt")
    heliocentric = two.states("chiron", START + 100.0, center="sun", scale="tt")[0, :3]
    assert np.linalg.norm(heliocentric) == pytest.approx(13.7 * AU, rel=1e-6)


def test_apparent_table_takes_minor_bodies(kernels):
    planets, minor, combined, _ = kernels
    two, one = kel.Ephemeris([planets, minor]), kel.Ephemeris(combined)
    tt = START + np.array([[15.0, 400.25], [700.5, 900.0]])
    table = two.apparent(["Sun", "chiron", "Mars", "mars barycenter"], tt, scale="tt")
    assert table.shape == (2, 2, 4) and list(table[0, 0]["name"]) == ["Sun", "Chiron", "Mars", "mars barycenter"]
    assert np.array_equal(table, one.apparent(["Sun", "chiron", "Mars", "mars barycenter"], tt, scale="tt"))
    # The planets' rows are the planetary table's; a planet through the general path agrees with it.
    assert np.array_equal(table[..., [0, 2]], two.apparent(["Sun", "Mars"], tt, scale="tt")[..., [0, 1]])
    mars, general = table[..., 2], table[..., 3]
    assert np.max(np.abs(mars["lon_deg"] - general["lon_deg"])) < 1e-9
    assert np.max(np.abs(mars["lat_deg"] - general["lat_deg"])) < 1e-9
    assert np.max(np.abs(mars["lon_speed_deg_per_day"] - general["lon_speed_deg_per_day"])) < 1e-7
    # Chiron's row is its apparent evaluator's longitude; one epoch gives one row per body.
    chiron = kel.apparent_evaluator(two, "chiron").evaluate(float(tt[0, 0]))
    assert table[0, 0, 1]["lon_deg"] == pytest.approx(np.degrees(np.arctan2(chiron[1], chiron[0])) % 360, abs=1e-12)
    single = two.apparent(["Chiron"], float(tt[0, 0]), scale="tt")
    assert single.shape == (1,) and single[0]["lon_deg"] == table[0, 0, 1]["lon_deg"]
    for bad in ("Earth", "ceres", "ssb"):
        with pytest.raises(ValueError, match=f"not '{bad}'"):
            two.apparent([bad], float(tt[0, 0]), scale="tt")


def test_minor_body_names_resolve_to_the_code_the_kernel_uses(kernels, tmp_path):
    planets, minor, _, lines = kernels
    eph = kel.Ephemeris([planets, minor])
    assert eph.resolve("Chiron") == 2002060 == kel.naif_id("chiron")
    assert eph.bodies[2002060] == "chiron"
    newer = write_spk(tmp_path / "new-numbering.bsp", [minor_array(lines, target=20002060)])
    eph_new = kel.Ephemeris([planets, newer])
    assert eph_new.resolve("chiron") == 20002060
    t = START + 50.0
    assert np.array_equal(eph_new.states("chiron", t, scale="tt"), eph.states("chiron", t, scale="tt"))
    with pytest.raises(ValueError, match="have no segment for 'ceres'"):
        eph.resolve("ceres")


def test_later_kernels_take_priority_where_they_overlap(kernels, tmp_path):
    planets, minor, _, lines = kernels
    shifted = orbit_lines(140, offset_km=1000.0)[40:60]  # 160 days inside the first kernel's span
    patch = write_spk(tmp_path / "patch.bsp", [minor_array(shifted, first=shifted[0, 0] - STEP)])
    inside, outside = shifted[10, 0] / DAY + J2000 - 1.0, lines[100, 0] / DAY + J2000 - 1.0
    base = kel.Ephemeris([planets, minor])
    patched = kel.Ephemeris([planets, minor, patch])
    under = kel.Ephemeris([planets, patch, minor])
    for t, moved in ((inside, True), (outside, False)):
        a = base.states("chiron", t, center="sun")[0, :3]
        b = patched.states("chiron", t, center="sun")[0, :3]
        c = under.states("chiron", t, center="sun")[0, :3]
        assert np.allclose(b - a, 1000.0 if moved else 0.0, atol=1e-6)
        assert np.array_equal(c, a)


def test_add_kernel_and_pickling(kernels):
    planets, minor, _, _ = kernels
    eph = kel.Ephemeris(planets)
    with pytest.raises(ValueError):
        eph.resolve("chiron")
    eph.add_kernel(minor)
    assert eph.paths == [planets, minor] and eph.path == planets
    t = START + 77.0
    again = pickle.loads(pickle.dumps(eph))
    assert again.paths == eph.paths
    assert np.array_equal(again.states("chiron", t), eph.states("chiron", t))
    assert "chiron.bsp" in repr(eph)
    eph.close()


def test_a_minor_body_without_its_centre_cannot_be_placed(kernels):
    _, minor, _, _ = kernels
    eph = kel.Ephemeris(minor)
    assert eph.resolve("chiron") == 2002060
    with pytest.raises(ValueError, match="no chain of segments from NAIF 10"):
        eph.states("chiron", START + 20.0)
    with pytest.raises(ValueError, match="at least one SPK kernel"):
        kel.Ephemeris([])
