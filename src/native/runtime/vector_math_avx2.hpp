// Internal to vector_math.cpp: the AVX2 kernel, built with AVX2 and FMA enabled.
#pragma once

#include <cstddef>

namespace kelda::native {

// Sines and cosines of the first multiple of four values (as sincos_many);
// returns how many were done. Call only where the processor has AVX2 and FMA.
std::size_t sincos_many_avx2(const double* x, std::size_t n, double* out);

// Whether this build holds the vector kernel (SLEEF found, x86-64).
bool sincos_many_avx2_built();

}  // namespace kelda::native
