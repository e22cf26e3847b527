#include "native/runtime/vector_math.hpp"

#include <cmath>

#include "native/runtime/vector_math_avx2.hpp"

namespace kelda::native {

namespace {

bool probe() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return sincos_many_avx2_built() && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

}  // namespace

bool vector_sincos_available() {
    static const bool available = probe();
    return available;
}

void sincos_many(const double* x, std::size_t n, double* out) {
    const std::size_t done = vector_sincos_available() ? sincos_many_avx2(x, n, out) : 0;
    for (std::size_t i = done; i < n; ++i) {
        out[2 * i] = std::sin(x[i]);
        out[2 * i + 1] = std::cos(x[i]);
    }
}

}  // namespace kelda::native
