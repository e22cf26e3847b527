#include "native/events/occultations.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "native/constants/messages.hpp"
#include "native/geometry/coordinates.hpp"
#include "native/math/roots.hpp"

namespace kelda::native {

namespace {

// Tolerance (days) of the extremum scan and of the contact refinement.
constexpr double kOccultationTolerance = 1e-12;
// Longest contact window (days) on each side of a minimum.
constexpr double kMaxContactWindow = 0.1;

struct Sight {
    Vec3 first;   // target 1 from the observer
    Vec3 second;  // target 2 from the observer
};

// Positions only: the search never looks at a velocity.
Sight sight(IEvaluator& target1, IEvaluator& target2, IEvaluator& observer, double t) {
    const PositionVector p1 = target1.evaluate_position(t);
    const PositionVector p2 = target2.evaluate_position(t);
    const PositionVector o = observer.evaluate_position(t);
    return {{p1[0] - o[0], p1[1] - o[1], p1[2] - o[2]}, {p2[0] - o[0], p2[1] - o[1], p2[2] - o[2]}};
}

// Angular radius (degrees) of a body of radius_km at distance_km; a body at
// zero distance fills half the sky, a ratio that is not a number counts as 0.
double angular_radius(double radius_km, double distance_km) {
    double x = radius_km / distance_km;
    if (std::isnan(x)) x = 0.0;
    return std::asin(std::clamp(x, 0.0, 1.0)) * kRadToDeg;
}

}  // namespace

std::vector<OccultationEvent> find_occultations(IEvaluator& target1, double r1_km, IEvaluator& target2, double r2_km,
                                                IEvaluator& observer, double a, double b, double dt) {
    if (!std::isfinite(a) || !std::isfinite(b)) throw std::invalid_argument(kEpochNotFinite);
    constexpr const char* step_error = "find_occultations: dt must be a finite positive step that advances the scan";

    const auto separation = [&](double t) {
        const Sight s = sight(target1, target2, observer, t);
        return angular_separation(s.first, s.second);
    };
    const std::vector<double> extrema = find_extrema(separation, a, b, dt, kOccultationTolerance, step_error);

    std::vector<OccultationEvent> events;
    for (const double t : extrema) {
        poll_interrupt();
        const Sight s = sight(target1, target2, observer, t);
        const double sigma = angular_separation(s.first, s.second);
        const double s1 = angular_radius(r1_km, s.first.norm());
        const double s2 = angular_radius(r2_km, s.second.norm());
        if (!(s1 + s2 > sigma)) continue;

        const bool is_total = std::fabs(s1 - s2) > sigma;
        // Contacts against the radii at the minimum: over a contact window
        // the apparent radii change far less than the separation does.
        const auto contact = [&](double u) { return separation(u) - (s1 + s2); };
        const double w = std::min(dt, kMaxContactWindow);
        const ContactTimes contacts = contacts_around(contact, t, w, kOccultationTolerance);
        events.push_back(OccultationEvent{t, sigma, contacts.first, contacts.last, is_total});
    }
    return events;
}

}  // namespace kelda::native
