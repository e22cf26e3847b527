// Two-lane SSE2 loops: the baseline of every x86-64 processor.
#include "native/math/vector_math_lanes.hpp"

#include <emmintrin.h>
#include <sleef.h>

namespace kelda::native::lanes {

// Everything here has internal linkage, so that no inline function compiled
// for one instruction set can stand in for another unit's copy.
namespace {

constexpr std::size_t kLanes = 2;

// The last n % kLanes elements go through a padded lane buffer.
struct Tail {
    alignas(16) double in0[kLanes];
    alignas(16) double in1[kLanes];
    alignas(16) double out0[kLanes];
    alignas(16) double out1[kLanes];
};

}  // namespace

void sincos_sse2(const double* a, double* s, double* c, std::size_t n) {
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        const Sleef___m128d_2 r = Sleef_sincosd2_u10sse2(_mm_loadu_pd(a + i));
        _mm_storeu_pd(s + i, r.x);
        _mm_storeu_pd(c + i, r.y);
    }
    if (i == n) return;
    Tail t{};
    for (std::size_t k = 0; i + k < n; ++k) t.in0[k] = a[i + k];
    const Sleef___m128d_2 r = Sleef_sincosd2_u10sse2(_mm_load_pd(t.in0));
    _mm_store_pd(t.out0, r.x);
    _mm_store_pd(t.out1, r.y);
    for (std::size_t k = 0; i + k < n; ++k) {
        s[i + k] = t.out0[k];
        c[i + k] = t.out1[k];
    }
}

void sincos_fast_sse2(const double* a, double* s, double* c, std::size_t n) {
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        const Sleef___m128d_2 r = Sleef_sincosd2_u35sse2(_mm_loadu_pd(a + i));
        _mm_storeu_pd(s + i, r.x);
        _mm_storeu_pd(c + i, r.y);
    }
    if (i == n) return;
    Tail t{};
    for (std::size_t k = 0; i + k < n; ++k) t.in0[k] = a[i + k];
    const Sleef___m128d_2 r = Sleef_sincosd2_u35sse2(_mm_load_pd(t.in0));
    _mm_store_pd(t.out0, r.x);
    _mm_store_pd(t.out1, r.y);
    for (std::size_t k = 0; i + k < n; ++k) {
        s[i + k] = t.out0[k];
        c[i + k] = t.out1[k];
    }
}

void atan2_sse2(const double* y, const double* x, double* out, std::size_t n) {
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        _mm_storeu_pd(out + i, Sleef_atan2d2_u10sse2(_mm_loadu_pd(y + i), _mm_loadu_pd(x + i)));
    }
    if (i == n) return;
    Tail t{};
    for (std::size_t k = 0; i + k < n; ++k) {
        t.in0[k] = y[i + k];
        t.in1[k] = x[i + k];
    }
    _mm_store_pd(t.out0, Sleef_atan2d2_u10sse2(_mm_load_pd(t.in0), _mm_load_pd(t.in1)));
    for (std::size_t k = 0; i + k < n; ++k) out[i + k] = t.out0[k];
}

void asin_sse2(const double* a, double* out, std::size_t n) {
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) _mm_storeu_pd(out + i, Sleef_asind2_u10sse2(_mm_loadu_pd(a + i)));
    if (i == n) return;
    Tail t{};
    for (std::size_t k = 0; i + k < n; ++k) t.in0[k] = a[i + k];
    _mm_store_pd(t.out0, Sleef_asind2_u10sse2(_mm_load_pd(t.in0)));
    for (std::size_t k = 0; i + k < n; ++k) out[i + k] = t.out0[k];
}

}  // namespace kelda::native::lanes
