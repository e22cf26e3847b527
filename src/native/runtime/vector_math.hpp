// Elementary functions over many values at once, on the widest vector unit
// the processor has, chosen at run time.
#pragma once

#include <cstddef>

namespace kelda::native {

// out[2i] = sin(x[i]) and out[2i + 1] = cos(x[i]) for i < n, radians. With
// SLEEF and AVX2 (and FMA) four values at a time, each result within 1 ulp
// for |x| up to 1e299 (SLEEF's u10 bound); otherwise the C library's sin and
// cos one by one.
void sincos_many(const double* x, std::size_t n, double* out);

// Whether sincos_many takes the vector path on this processor.
bool vector_sincos_available();

}  // namespace kelda::native
