#include "native/visibility/heliacal.hpp"

#include <cmath>
#include <optional>
#include <stdexcept>

#include "native/geometry/coordinates.hpp"
#include "native/runtime/interrupt.hpp"
#include "native/time/calendar.hpp"
#include "native/time/precession.hpp"
#include "native/visibility/topocentric_altitude.hpp"

namespace kelda::native {

namespace {

void validate_common(double jd_start, double lat, double lon, double arcus_visionis_deg, int search_days) {
    if (!std::isfinite(jd_start)) throw std::invalid_argument("jd_start must be finite");
    if (!(std::isfinite(lat) && lat >= -90.0 && lat <= 90.0)) {
        throw std::invalid_argument("latitude must be finite and in [-90, 90]");
    }
    if (!(std::isfinite(lon) && lon >= -180.0 && lon <= 180.0)) {
        throw std::invalid_argument("longitude must be finite and in [-180, 180]");
    }
    if (!(std::isfinite(arcus_visionis_deg) && arcus_visionis_deg > 0.0)) {
        throw std::invalid_argument("arcus_visionis must be positive and finite");
    }
    if (search_days < 1) throw std::invalid_argument("search_days must be positive");
}

// One search: the site, the evaluators and the linear delta T.
class MorningScan {
public:
    MorningScan(IEvaluator& star, IEvaluator& sun, IEvaluator* earth, NutationEpochCache* cache, double jd_start,
                double lat, double lon, double arcus_visionis_deg, double delta_t, double delta_t_rate)
        : star_(star), sun_(sun), earth_(earth), cache_(cache), jd_start_(jd_start), lat_(lat), lon_(lon),
          av_(arcus_visionis_deg), delta_t_(delta_t), delta_t_rate_(delta_t_rate),
          first_midnight_(std::floor(0.5 + jd_start + lon / 360.0) - 0.5 - lon / 360.0) {}

    // A local morning: the elongation at noon and, when the star is west of
    // the Sun and the Sun crosses -arcus visionis that morning, the crossing
    // instant and the star's altitude then.
    struct Morning {
        double elongation;
        std::optional<double> crossing;
        double star_altitude = 0.0;
        bool visible() const { return crossing && star_altitude > kStarVisibilityAltitude; }
    };

    // Day i's morning (i = -1 is the day before jd_start's local day). The
    // crossing is looked for only when look_for_crossing(elongation).
    template <class Predicate>
    Morning morning(int day, Predicate look_for_crossing) const {
        const double midnight = first_midnight_ + day;
        const double noon = midnight + 0.5;
        const double dt = delta_t_ + delta_t_rate_ * (noon - jd_start_);
        Morning m{heliacal_signed_elongation(star_, sun_, noon, dt, earth_, cache_), std::nullopt};
        if (look_for_crossing(m.elongation)) {
            m.crossing = find_sun_at_alt(sun_, midnight, lat_, lon_, -av_, true, dt, earth_);
            if (m.crossing) {
                m.star_altitude =
                    target_topocentric_altitude(star_, false, nullptr, *m.crossing, lat_, lon_, 1013.25, 10.0, dt);
            }
        }
        return m;
    }

    HeliacalEvent event(const char* kind, const Morning& m, int day) const {
        return {kind, *m.crossing, true, av_, m.elongation, m.star_altitude, static_cast<std::int32_t>(day)};
    }

