#include "native/spline/smoothing_spline.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <utility>

namespace kelda::native {

namespace {

// Solves A g = rhs in place for a symmetric positive-definite A of half-bandwidth
// 2, given by its diagonal and its first and second super-diagonals (the last one
// and two entries of those are unused). The three bands are overwritten by the
// Cholesky factor L (diagonal, first and second sub-diagonals), rhs by g.
void solve_pentadiagonal_spd(std::vector<double>& diag, std::vector<double>& band1, std::vector<double>& band2,
                             std::vector<double>& rhs) {
    const std::size_t r = diag.size();
    for (std::size_t i = 0; i < r; ++i) {
        double pivot = diag[i];
        if (i >= 1) pivot -= band1[i - 1] * band1[i - 1];
        if (i >= 2) pivot -= band2[i - 2] * band2[i - 2];
        // Written so that a NaN fails too instead of spreading through the fit.
        if (!(pivot > 0.0)) {
            throw std::runtime_error("CubicSmoothingSpline Cholesky: system is not positive-definite");
        }
        diag[i] = std::sqrt(pivot);
        if (i + 1 < r) {
            if (i >= 1) band1[i] -= band1[i - 1] * band2[i - 1];
            band1[i] /= diag[i];
        }
        if (i + 2 < r) band2[i] /= diag[i];
    }
    for (std::size_t l = 0; l < r; ++l) {
        if (l >= 1) rhs[l] -= band1[l - 1] * rhs[l - 1];
        if (l >= 2) rhs[l] -= band2[l - 2] * rhs[l - 2];
        rhs[l] /= diag[l];
    }
    for (std::size_t l = r; l-- > 0;) {
        if (l + 1 < r) rhs[l] -= band1[l] * rhs[l + 1];
        if (l + 2 < r) rhs[l] -= band2[l] * rhs[l + 2];
        rhs[l] /= diag[l];
    }
}

}  // namespace

CubicSmoothingSpline::CubicSmoothingSpline(std::vector<double> x, std::vector<double> y, double p)
    : x_(std::move(x)), y_(std::move(y)), p_(p) {
    const std::size_t n = x_.size();
    if (n == 0 || y_.size() != n) {
        throw std::invalid_argument("CubicSmoothingSpline: x and y must have the same non-zero length");
    }
    if (!(std::isfinite(p_) && p_ >= 0.0)) {
        throw std::invalid_argument("CubicSmoothingSpline: p must be finite and non-negative");
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(x_[i]) || !std::isfinite(y_[i])) {
            throw std::invalid_argument("CubicSmoothingSpline: x and y values must be finite");
        }
        if (i >= 1 && !(x_[i] > x_[i - 1])) {
            throw std::invalid_argument("CubicSmoothingSpline: x values must be strictly increasing");
        }
    }

    h_.resize(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) h_[i] = x_[i + 1] - x_[i];
    m_.assign(n, 0.0);
    if (n <= 2) {
        y_hat_ = y_;
        return;
    }

    // The second derivatives g at the interior knots solve (T + p Q'Q) g = Q'y,
    // where Q is the n x (n-2) second-difference matrix and T the tridiagonal
    // Gram matrix of the hat functions; then y_hat = y - p Q g.
    const std::size_t r = n - 2;
    const auto& h = h_;
    std::vector<double> diag(r), band1(r, 0.0), band2(r, 0.0), g(r);
    for (std::size_t l = 0; l < r; ++l) {
        const double inv0 = 1.0 / h[l];
        const double inv1 = 1.0 / h[l + 1];
        diag[l] = p_ * (inv0 * inv0 + (inv0 + inv1) * (inv0 + inv1) + inv1 * inv1) + (h[l] + h[l + 1]) / 3.0;
        if (l + 1 < r) {
            const double inv2 = 1.0 / h[l + 2];
            band1[l] = -p_ * inv1 * (inv0 + 2.0 * inv1 + inv2) + h[l + 1] / 6.0;
        }
        if (l + 2 < r) band2[l] = p_ / (h[l + 1] * h[l + 2]);
        g[l] = y_[l] * inv0 - (inv0 + inv1) * y_[l + 1] + y_[l + 2] * inv1;
    }
    solve_pentadiagonal_spd(diag, band1, band2, g);

    std::copy(g.begin(), g.end(), m_.begin() + 1);
    y_hat_.resize(n);
    y_hat_[0] = y_[0] - p_ * g[0] / h[0];
    for (std::size_t i = 1; i + 1 < n; ++i) {
        double qg = -(1.0 / h[i - 1] + 1.0 / h[i]) * g[i - 1];
        if (i >= 2) qg += g[i - 2] / h[i - 1];
        if (i < r) qg += g[i] / h[i];
        y_hat_[i] = y_[i] - p_ * qg;
    }
    y_hat_[n - 1] = y_[n - 1] - p_ * g[r - 1] / h[n - 2];
}

double CubicSmoothingSpline::evaluate(double target) const {
    if (!std::isfinite(target)) throw std::invalid_argument("CubicSmoothingSpline: target must be finite");
    if (target <= x_.front()) return y_hat_.front();
    if (target >= x_.back()) return y_hat_.back();
    const std::size_t i = static_cast<std::size_t>(std::upper_bound(x_.begin(), x_.end(), target) - x_.begin());
    const double h = h_[i - 1];
    const double a = (x_[i] - target) / h;
    const double b = (target - x_[i - 1]) / h;
    return ((a * a * a - a) * m_[i - 1] + (b * b * b - b) * m_[i]) * h * h / 6.0 + a * y_hat_[i - 1] + b * y_hat_[i];
}

}  // namespace kelda::native
