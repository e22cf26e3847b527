// Two small polynomial utilities: Lagrange interpolation through given points
// and Horner evaluation of a power series.
#pragma once

#include <cstddef>

namespace kelda::native {

// The value at x of the polynomial through the n points (xs[i], ys[i]).
// Coincident abscissae are not checked: they give an infinite or NaN result.
double lagrange_interpolate(const double* xs, const double* ys, std::size_t n, double x);

// coeffs[0] + coeffs[1] x + ... + coeffs[n-1] x^(n-1), by Horner's scheme.
double horner(const double* coeffs, std::size_t n, double x);

}  // namespace kelda::native
