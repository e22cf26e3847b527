#include "native/naif/chebyshev_avx2.hpp"

#include <immintrin.h>

#include "native/naif/chebyshev.hpp"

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

// Up to four records summed in lockstep, each in its own vector: the
// recurrences do not depend on one another, so the processor overlaps their
// steps instead of waiting out each addition in turn. Each lane does the
// operations of record3 in the same order; a shorter series simply starts
// later (before its first coefficient its b1 and b2 are the zeros record3
// starts from), so every sum equals record3's bit for bit.
template <std::size_t G>
__attribute__((target("avx2"))) void records3_lockstep(const Record3Sum* sums) {
    __m256d b1[G], b2[G], two_s[G];
    std::size_t top = 0;
    for (std::size_t j = 0; j < G; ++j) {
        b1[j] = _mm256_setzero_pd();
        b2[j] = _mm256_setzero_pd();
        two_s[j] = _mm256_set1_pd(2.0 * sums[j].s);
        top = sums[j].n > top ? sums[j].n : top;
    }
    for (std::size_t k = top - 1; k >= 1; --k) {
        for (std::size_t j = 0; j < G; ++j) {
            const Record3Sum& r = sums[j];
            if (k >= r.n) continue;
            const __m256d c = r.order == CoefficientOrder::ascending
                                  ? coefficients_at<CoefficientOrder::ascending>(r.record, r.n, k)
                                  : coefficients_at<CoefficientOrder::descending>(r.record, r.n, k);
            const __m256d b = _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(two_s[j], b1[j]), b2[j]), c);
            b2[j] = b1[j];
            b1[j] = b;
        }
    }
    for (std::size_t j = 0; j < G; ++j) {
        const Record3Sum& r = sums[j];
        const __m256d c0 = r.order == CoefficientOrder::ascending
                               ? coefficients_at<CoefficientOrder::ascending>(r.record, r.n, 0)
                               : coefficients_at<CoefficientOrder::descending>(r.record, r.n, 0);
        store3(_mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(_mm256_set1_pd(r.s), b1[j]), b2[j]), c0), r.values);
    }
}

}  // namespace

void chebyshev_records3_avx2(const Record3Sum* sums, std::size_t count) {
    // A series of one coefficient is its constant, which record3 returns as is.
    std::size_t i = 0;
    while (i < count) {
        if (sums[i].n < 2) {
            chebyshev_record3_avx2(sums[i].record, sums[i].n, sums[i].order, sums[i].s, sums[i].values);
            ++i;
            continue;
        }
        std::size_t g = 1;
        while (g < 4 && i + g < count && sums[i + g].n >= 2) ++g;
        switch (g) {
            case 4: records3_lockstep<4>(sums + i); break;
            case 3: records3_lockstep<3>(sums + i); break;
            case 2: records3_lockstep<2>(sums + i); break;
            default: records3_lockstep<1>(sums + i); break;
        }
        i += g;
    }
}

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
