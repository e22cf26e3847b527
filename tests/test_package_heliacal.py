"""kelda_native.heliacal_rising, checked against skyfield's sky at the instant it reports."""

from datetime import datetime, timezone

import pytest

UTC = timezone.utc


@pytest.fixture(scope="module")
def eph(de421_path):
    from kelda_native.ephemeris import Ephemeris

    with Ephemeris(de421_path) as ephemeris:
        yield ephemeris


def test_sirius_rises_heliacally_in_early_august_at_30_north(eph, skyfield_de421):
    from skyfield.api import Star, wgs84

    from kelda_native.heliacal import STARS, heliacal_rising

    kernel, ts = skyfield_de421
    sirius = STARS["sirius"]
    event = heliacal_rising(eph, sirius, datetime(2024, 6, 1, tzinfo=UTC), 30.0, 31.25)
    assert event is not None
    assert (event.utc.month, event.utc.day) == (8, 1)
    assert event.elongation_deg < 0  # west of the Sun, rising before it
    # At the instant reported, skyfield sees the Sun the arcus visionis below the
    # horizon and Sirius at the horizon, geometric altitudes both.
    t = ts.ut1_jd(event.jd_ut)
    site = kernel["earth"] + wgs84.latlon(30.0, 31.25)
    sun_alt = site.at(t).observe(kernel["sun"]).apparent().altaz()[0].degrees
    star = Star(ra_hours=sirius.ra_deg / 15, dec_degrees=sirius.dec_deg, ra_mas_per_year=sirius.pmra_mas_per_year,
                dec_mas_per_year=sirius.pmdec_mas_per_year, parallax_mas=sirius.parallax_mas,
                radial_km_per_s=sirius.radial_velocity_km_s)
    star_alt = site.at(t).observe(star).apparent().altaz()[0].degrees
    assert sun_alt == pytest.approx(-event.arcus_visionis_deg, abs=0.02)
    assert star_alt == pytest.approx(event.star_altitude_deg, abs=0.02)
    assert -0.5667 < event.star_altitude_deg < 1.0
    # The morning before, Sirius was still below the horizon at the same solar depth.
    before = heliacal_rising(eph, sirius, event.jd_ut - 30, 30.0, 31.25, scale="ut1", days=29)
    assert before is None or before.jd_ut >= event.jd_ut - 1e-6


def test_a_star_that_never_rises_has_no_heliacal_rising(eph):
    from kelda_native.heliacal import STARS, heliacal_rising

    southern = STARS["sirius"]._replace(name="southern", ra_deg=40.0, dec_deg=-80.0)
    assert heliacal_rising(eph, southern, datetime(2024, 1, 1, tzinfo=UTC), 40.0, 0.0, days=366) is None


@pytest.mark.parametrize("kwargs, error, message", [
    ({"days": 0}, ValueError, "days must be a positive integer"),
    ({"days": 2.5}, ValueError, "days must be a positive integer"),
    ({"lat": 95.0}, ValueError, "latitude must be finite and in \\[-90, 90\\]"),
    ({"lon": 200.0}, ValueError, "longitude must be finite and in \\[-180, 180\\]"),
    ({"arcus_visionis": -1.0}, ValueError, "arcus_visionis must be positive and finite"),
    ({"star": ("Sirius", 101.3, -16.7)}, TypeError, "star must be a kelda_native.Star"),
])
def test_bad_arguments_are_refused(eph, kwargs, error, message):
    from kelda_native.heliacal import STARS, heliacal_rising

    args = {"star": STARS["sirius"], "lat": 30.0, "lon": 31.25, **kwargs}
    with pytest.raises(error, match=message):
        heliacal_rising(eph, args.pop("star"), datetime(2024, 6, 1, tzinfo=UTC), args.pop("lat"), args.pop("lon"),
                        **args)
