#include "native/naif/lagrange.hpp"

namespace kelda::native {

double lagrange_interpolate(const double* xs, const double* ys, std::size_t n, double x) {
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        double term = ys[i];
        for (std::size_t j = 0; j < n; ++j) {
            if (j != i) term *= (x - xs[j]) / (xs[i] - xs[j]);
        }
        sum += term;
    }
    return sum;
}

double horner(const double* coeffs, std::size_t n, double x) {
    double result = 0.0;
    for (std::size_t k = n; k-- > 0;) result = result * x + coeffs[k];
    return result;
}

}  // namespace kelda::native
