#include "native/kernels/chebyshev_avx2.hpp"

#include <immintrin.h>

namespace kelda::native {

namespace {

// Lanes 0-2 hold coefficient k of components 0-2; lane 3 is zero. Each step
// is grouped as (2s b[k+1] - b[k+2]) + c[k].
template <CoefficientOrder Order>
__attribute__((target("avx2"))) inline __m256d coefficients_at(const double* record, std::size_t n, std::size_t k) {
    const std::size_t i = Order == CoefficientOrder::ascending ? k : n - 1 - k;
    return _mm256_set_pd(0.0, record[2 * n + i], record[n + i], record[i]);
}

__attribute__((target("avx2"))) inline void store3(__m256d v, double* out) {
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, v);
    out[0] = lanes[0];
    out[1] = lanes[1];
    out[2] = lanes[2];
}

template <CoefficientOrder Order>
__attribute__((target("avx2"))) void record3(const double* record, std::size_t n, double s, double* values) {
    const __m256d c0 = coefficients_at<Order>(record, n, 0);
    if (n == 1) return store3(c0, values);
    const __m256d vs = _mm256_set1_pd(s);
    const __m256d two_s = _mm256_set1_pd(2.0 * s);
    __m256d b1 = _mm256_setzero_pd();
    __m256d b2 = _mm256_setzero_pd();
    for (std::size_t k = n - 1; k >= 1; --k) {
        const __m256d b = _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(two_s, b1), b2), coefficients_at<Order>(record, n, k));
        b2 = b1;
        b1 = b;
    }
    store3(_mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(vs, b1), b2), c0), values);
}

template <CoefficientOrder Order>
__attribute__((target("avx2"))) void record3_with_derivative(const double* record, std::size_t n, double s,
                                                             double* values, double* derivatives) {
    const __m256d c0 = coefficients_at<Order>(record, n, 0);
    if (n == 1) {
        store3(c0, values);
        return store3(_mm256_setzero_pd(), derivatives);
    }
    const __m256d vs = _mm256_set1_pd(s);
    const __m256d two_s = _mm256_set1_pd(2.0 * s);
    const __m256d two = _mm256_set1_pd(2.0);
    __m256d b1 = _mm256_setzero_pd(), b2 = _mm256_setzero_pd();
    __m256d d1 = _mm256_setzero_pd(), d2 = _mm256_setzero_pd();
    for (std::size_t k = n - 1; k >= 1; --k) {
        const __m256d d = _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(two_s, d1), d2), _mm256_mul_pd(two, b1));
        const __m256d b = _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(two_s, b1), b2), coefficients_at<Order>(record, n, k));
        d2 = d1;
        d1 = d;
        b2 = b1;
        b1 = b;
    }
    store3(_mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(vs, b1), b2), c0), values);
    store3(_mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(vs, d1), b1), d2), derivatives);
}

}  // namespace

void chebyshev_record3_avx2(const double* record, std::size_t n, CoefficientOrder order, double s, double* values) {
    if (order == CoefficientOrder::ascending) {
        record3<CoefficientOrder::ascending>(record, n, s, values);
    } else {
        record3<CoefficientOrder::descending>(record, n, s, values);
    }
}

void chebyshev_record3_with_derivative_avx2(const double* record, std::size_t n, CoefficientOrder order, double s,
                                            double* values, double* derivatives) {
    if (order == CoefficientOrder::ascending) {
        record3_with_derivative<CoefficientOrder::ascending>(record, n, s, values, derivatives);
    } else {
        record3_with_derivative<CoefficientOrder::descending>(record, n, s, values, derivatives);
    }
}

}  // namespace kelda::native
