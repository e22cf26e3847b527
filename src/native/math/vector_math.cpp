#include "native/math/vector_math.hpp"

#include "native/math/vector_math_lanes.hpp"

namespace kelda::native {

namespace {

bool probe_avx2() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

struct Routines {
    void (*sincos)(const double*, double*, double*, std::size_t);
    void (*atan2)(const double*, const double*, double*, std::size_t);
    void (*asin)(const double*, double*, std::size_t);
    bool avx2;
};

const Routines& routines() {
    static const Routines chosen = probe_avx2()
                                       ? Routines{lanes::sincos_avx2, lanes::atan2_avx2, lanes::asin_avx2, true}
                                       : Routines{lanes::sincos_sse2, lanes::atan2_sse2, lanes::asin_sse2, false};
    return chosen;
}

}  // namespace

bool vector_math_uses_avx2() { return routines().avx2; }

void sincos_array(const double* a, double* s, double* c, std::size_t n) { routines().sincos(a, s, c, n); }

void atan2_array(const double* y, const double* x, double* out, std::size_t n) { routines().atan2(y, x, out, n); }

void asin_array(const double* a, double* out, std::size_t n) { routines().asin(a, out, n); }

}  // namespace kelda::native
