#include "native/math/vector_math.hpp"

#include "native/math/vector_math_lanes.hpp"

namespace kelda::native {

namespace {

enum class LaneSet { sse2, avx2, avx512 };

LaneSet probe() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) return LaneSet::avx512;
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return LaneSet::avx2;
#endif
    return LaneSet::sse2;
}

struct Routines {
    void (*sincos)(const double*, double*, double*, std::size_t);
    void (*sincos_fast)(const double*, double*, double*, std::size_t);
    void (*atan2)(const double*, const double*, double*, std::size_t);
    void (*asin)(const double*, double*, std::size_t);
    const char* name;
};

Routines choose() {
    switch (probe()) {
        case LaneSet::avx512: return {lanes::sincos_avx512, lanes::sincos_fast_avx512, lanes::atan2_avx512, lanes::asin_avx512, "avx512"};
        case LaneSet::avx2: return {lanes::sincos_avx2, lanes::sincos_fast_avx2, lanes::atan2_avx2, lanes::asin_avx2, "avx2"};
        case LaneSet::sse2: break;
    }
    return {lanes::sincos_sse2, lanes::sincos_fast_sse2, lanes::atan2_sse2, lanes::asin_sse2, "sse2"};
}

const Routines& routines() {
    static const Routines chosen = choose();
    return chosen;
}

}  // namespace

const char* vector_math_lanes() { return routines().name; }

void sincos_array(const double* a, double* s, double* c, std::size_t n) { routines().sincos(a, s, c, n); }

void sincos_array_fast(const double* a, double* s, double* c, std::size_t n) {
    routines().sincos_fast(a, s, c, n);
}

void atan2_array(const double* y, const double* x, double* out, std::size_t n) { routines().atan2(y, x, out, n); }

void asin_array(const double* a, double* out, std::size_t n) { routines().asin(a, out, n); }

}  // namespace kelda::native
