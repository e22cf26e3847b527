// The light time from a moving target to a fixed observer, by fixed-point
// iteration.
#pragma once

#include <cmath>

#include "native/constants/constants.hpp"
#include "native/geometry/vec3.hpp"

namespace kelda::native {

// Light time tau (days) from the target, whose position target(t) is in
// astronomical units, to an observer fixed at observer_pos at t_obs:
// tau = |target(t_obs - tau) - observer_pos| / c, iterated from initial_tau
// until two iterates differ by less than tol, at most max_iter times (the
// last iterate is returned; initial_tau when max_iter <= 0).
template <class Target>
double solve_light_time(Target target, const Vec3& observer_pos, double t_obs, double initial_tau, double tol,
                        int max_iter) {
    double tau = initial_tau;
    for (int i = 0; i < max_iter; ++i) {
        const Vec3 p = target(t_obs - tau);
        const double next = (p - observer_pos).norm() * kLightDaysPerAu;
        if (std::fabs(next - tau) < tol) return next;
        tau = next;
    }
    return tau;
}

}  // namespace kelda::native
