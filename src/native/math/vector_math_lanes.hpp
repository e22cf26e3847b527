// The per-instruction-set loops behind vector_math.hpp. Each unit is compiled
// for its own instruction set; call the AVX2 ones only where the processor has
// AVX2 and FMA, the AVX-512 ones only where it has AVX-512F.
#pragma once

#include <cstddef>

namespace kelda::native::lanes {

void sincos_sse2(const double* a, double* s, double* c, std::size_t n);
void sincos_fast_sse2(const double* a, double* s, double* c, std::size_t n);
void atan2_sse2(const double* y, const double* x, double* out, std::size_t n);
void asin_sse2(const double* a, double* out, std::size_t n);

void sincos_avx2(const double* a, double* s, double* c, std::size_t n);
void sincos_fast_avx2(const double* a, double* s, double* c, std::size_t n);
void atan2_avx2(const double* y, const double* x, double* out, std::size_t n);
void asin_avx2(const double* a, double* out, std::size_t n);

void sincos_avx512(const double* a, double* s, double* c, std::size_t n);
void sincos_fast_avx512(const double* a, double* s, double* c, std::size_t n);
void atan2_avx512(const double* y, const double* x, double* out, std::size_t n);
void asin_avx512(const double* a, double* out, std::size_t n);

}  // namespace kelda::native::lanes
