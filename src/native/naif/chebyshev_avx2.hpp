// The four-lane AVX2 Clenshaw kernels for three-component records. Compiled
// for AVX2 in their own unit; call them only when runtime_avx2_available().
#pragma once

#include <cstddef>

#include "native/naif/spk_payload.hpp"

namespace kelda::native {

struct Record3Sum;

void chebyshev_record3_avx2(const double* record, std::size_t n, CoefficientOrder order, double s, double* values);
void chebyshev_record3_with_derivative_avx2(const double* record, std::size_t n, CoefficientOrder order, double s,
                                            double* values, double* derivatives);

// chebyshev_record3_avx2 for each of several records, bit for bit, with their
// recurrences overlapped.
void chebyshev_records3_avx2(const Record3Sum* sums, std::size_t count);

}  // namespace kelda::native
