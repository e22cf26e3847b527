// Chebyshev series by the Clenshaw recurrence, with and without the first
// derivative, in either coefficient order; whole records of several
// components, with a four-lane AVX2 path for three-component records chosen
// at run time; record selection from a two-part epoch.
#pragma once

#include <cstddef>
#include <cstdint>

#include "native/naif/spk_payload.hpp"

namespace kelda::native {

// The value at s in [-1, 1] of the series whose n coefficients are block[0..n-1]
// in the given order. s is neither clamped nor checked.
double chebyshev_value(const double* block, std::size_t n, CoefficientOrder order, double s);

// The value and its derivative with respect to s.
void chebyshev_value_and_derivative(const double* block, std::size_t n, CoefficientOrder order, double s,
                                    double& value, double& derivative);

// Every component of a record: ncomp consecutive blocks of n coefficients.
// values[c] (and derivatives[c], with respect to s) for c < ncomp. Records of
// three components take the AVX2 path where the processor has it; its
// results may differ from the scalar path in the last bit.
void chebyshev_record(const double* record, std::size_t ncomp, std::size_t n, CoefficientOrder order, double s,
                      double* values);
void chebyshev_record_with_derivative(const double* record, std::size_t ncomp, std::size_t n,
                                      CoefficientOrder order, double s, double* values, double* derivatives);

// One three-component record to sum: its n coefficients per component in the
// given order, the normalised time s, and where the three values go.
struct Record3Sum {
    const double* record = nullptr;
    std::size_t n = 0;
    CoefficientOrder order = CoefficientOrder::ascending;
    double s = 0.0;
    double* values = nullptr;
};

// chebyshev_record(sums[i].record, 3, ...) for every i, bit for bit; on the
// AVX2 path the independent sums overlap, which is faster than one by one
// when a caller needs several bodies at one epoch.
void chebyshev_records3(const Record3Sum* sums, std::size_t count);

// Whether the processor and the operating system support AVX2; probed once.
bool runtime_avx2_available();

// Many samples of one series (records x ncomp x n coefficients): sample i is
// record indices[i] at s_values[i]; values receives count x ncomp results and,
// unless it is null, rates the derivatives times scales[i]. An index outside
// the series is the runtime error "Bulk evaluator record index is out of range".
void chebyshev_series_bulk(const double* coefficients, std::size_t records, std::size_t ncomp, std::size_t n,
                           CoefficientOrder order, const std::int64_t* indices, const double* s_values,
                           const double* scales, std::size_t count, double* values, double* rates);

struct RecordSelection {
    std::size_t index = 0;
    double s = 0.0;  // normalised time in the record, -1 at its start, +1 at its end
};

// The record of a series of record_count records of intlen seconds from init
// (TDB seconds past J2000) that holds the epoch jd + jd2 (Julian days TDB).
// The two parts are reduced separately so that a small jd2 keeps its
// precision. An epoch exactly at the end of the last record selects that
// record with s = 1; beyond it, up to one more record length extrapolates the
// last record. Otherwise std::invalid_argument "SPK evaluator record index is
// outside descriptor payload".
RecordSelection select_chebyshev_record(double init, double intlen, std::int64_t record_count, double jd, double jd2);

// The same selection for a whole epoch (jd2 = 0) that reports an epoch
// outside the records by returning false instead of failing.
bool try_select_chebyshev_record(double init, double intlen, std::int64_t record_count, double jd,
                                 RecordSelection& selection);

}  // namespace kelda::native
