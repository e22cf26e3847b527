// An open binary PCK kernel of type 2 segments: Chebyshev series of the three
// Euler angles that orient a body-fixed frame relative to J2000.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "native/ephemeris/segment_evaluator.hpp"
#include "native/geometry/vec3.hpp"
#include "native/naif/daf.hpp"

namespace kelda::native {

struct PckDescriptor {
    std::string name;
    double start = 0.0;  // covered span, TDB seconds past J2000
    double end = 0.0;
    std::int32_t frame_class_id = 0;
    std::int32_t inertial_frame = 0;
    std::int32_t data_type = 0;
    std::int32_t start_address = 0;
    std::int32_t end_address = 0;
};

// The rotation from the inertial frame to the body-fixed frame for Euler
// angles phi, delta, w (radians): R3(w) R1(delta) R3(phi).
Mat3 pck_rotation_from_euler(double phi, double delta, double w);

// Thread-safe like SpkKernelHandle; the segment cache has no limit (one entry
// per segment evaluated) and is emptied by close().
class PckKernelHandle {
public:
    // Opens and validates every descriptor (runtime errors: "unable to open
    // DAF file", "PCK catalog requires a DAF/PCK ND=2 NI=5 kernel", "PCK summary
    // requires ND=2 and NI=5", "PCK descriptor metadata is invalid", "PCK kernel
    // contains no segments", "only PCK type 2 segments are supported", "PCK
    // segment inertial frame must be J2000 (frame 1)").
    explicit PckKernelHandle(std::string path);

    PckKernelHandle(const PckKernelHandle&) = delete;
    PckKernelHandle& operator=(const PckKernelHandle&) = delete;

    const DafCatalog& catalog() const { return catalog_; }
    const std::vector<PckDescriptor>& descriptors() const { return descriptors_; }

    // First and last Julian day (TDB) covered for the frame, gaps ignored;
    // std::invalid_argument "PCK frame class ID is not present in the kernel".
    std::array<double, 2> coverage(std::int32_t frame_class_id) const;

    // phi, delta, w (radians) at jd_tdb from the last segment in the file that
    // covers it. std::invalid_argument "PCK evaluation epoch must be finite JD
    // TDB", std::out_of_range "PCK epoch is outside descriptor coverage",
    // std::runtime_error "native PCK kernel handle is closed" or "PCK type 2
    // evaluation produced non-finite Euler angles".
    std::array<double, 3> euler_angles(double jd_tdb, std::int32_t frame_class_id);

    // pck_rotation_from_euler of euler_angles.
    Mat3 rotation_matrix(double jd_tdb, std::int32_t frame_class_id);

    std::size_t segment_cache_size();
    void close();

private:
    SpkSegmentEvaluatorPtr segment_evaluator(const PckDescriptor& descriptor);

    const std::string path_;
    std::mutex mutex_;
    std::ifstream stream_;
    DafCatalog catalog_;
    std::vector<PckDescriptor> descriptors_;
    bool closed_ = false;
    std::map<std::pair<std::int32_t, std::int32_t>, SpkSegmentEvaluatorPtr> cache_;
};

}  // namespace kelda::native