    double jd_start() const { return jd_start_; }

private:
    IEvaluator& star_;
    IEvaluator& sun_;
    IEvaluator* earth_;
    NutationEpochCache* cache_;
    double jd_start_, lat_, lon_, av_, delta_t_, delta_t_rate_;
    double first_midnight_;  // start of the local mean day containing jd_start
};

}  // namespace

double arcus_visionis(double mag, double limiting_mag, double extinction_k) {
    double base = 14.5;  // fainter than 4th magnitude, or NaN
    if (mag <= -4.0) base = 5.0;
    else if (mag <= -2.0) base = 6.5;
    else if (mag <= -1.0) base = 7.5;
    else if (mag <= 0.0) base = 9.0;
    else if (mag <= 1.0) base = 10.0;
    else if (mag <= 2.0) base = 11.0;
    else if (mag <= 3.0) base = 12.0;
    else if (mag <= 4.0) base = 13.0;
    const double av = base + 0.8 * (6.5 - limiting_mag) + 4.0 * (extinction_k - 0.25);
    return av > 3.0 ? av : 3.0;
}

double heliacal_signed_elongation(IEvaluator& star, IEvaluator& sun, double jd_ut, double delta_t,
                                  IEvaluator* earth, NutationEpochCache* cache) {
    const double jd_tt = jd_ut + delta_t / kSecondsPerDay;
    const StateVector s = star.evaluate(jd_tt);
    const StateVector o = sun.evaluate(jd_tt);
    Vec3 sun_position{o[0], o[1], o[2]};
    if (earth != nullptr && sun_position.norm() > 1e-10) {
        const StateVector e = earth->evaluate(jd_tt);
        sun_position = apply_aberration_velocity(sun_position, Vec3{e[3], e[4], e[5]});
    }
    const NutationAngles nut = cache != nullptr ? cache->lookup(jd_tt) : nutation_2000a(jd_tt);
    const TrueFrameOfDate frame = true_frame_of_date(jd_tt, nut);
    const double difference =
        ecliptic_longitude_of_date(frame, Vec3{s[0], s[1], s[2]}) - ecliptic_longitude_of_date(frame, sun_position);
    const double reduced = normalize_degrees(difference);
    return reduced > 180.0 ? reduced - 360.0 : reduced;
}

HeliacalEvent search_heliacal_rising(IEvaluator& star, IEvaluator& sun, double jd_start, double lat, double lon,
                                     double arcus_visionis_deg, int search_days, double delta_t, IEvaluator* earth,
                                     double delta_t_rate_seconds_per_day, NutationEpochCache* cache) {
    validate_common(jd_start, lat, lon, arcus_visionis_deg, search_days);
    const MorningScan scan(star, sun, earth, cache, jd_start, lat, lon, arcus_visionis_deg, delta_t,
                           delta_t_rate_seconds_per_day);
    const auto west_of_sun = [](double elongation) { return elongation < 0.0; };

    // A streak of visible mornings already under way is not a rising.
    bool streak = scan.morning(-1, west_of_sun).visible();
    for (int day = 0; day < search_days; ++day) {
        poll_interrupt();  // search_days may run to millions of days
        const MorningScan::Morning m = scan.morning(day, west_of_sun);
        if (!m.visible()) {
            streak = false;
        } else if (!streak) {
            if (*m.crossing >= scan.jd_start()) return scan.event("heliacal_rising", m, day);
            streak = true;
        }
    }
    return HeliacalEvent{"heliacal_rising"};
}

HeliacalEvent search_heliacal_setting(IEvaluator& star, IEvaluator& sun, double jd_start, double lat, double lon,
                                      double arcus_visionis_deg, int search_days, double delta_t, IEvaluator* earth,
                                      double setting_elongation_threshold, double setting_visibility_factor,
                                      double delta_t_rate_seconds_per_day, NutationEpochCache* cache) {
    validate_common(jd_start, lat, lon, arcus_visionis_deg, search_days);
    if (!(std::isfinite(setting_elongation_threshold) && setting_elongation_threshold > 0.0)) {
        throw std::invalid_argument("setting_elongation_threshold must be positive and finite");
    }
    if (!(std::isfinite(setting_visibility_factor) && setting_visibility_factor > 0.0 &&
          setting_visibility_factor <= 1.0)) {
        throw std::invalid_argument("setting_visibility_factor must be in (0, 1]");
    }
    const MorningScan scan(star, sun, earth, cache, jd_start, lat, lon, arcus_visionis_deg, delta_t,
                           delta_t_rate_seconds_per_day);
    const auto far_west_of_sun = [&](double elongation) {
        return elongation < 0.0 && std::fabs(elongation) >= setting_elongation_threshold;
    };

    HeliacalEvent latest{"heliacal_setting"};
    for (int day = 0; day < search_days; ++day) {
        poll_interrupt();
        const MorningScan::Morning m = scan.morning(day, far_west_of_sun);
        if (far_west_of_sun(m.elongation)) {
            if (m.visible() && *m.crossing >= scan.jd_start()) latest = scan.event("heliacal_setting", m, day);
        } else if (latest.is_found &&
                   std::fabs(m.elongation) < setting_elongation_threshold * setting_visibility_factor) {
            return latest;
        }
    }
    return latest;
}

}  // namespace kelda::native
