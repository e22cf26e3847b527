// Eight-lane AVX-512 loops. This unit is compiled with -mavx512f; it includes
// no standard header, so that no shared inline code is built for AVX-512 here.
#include "native/math/vector_math_lanes.hpp"

#include <immintrin.h>
#include <sleef.h>

namespace kelda::native::lanes {

// Everything here has internal linkage, so that no inline function compiled
// for one instruction set can stand in for another unit's copy.
namespace {

constexpr std::size_t kLanes = 8;

// The last n % kLanes elements go through a padded lane buffer.
struct Tail {
    alignas(64) double in0[kLanes];
    alignas(64) double in1[kLanes];
    alignas(64) double out0[kLanes];
    alignas(64) double out1[kLanes];
};

}  // namespace

void sincos_avx512(const double* a, double* s, double* c, std::size_t n) {
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        const Sleef___m512d_2 r = Sleef_sincosd8_u10avx512f(_mm512_loadu_pd(a + i));
        _mm512_storeu_pd(s + i, r.x);
        _mm512_storeu_pd(c + i, r.y);
    }
    if (i == n) return;
    Tail t{};
    for (std::size_t k = 0; i + k < n; ++k) t.in0[k] = a[i + k];
    const Sleef___m512d_2 r = Sleef_sincosd8_u10avx512f(_mm512_load_pd(t.in0));
    _mm512_store_pd(t.out0, r.x);
    _mm512_store_pd(t.out1, r.y);
    for (std::size_t k = 0; i + k < n; ++k) {
        s[i + k] = t.out0[k];
        c[i + k] = t.out1[k];
    }
}

void sincos_fast_avx512(const double* a, double* s, double* c, std::size_t n) {
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        const Sleef___m512d_2 r = Sleef_sincosd8_u35avx512f(_mm512_loadu_pd(a + i));
        _mm512_storeu_pd(s + i, r.x);
        _mm512_storeu_pd(c + i, r.y);
    }
    if (i == n) return;
    Tail t{};
    for (std::size_t k = 0; i + k < n; ++k) t.in0[k] = a[i + k];
    const Sleef___m512d_2 r = Sleef_sincosd8_u35avx512f(_mm512_load_pd(t.in0));
    _mm512_store_pd(t.out0, r.x);
    _mm512_store_pd(t.out1, r.y);
    for (std::size_t k = 0; i + k < n; ++k) {
        s[i + k] = t.out0[k];
        c[i + k] = t.out1[k];
    }
}

void atan2_avx512(const double* y, const double* x, double* out, std::size_t n) {
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        _mm512_storeu_pd(out + i, Sleef_atan2d8_u10avx512f(_mm512_loadu_pd(y + i), _mm512_loadu_pd(x + i)));
    }
    if (i == n) return;
    Tail t{};
    for (std::size_t k = 0; i + k < n; ++k) {
        t.in0[k] = y[i + k];
        t.in1[k] = x[i + k];
    }
    _mm512_store_pd(t.out0, Sleef_atan2d8_u10avx512f(_mm512_load_pd(t.in0), _mm512_load_pd(t.in1)));
    for (std::size_t k = 0; i + k < n; ++k) out[i + k] = t.out0[k];
}

void asin_avx512(const double* a, double* out, std::size_t n) {
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) _mm512_storeu_pd(out + i, Sleef_asind8_u10avx512f(_mm512_loadu_pd(a + i)));
    if (i == n) return;
    Tail t{};
    for (std::size_t k = 0; i + k < n; ++k) t.in0[k] = a[i + k];
    _mm512_store_pd(t.out0, Sleef_asind8_u10avx512f(_mm512_load_pd(t.in0)));
    for (std::size_t k = 0; i + k < n; ++k) out[i + k] = t.out0[k];
}

}  // namespace kelda::native::lanes
