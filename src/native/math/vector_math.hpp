// Element-wise sine and cosine, two-argument arctangent and arcsine over
// arrays of doubles, in radians, from SLEEF's vector routines: each result is
// within 1.0 ulp of the exact value (the C library's are within about 1 ulp
// too, so the two differ by at most a couple of ulp), and special values
// (signed zeros, infinities, NaN) follow the C library's rules.
//
// The routines run eight lanes at a time where the processor has AVX-512F,
// else four with AVX2 and FMA, else two SSE2 lanes; the choice is made once
// per process. Output arrays may alias their inputs element for element; n
// may be 0.
#pragma once

#include <cstddef>

namespace kelda::native {

// The lane set in use on this processor: "avx512", "avx2" or "sse2".
const char* vector_math_lanes();

// s[i] = sin(a[i]), c[i] = cos(a[i]), for i < n; the bound holds for
// |a[i]| <= 1e299 (beyond it the values are some number in [-1, 1]).
void sincos_array(const double* a, double* s, double* c, std::size_t n);

// sincos_array within 3.5 ulp instead of 1.0, in about two thirds of the
// time: for sums of many small terms whose last bits do not matter. The same
// bound on |a[i]| and the same special values.
void sincos_array_fast(const double* a, double* s, double* c, std::size_t n);

// out[i] = atan2(y[i], x[i]) in [-pi, pi], for i < n.
void atan2_array(const double* y, const double* x, double* out, std::size_t n);

// out[i] = asin(a[i]) in [-pi/2, pi/2] (NaN outside [-1, 1]), for i < n.
void asin_array(const double* a, double* out, std::size_t n);

}  // namespace kelda::native
