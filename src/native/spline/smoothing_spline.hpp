// Natural cubic smoothing spline (Reinsch, Numer. Math. 10, 1967): the function
// f minimising sum_i (y_i - f(x_i))^2 + p * integral f''(t)^2 dt over natural
// cubic splines with knots at x. p = 0 gives the natural interpolating spline;
// p -> infinity tends to the least-squares straight line.
#pragma once

#include <vector>

namespace kelda::native {

class CubicSmoothingSpline {
public:
    // Fits in O(n). Throws std::invalid_argument when x and y differ in length or
    // are empty, p is negative or not finite, a value is not finite, or x is not
    // strictly increasing (checked in that order); std::runtime_error when the
    // banded system is not numerically positive-definite.
    CubicSmoothingSpline(std::vector<double> x, std::vector<double> y, double p);

    // The spline at target, constant beyond the end knots. Throws
    // std::invalid_argument for a non-finite target.
    double evaluate(double target) const;

    const std::vector<double>& knots() const { return x_; }
    const std::vector<double>& y_hat() const { return y_hat_; }
    // Second derivatives at the knots, zero at both ends.
    const std::vector<double>& second_derivatives() const { return m_; }

private:
    std::vector<double> x_;
    std::vector<double> y_;
    double p_;
    std::vector<double> h_;      // knot spacings x_{i+1} - x_i
    std::vector<double> y_hat_;  // smoothed values at the knots
    std::vector<double> m_;      // second derivatives at the knots
};

}  // namespace kelda::native
