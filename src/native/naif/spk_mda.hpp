// SPK types 1 and 21: modified difference arrays, the output of JPL's
// variable-step, variable-order integrator (the small-body ephemerides of
// Horizons). Each record ("difference line") holds a reference state at its
// final epoch TL and the modified divided differences of the acceleration on
// the integrator's last steps; the state at t <= TL is the reference state
// plus the acceleration polynomial integrated once (velocity) or twice
// (position) from TL to t.
//
// Segment layout (8-byte words, N records of DLSIZE = 4 MAXDIM + 11 words):
//   N records | N final epochs TL (TDB seconds past J2000, increasing)
//   | floor(N / 100) directory epochs (every 100th final epoch)
//   | MAXDIM (type 21 only) | N
// Record layout, MAXDIM = 15 for type 1:
//   TL | G(1..MAXDIM) stepsize function, seconds
//   | x, vx, y, vy, z, vz reference state at TL, km and km/s
//   | DT(1..MAXDIM, x), DT(.., y), DT(.., z) differences, km/s^2
//   | KQMAX1 (highest order used plus one) | KQ(x), KQ(y), KQ(z) orders used
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace kelda::native {

// MAXDIM of every type 1 record.
inline constexpr std::int32_t kSpkType1MaxDim = 15;
// The largest MAXDIM of a type 21 segment, as NAIF's toolkit bounds it: the
// evaluation works in fixed storage of this many terms.
inline constexpr std::int32_t kSpkType21MaxDimLimit = 25;

struct MdaPayload {
    std::int32_t max_dim = 0;       // MAXDIM: difference terms per component
    std::int32_t record_size = 0;   // 4 MAXDIM + 11 words
    std::int32_t record_count = 0;  // N
    std::vector<double> records;    // N x record_size, as stored
    std::vector<double> final_epochs_s;  // N record final epochs TL, TDB seconds past J2000
    std::vector<double> directory_s;     // floor(N / 100) directory epochs, as stored
};

// Reads the type 1 or type 21 segment at words start_i..end_i (1-based,
// inclusive) of an open DAF stream. The trailer is checked against the
// descriptor's bounds and the file's size before anything is allocated.
// Runtime errors: "only SPK type 1 and type 21 difference arrays are read
// here", "failed to seek SPK difference array trailer", "failed to read SPK
// difference array trailer", "invalid SPK difference array sizing", "SPK
// difference array length does not match descriptor bounds", "failed to seek
// SPK difference array payload", "failed to read SPK difference array payload".
MdaPayload read_spk_mda_payload(std::istream& in, std::int64_t start_i, std::int64_t end_i, bool little_endian,
                                std::int32_t data_type);
// The same, opening the file at path ("unable to open DAF file").
MdaPayload read_spk_mda_payload_file(const std::string& path, std::int64_t start_i, std::int64_t end_i,
                                     bool little_endian, std::int32_t data_type);

// Checks that a payload can be evaluated; failures are std::invalid_argument
// "<label>: <reason>", in this order: dimensions, final epochs finite and
// strictly increasing, directory equal to every 100th final epoch, every
// record word finite, orders integral with 0 <= KQ < KQMAX1 <= MAXDIM (NAIF's
// toolkit sizes its working storage for KQMAX1 <= MAXDIM, so no valid file
// goes further), and the stepsizes the orders use nonzero.
void validate_mda_payload(const std::string& label, const MdaPayload& payload);

// The state at t_s (TDB seconds past J2000): position in km and velocity in
// km/s. The record is the first whose final epoch is at or after t_s; past
// the last final epoch there is none (std::invalid_argument "SPK evaluator
// record index is outside descriptor payload"). The payload must have been
// validated; t_s is otherwise not checked here.
void mda_state(const MdaPayload& payload, double t_s, double* position, double* velocity);
// The position alone: the same sums, bit for bit.
void mda_position(const MdaPayload& payload, double t_s, double* position);

}  // namespace kelda::native
