// Occultations, transits and other overlaps of two bodies' disks seen from an
// observer, from three evaluators giving positions (km) in one frame.
// Epochs are Julian days in the evaluators' time scale; angles are degrees.
#pragma once

#include <vector>

#include "native/ephemeris/evaluator.hpp"

namespace kelda::native {

struct OccultationEvent {
    double t_mid = 0.0;           // epoch of the separation minimum
    double separation_min = 0.0;  // separation of the centres at t_mid
    double t_start = 0.0;         // first contact; t_mid when not found
    double t_end = 0.0;           // last contact; t_mid when not found
    bool is_total = false;        // at t_mid one disk lies wholly inside the other
};

// The refined local extrema of the separation of target1 (radius r1_km) and
// target2 (radius r2_km) seen from observer, sampled every dt over [a, b], at
// which the two disks overlap, with the contacts found within min(dt, 0.1) day
// on each side, in increasing time order. Throws std::invalid_argument for
// non-finite bounds ("native evaluator epoch must be finite") and for a step
// that is not finite and positive or does not advance the scan.
std::vector<OccultationEvent> find_occultations(IEvaluator& target1, double r1_km, IEvaluator& target2, double r2_km,
                                                IEvaluator& observer, double a, double b, double dt);

}  // namespace kelda::native
