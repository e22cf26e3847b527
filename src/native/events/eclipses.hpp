// Solar and lunar eclipses from a Sun and a Moon evaluator that give
// positions (km) relative to the same centre, normally the Earth's centre.
//
// The geometry is that of the raw position vectors: angular separations of
// directions and apparent angular radii asin(R/d), with the Earth's shadow
// cones of the Explanatory Supplement to the Astronomical Almanac (3rd ed.,
// 11.2.3), the Earth's parallax enlarged by one per cent after Danjon.
// Epochs are Julian days in the evaluators' time scale; angles are degrees.
#pragma once

#include <string>
#include <vector>

#include "native/ephemeris/evaluator.hpp"
#include "native/geometry/vec3.hpp"

namespace kelda::native {

struct Event {
    std::string type;         // "Solar Eclipse" or "Lunar Eclipse"
    double t_mid = 0.0;       // epoch of minimum separation
    double t_start = 0.0;     // first contact; t_mid when not found
    double t_end = 0.0;       // last contact; t_mid when not found
    double value = 0.0;       // minimum separation: Sun-Moon, or Moon-antisolar point
    std::string description;  // always empty
};

// The epochs in [jd_start_tt, jd_end_tt] near which an eclipse is possible:
// the refined local extrema of the separation of the Moon from the Sun (from
// the antisolar point when lunar) found with a scan of step step_days, kept
// when that separation is at most max_separation_deg and at least step_days
// after the previous one kept. Throws std::invalid_argument for an absent
// evaluator, non-finite bounds, a separation outside (0, 10] degrees and a
// step outside (0, 5] days (or one too small to advance the scan), in that order.
std::vector<double> find_eclipse_syzygy_candidates(const EvaluatorPtr& sun, const EvaluatorPtr& moon,
                                                   double jd_start_tt, double jd_end_tt, bool lunar,
                                                   double max_separation_deg, double step_days);

// New moons in [jd_start, jd_end] (found by a root scan of the Sun-Moon
// longitude offset with step dt_days) at which the Sun's and the Moon's disks
// overlap as seen from the centre, with the instant of minimum separation and
// the outer contacts within 0.1 day of it. The step must let the offset move
// less than half a turn (for the real Moon, less than about 11 days; a sign
// change across more than that is taken for the wrap of the offset, half a
// month from the syzygy, and passed over). Throws std::invalid_argument for an
// absent evaluator, non-finite bounds ("native evaluator epoch must be
// finite") and a step that is not finite and positive or does not advance the
// scan, in that order.
std::vector<Event> find_solar_eclipses(const EvaluatorPtr& sun, const EvaluatorPtr& moon, double jd_start,
                                       double jd_end, double r_sun_km, double r_moon_km, double dt_days);

// Full moons in [jd_start, jd_end] at which the Moon's disk reaches the
// Earth's penumbra, with the instant of minimum separation from the antisolar
// point and the outer (penumbral) contacts within 0.2 day of it. Checks as
// find_solar_eclipses.
std::vector<Event> find_lunar_eclipses(const EvaluatorPtr& sun, const EvaluatorPtr& moon, double jd_start,
                                       double jd_end, double r_sun_km, double r_moon_km, double r_earth_km,
                                       double dt_days);

// The Earth's shadow at the Moon's distance, seen from the Earth's centre:
// the angular radii (degrees) of the penumbra and the umbra, the Earth's
// parallax enlarged by one per cent after Danjon, and the Moon's angular
// radius. sun_km and moon_km are geocentric positions (km). The lunar search
// reaches contact where the Moon's centre is penumbra_deg + moon_deg from the
// antisolar point; the package classifies and measures eclipses with the
// same radii.
struct EarthShadow {
    double penumbra_deg;
    double umbra_deg;
    double moon_deg;
};
EarthShadow earth_shadow(const Vec3& sun_km, const Vec3& moon_km, double r_sun_km, double r_moon_km,
                         double r_earth_km);

}  // namespace kelda::native
