#include "native/naif/chebyshev.hpp"

#include <cmath>
#include <stdexcept>

#include "native/naif/chebyshev_avx2.hpp"

namespace kelda::native {

namespace {

// Coefficient of degree k of a block of n in the given order.
inline double coefficient(const double* block, std::size_t n, CoefficientOrder order, std::size_t k) {
    return order == CoefficientOrder::ascending ? block[k] : block[n - 1 - k];
}

bool probe_avx2() {
    __builtin_cpu_init();
    // __builtin_cpu_supports also requires the operating system to save the
    // wide registers (it checks OSXSAVE and XCR0).
    return __builtin_cpu_supports("avx2");
}

}  // namespace

bool runtime_avx2_available() {
    static const bool available = probe_avx2();
    return available;
}

double chebyshev_value(const double* block, std::size_t n, CoefficientOrder order, double s) {
    const double c0 = coefficient(block, n, order, 0);
    if (n == 1) return c0;
    const double two_s = 2.0 * s;
    double b1 = 0.0, b2 = 0.0;
    for (std::size_t k = n - 1; k >= 1; --k) {
        const double b = (two_s * b1 + coefficient(block, n, order, k)) - b2;
        b2 = b1;
        b1 = b;
    }
    return (s * b1 + c0) - b2;
}

void chebyshev_value_and_derivative(const double* block, std::size_t n, CoefficientOrder order, double s,
                                    double& value, double& derivative) {
    const double c0 = coefficient(block, n, order, 0);
    if (n == 1) {
        value = c0;
        derivative = 0.0;
        return;
    }
    const double two_s = 2.0 * s;
    double b1 = 0.0, b2 = 0.0, d1 = 0.0, d2 = 0.0;
    for (std::size_t k = n - 1; k >= 1; --k) {
        const double d = 2.0 * b1 + (two_s * d1 - d2);
        const double b = (two_s * b1 + coefficient(block, n, order, k)) - b2;
        d2 = d1;
        d1 = d;
        b2 = b1;
        b1 = b;
    }
    value = (s * b1 + c0) - b2;
    derivative = (b1 + s * d1) - d2;
}

void chebyshev_record(const double* record, std::size_t ncomp, std::size_t n, CoefficientOrder order, double s,
                      double* values) {
    if (ncomp == 3 && runtime_avx2_available()) return chebyshev_record3_avx2(record, n, order, s, values);
    for (std::size_t c = 0; c < ncomp; ++c) values[c] = chebyshev_value(record + c * n, n, order, s);
}

void chebyshev_records3(const Record3Sum* sums, std::size_t count) {
    if (runtime_avx2_available()) return chebyshev_records3_avx2(sums, count);
    for (std::size_t i = 0; i < count; ++i) {
        chebyshev_record(sums[i].record, 3, sums[i].n, sums[i].order, sums[i].s, sums[i].values);
    }
}

void chebyshev_record_with_derivative(const double* record, std::size_t ncomp, std::size_t n,
                                      CoefficientOrder order, double s, double* values, double* derivatives) {
    if (ncomp == 3 && runtime_avx2_available()) {
        return chebyshev_record3_with_derivative_avx2(record, n, order, s, values, derivatives);
    }
    for (std::size_t c = 0; c < ncomp; ++c) {
        chebyshev_value_and_derivative(record + c * n, n, order, s, values[c], derivatives[c]);
    }
}

void chebyshev_series_bulk(const double* coefficients, std::size_t records, std::size_t ncomp, std::size_t n,
                           CoefficientOrder order, const std::int64_t* indices, const double* s_values,
                           const double* scales, std::size_t count, double* values, double* rates) {
    const std::size_t record_size = ncomp * n;
    for (std::size_t i = 0; i < count; ++i) {
        if (indices[i] < 0 || static_cast<std::uint64_t>(indices[i]) >= records) {
            throw std::runtime_error("Bulk evaluator record index is out of range");
        }
        const double* record = coefficients + static_cast<std::size_t>(indices[i]) * record_size;
        double* v = values + i * ncomp;
        if (rates == nullptr) {
            chebyshev_record(record, ncomp, n, order, s_values[i], v);
            continue;
        }
        double* r = rates + i * ncomp;
        chebyshev_record_with_derivative(record, ncomp, n, order, s_values[i], v, r);
        for (std::size_t c = 0; c < ncomp; ++c) r[c] *= scales[i];
    }
}

namespace {

bool select_record(double init, double intlen, std::int64_t record_count, double jd, double jd2,
                   RecordSelection& selection) {
    const double a = (jd - kJ2000) * kSecondsPerDay - init;
    const double q1 = std::floor(a / intlen);
    // Most callers pass the epoch whole (jd2 = 0): then, for a finite
    // interval, the second part adds exactly +0 to the remainder and nothing
    // to the index, and its division is skipped.
    double r = (a - intlen * q1) + 0.0;
    double q2 = 0.0;
    if (jd2 != 0.0 || !std::isfinite(intlen)) {
        const double b = jd2 * kSecondsPerDay;
        q2 = std::floor(b / intlen);
        r = (a - intlen * q1) + (b - intlen * q2);
    }
    const double q3 = std::floor(r / intlen);
    const double index = q1 + q2 + q3;
    // Tested on the double, before any conversion: a corrupt interval or huge
    // epoch halves make the quotients non-finite.
    if (!(index >= 0.0 && index <= static_cast<double>(record_count))) return false;
    double offset = r - intlen * q3;
    selection.index = static_cast<std::size_t>(index);
    if (selection.index == static_cast<std::size_t>(record_count)) {
        selection.index -= 1;
        offset += intlen;
    }
    selection.s = 2.0 * offset / intlen - 1.0;
    return true;
}

}  // namespace

RecordSelection select_chebyshev_record(double init, double intlen, std::int64_t record_count, double jd,
                                        double jd2) {
    RecordSelection selection;
    if (!select_record(init, intlen, record_count, jd, jd2, selection)) {
        throw std::invalid_argument("SPK evaluator record index is outside descriptor payload");
    }
    return selection;
}

bool try_select_chebyshev_record(double init, double intlen, std::int64_t record_count, double jd,
                                 RecordSelection& selection) {
    return select_record(init, intlen, record_count, jd, 0.0, selection);
}

}  // namespace kelda::native
