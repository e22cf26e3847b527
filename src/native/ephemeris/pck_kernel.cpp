#include "native/ephemeris/pck_kernel.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "native/constants/messages.hpp"
#include "native/naif/spk_payload.hpp"

namespace kelda::native {

namespace {

constexpr std::int32_t kJ2000FrameId = 1;

PckDescriptor pck_descriptor_from(const DafSummary& s) {
    if (s.doubles.size() != 2 || s.ints.size() != 5) throw std::runtime_error("PCK summary requires ND=2 and NI=5");
    PckDescriptor d{s.name, s.doubles[0], s.doubles[1], s.ints[0], s.ints[1], s.ints[2], s.ints[3], s.ints[4]};
    if (!std::isfinite(d.start) || !std::isfinite(d.end) || !(d.start <= d.end) || d.start_address < 1 ||
        d.end_address < d.start_address) {
        throw std::runtime_error("PCK descriptor metadata is invalid");
    }
    return d;
}

}  // namespace

Mat3 pck_rotation_from_euler(double phi, double delta, double w) {
    const double c1 = std::cos(phi), s1 = std::sin(phi);
    const double c2 = std::cos(delta), s2 = std::sin(delta);
    const double c3 = std::cos(w), s3 = std::sin(w);
    Mat3 m;
    m.data = {{{c3 * c1 - s3 * c2 * s1, c3 * s1 + s3 * c2 * c1, s3 * s2},
               {-s3 * c1 - c3 * c2 * s1, -s3 * s1 + c3 * c2 * c1, c3 * s2},
               {s2 * s1, -s2 * c1, c2}}};
    return m;
}

PckKernelHandle::PckKernelHandle(std::string path) : path_(std::move(path)), stream_(path_, std::ios::binary) {
    if (!stream_.is_open()) throw std::runtime_error(kDafOpenFailed);
    catalog_ = read_daf_catalog(stream_);
    if (catalog_.locidw != "DAF/PCK" || catalog_.nd != 2 || catalog_.ni != 5) {
        throw std::runtime_error("PCK catalog requires a DAF/PCK ND=2 NI=5 kernel");
    }
    descriptors_.reserve(catalog_.summaries.size());
    for (const DafSummary& s : catalog_.summaries) descriptors_.push_back(pck_descriptor_from(s));
    if (descriptors_.empty()) throw std::runtime_error("PCK kernel contains no segments");
    for (const PckDescriptor& d : descriptors_) {
        if (d.data_type != 2) throw std::runtime_error("only PCK type 2 segments are supported");
        if (d.inertial_frame != kJ2000FrameId) {
            throw std::runtime_error("PCK segment inertial frame must be J2000 (frame 1)");
        }
    }
}

std::array<double, 2> PckKernelHandle::coverage(std::int32_t frame_class_id) const {
    bool found = false;
    double first = 0.0, last = 0.0;
    for (const PckDescriptor& d : descriptors_) {
        if (d.frame_class_id != frame_class_id) continue;
        first = found ? std::min(first, d.start) : d.start;
        last = found ? std::max(last, d.end) : d.end;
        found = true;
    }
    if (!found) throw std::invalid_argument("PCK frame class ID is not present in the kernel");
    return {first / kSecondsPerDay + kJ2000, last / kSecondsPerDay + kJ2000};
}

SpkSegmentEvaluatorPtr PckKernelHandle::segment_evaluator(const PckDescriptor& d) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) throw std::runtime_error("native PCK kernel handle is closed");
    const auto key = std::make_pair(d.start_address, d.end_address);
    if (const auto it = cache_.find(key); it != cache_.end()) return it->second;
    SpkSegment segment;
    segment.data_type = 2;
    segment.start_jd = d.start / kSecondsPerDay + kJ2000;
    segment.end_jd = d.end / kSecondsPerDay + kJ2000;
    segment.chebyshev = read_spk_chebyshev_payload(stream_, d.start_address, d.end_address, catalog_.little_endian,
                                                   2, CoefficientOrder::ascending);
    auto evaluator = std::make_shared<SpkSegmentEvaluator>(std::move(segment));
    cache_.emplace(key, evaluator);
    return evaluator;
}

std::array<double, 3> PckKernelHandle::euler_angles(double jd_tdb, std::int32_t frame_class_id) {
    if (!std::isfinite(jd_tdb)) throw std::invalid_argument("PCK evaluation epoch must be finite JD TDB");
    const double seconds = (jd_tdb - kJ2000) * kSecondsPerDay;
    // Later segments take precedence over earlier ones.
    const auto it = std::find_if(descriptors_.rbegin(), descriptors_.rend(), [&](const PckDescriptor& d) {
        return d.frame_class_id == frame_class_id && d.start <= seconds && seconds <= d.end;
    });
    if (it == descriptors_.rend()) throw std::out_of_range("PCK epoch is outside descriptor coverage");
    const std::array<double, 3> angles = segment_evaluator(*it)->position(jd_tdb, 0.0);
    for (double a : angles) {
        if (!std::isfinite(a)) throw std::runtime_error("PCK type 2 evaluation produced non-finite Euler angles");
    }
    return angles;
}

Mat3 PckKernelHandle::rotation_matrix(double jd_tdb, std::int32_t frame_class_id) {
    const std::array<double, 3> a = euler_angles(jd_tdb, frame_class_id);
    return pck_rotation_from_euler(a[0], a[1], a[2]);
}

std::size_t PckKernelHandle::segment_cache_size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return cache_.size();
}

void PckKernelHandle::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    cache_.clear();
    stream_.close();
    closed_ = true;
}

}  // namespace kelda::native
