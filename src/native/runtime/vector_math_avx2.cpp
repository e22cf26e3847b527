// The AVX2 path of sincos_many, in a file of its own: it is the only code
// built for AVX2 and FMA (sleef.h declares its 256-bit functions only then),
// and it runs only after the processor has been probed for both.
#include "native/runtime/vector_math_avx2.hpp"

#if defined(KELDA_HAVE_SLEEF) && defined(__AVX2__) && defined(__FMA__)
#include <immintrin.h>
#include <sleef.h>

namespace kelda::native {

std::size_t sincos_many_avx2(const double* x, std::size_t n, double* out) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const Sleef___m256d_2 r = Sleef_sincosd4_u10avx2(_mm256_loadu_pd(x + i));
        // (s0 s1 s2 s3) and (c0 c1 c2 c3) interleaved as s0 c0 s1 c1 | s2 c2 s3 c3.
        const __m256d lo = _mm256_unpacklo_pd(r.x, r.y);  // s0 c0 s2 c2
        const __m256d hi = _mm256_unpackhi_pd(r.x, r.y);  // s1 c1 s3 c3
        _mm256_storeu_pd(out + 2 * i, _mm256_permute2f128_pd(lo, hi, 0x20));
        _mm256_storeu_pd(out + 2 * i + 4, _mm256_permute2f128_pd(lo, hi, 0x31));
    }
    return i;
}

bool sincos_many_avx2_built() { return true; }

}  // namespace kelda::native

#else

namespace kelda::native {

std::size_t sincos_many_avx2(const double*, std::size_t, double*) { return 0; }
bool sincos_many_avx2_built() { return false; }

}  // namespace kelda::native

#endif
