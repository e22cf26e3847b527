// Four-lane AVX2 loops. This unit is compiled with -mavx2 -mfma; it includes
// no standard header, so that no shared inline code is built for AVX2 here.
#include "native/math/vector_math_lanes.hpp"

#include <immintrin.h>
#include <sleef.h>

namespace kelda::native::lanes {

// Everything here has internal linkage, so that no inline function compiled
// for one instruction set can stand in for another unit's copy.
namespace {

constexpr std::size_t kLanes = 4;

// The last n % kLanes elements go through a padded lane buffer.
struct Tail {
    alignas(32) double in0[kLanes];
    alignas(32) double in1[kLanes];
    alignas(32) double out0[kLanes];
    alignas(32) double out1[kLanes];
};

}  // namespace

void sincos_avx2(const double* a, double* s, double* c, std::size_t n) {
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        const Sleef___m256d_2 r = Sleef_sincosd4_u10avx2(_mm256_loadu_pd(a + i));
        _mm256_storeu_pd(s + i, r.x);
        _mm256_storeu_pd(c + i, r.y);
    }
    if (i == n) return;
    Tail t{};
    for (std::size_t k = 0; i + k < n; ++k) t.in0[k] = a[i + k];
    const Sleef___m256d_2 r = Sleef_sincosd4_u10avx2(_mm256_load_pd(t.in0));
    _mm256_store_pd(t.out0, r.x);
    _mm256_store_pd(t.out1, r.y);
    for (std::size_t k = 0; i + k < n; ++k) {
        s[i + k] = t.out0[k];
        c[i + k] = t.out1[k];
    }
}

void sincos_fast_avx2(const double* a, double* s, double* c, std::size_t n) {
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        const Sleef___m256d_2 r = Sleef_sincosd4_u35avx2(_mm256_loadu_pd(a + i));
        _mm256_storeu_pd(s + i, r.x);
        _mm256_storeu_pd(c + i, r.y);
    }
    if (i == n) return;
    Tail t{};
    for (std::size_t k = 0; i + k < n; ++k) t.in0[k] = a[i + k];
    const Sleef___m256d_2 r = Sleef_sincosd4_u35avx2(_mm256_load_pd(t.in0));
    _mm256_store_pd(t.out0, r.x);
    _mm256_store_pd(t.out1, r.y);
    for (std::size_t k = 0; i + k < n; ++k) {
        s[i + k] = t.out0[k];
        c[i + k] = t.out1[k];
    }
}

void atan2_avx2(const double* y, const double* x, double* out, std::size_t n) {
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        _mm256_storeu_pd(out + i, Sleef_atan2d4_u10avx2(_mm256_loadu_pd(y + i), _mm256_loadu_pd(x + i)));
    }
    if (i == n) return;
    Tail t{};
    for (std::size_t k = 0; i + k < n; ++k) {
        t.in0[k] = y[i + k];
        t.in1[k] = x[i + k];
    }
    _mm256_store_pd(t.out0, Sleef_atan2d4_u10avx2(_mm256_load_pd(t.in0), _mm256_load_pd(t.in1)));
    for (std::size_t k = 0; i + k < n; ++k) out[i + k] = t.out0[k];
}

void asin_avx2(const double* a, double* out, std::size_t n) {
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) _mm256_storeu_pd(out + i, Sleef_asind4_u10avx2(_mm256_loadu_pd(a + i)));
    if (i == n) return;
    Tail t{};
    for (std::size_t k = 0; i + k < n; ++k) t.in0[k] = a[i + k];
    _mm256_store_pd(t.out0, Sleef_asind4_u10avx2(_mm256_load_pd(t.in0)));
    for (std::size_t k = 0; i + k < n; ++k) out[i + k] = t.out0[k];
}

}  // namespace kelda::native::lanes
