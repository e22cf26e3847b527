#include "native/naif/hermite.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "native/naif/spk_payload.hpp"

namespace kelda::native {

namespace {

// Windows up to this many states interpolate without touching the heap.
constexpr std::size_t kStackWindow = 32;

// Value and derivative at t of the Hermite polynomial through m nodes x[j]
// with values f[j] and slopes g[j]. The divided-difference table on the
// doubled nodes z[2j] = z[2j+1] = x[j] is built in place in coef (2m values);
// the Newton form and its derivative are then evaluated by nested
// multiplication from the highest term down.
void hermite_value_and_slope(const double* x, const double* f, const double* g, std::size_t m, double t,
                             double* z, double* coef, double& value, double& slope) {
    const std::size_t q = 2 * m;
    for (std::size_t j = 0; j < m; ++j) {
        z[2 * j] = z[2 * j + 1] = x[j];
        coef[2 * j] = coef[2 * j + 1] = f[j];
    }
    for (std::size_t i = q - 1; i >= 1; --i) {
        const std::size_t j = i / 2;
        coef[i] = (i % 2 == 1) ? g[j] : (coef[i] - coef[i - 1]) / (z[i] - z[i - 1]);
    }
    for (std::size_t level = 2; level < q; ++level) {
        for (std::size_t i = q - 1; i >= level; --i) coef[i] = (coef[i] - coef[i - 1]) / (z[i] - z[i - level]);
    }
    double p = coef[q - 1];
    double dp = 0.0;
    for (std::size_t i = q - 1; i-- > 0;) {
        dp = dp * (t - z[i]) + p;
        p = p * (t - z[i]) + coef[i];
    }
    value = p;
    slope = dp;
}

}  // namespace

StateVector hermite_type13(const double* epochs_jd, const double* states, std::size_t n, std::int64_t window,
                           double jd) {
    if (n == 0 || window < 1 || static_cast<std::uint64_t>(window) > n || !std::isfinite(jd)) {
        throw std::invalid_argument(
            "SPK type-13 interpolation requires a finite epoch and a window in [1, state_count]");
    }
    const auto w = static_cast<std::size_t>(window);
    // An even window brackets the epoch with as many states before it as
    // after; an odd one is centred on the nearest state (the later one on a
    // tie), as the standard toolkit places them.
    const auto i = static_cast<std::size_t>(std::lower_bound(epochs_jd, epochs_jd + n, jd) - epochs_jd);
    std::size_t centre = i;
    if (w % 2 == 1 && i > 0 && (i == n || jd - epochs_jd[i - 1] < epochs_jd[i] - jd)) centre = i - 1;
    std::size_t first = centre >= w / 2 ? centre - w / 2 : 0;
    if (first + w > n) first = n - w;
    const std::size_t m = std::min(w, n - first);

    // One block of scratch: node times (m), doubled nodes and table (2 x 2m).
    double stack[5 * kStackWindow];
    std::vector<double> heap;
    double* scratch = stack;
    if (m > kStackWindow) {
        heap.resize(5 * m);
        scratch = heap.data();
    }
    double* x = scratch;
    double* z = scratch + m;
    double* coef = scratch + 3 * m;
    for (std::size_t j = 0; j < m; ++j) x[j] = (epochs_jd[first + j] - kJ2000) * kSecondsPerDay;
    const double t = (jd - kJ2000) * kSecondsPerDay;

    StateVector state{};
    for (std::size_t c = 0; c < 3; ++c) {
        const double* f = states + c * n + first;
        const double* g = states + (c + 3) * n + first;
        double slope = 0.0;
        hermite_value_and_slope(x, f, g, m, t, z, coef, state[c], slope);
        state[c + 3] = slope * kSecondsPerDay;
    }
    return state;
}

}  // namespace kelda::native
