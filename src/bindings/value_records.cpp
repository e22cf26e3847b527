// Pickling, equality by value and a readable repr for every plain record the
// module returns, so that results can leave a worker process and be compared
// and printed. Run after the whole surface is registered: it only completes
// classes that already exist.
#include "bindings/registration.hpp"
#include "bindings/value_record.hpp"
#include "native/events/eclipses.hpp"
#include "native/events/occultations.hpp"
#include "native/events/penumbral.hpp"
#include "native/events/search_pool.hpp"
#include "native/geometry/vec3.hpp"
#include "native/houses/primary_directions.hpp"
#include "native/lola/bulk.hpp"
#include "native/lola/hull.hpp"
#include "native/lola/point_cloud.hpp"
#include "native/lola/sky_plane.hpp"
#include "native/visibility/heliacal.hpp"

namespace kelda::bindings {

namespace kn = kelda::native;
namespace lola = kelda::native::lola;

namespace {

// The point cloud keeps its coordinates private and checks them on
// construction, so it is rebuilt through its constructor. A large cloud
// prints its size only.
void point_cloud_values(py::module_& m) {
    using Cloud = lola::LolaPointCloud;
    using State = py::typing::Tuple<py::object, py::ellipsis>;
    constexpr std::size_t kPrintedPoints = 10;
    auto cls = py::reinterpret_borrow<py::class_<Cloud>>(m.attr("LolaPointCloud"));
    cls.def(
           "__eq__",
           [](const Cloud& self, const py::object& other) {
               if (!py::isinstance<Cloud>(other)) return false;
               const Cloud& o = other.cast<const Cloud&>();
               return self.x() == o.x() && self.y() == o.y() && self.z() == o.z();
           },
           py::arg("other"), "Whether other is a point cloud with the same coordinates in the same order.")
        .def(
            "__repr__",
            [](const Cloud& self) {
                std::string out = "LolaPointCloud(size=" + std::to_string(self.size());
                if (self.size() <= kPrintedPoints) {
                    out += ", x=" + py::repr(py::cast(self.x())).cast<std::string>();
                    out += ", y=" + py::repr(py::cast(self.y())).cast<std::string>();
                    out += ", z=" + py::repr(py::cast(self.z())).cast<std::string>();
                }
                return out + ")";
            },
            "The cloud's size, and its coordinates (km) when it holds ten points or fewer.")
        .def(py::pickle([](const Cloud& self) -> State { return py::make_tuple(self.x(), self.y(), self.z()); },
                        [](const State& state) {
                            if (state.size() != 3) {
                                throw std::invalid_argument("pickled state of LolaPointCloud must hold 3 fields");
                            }
                            return Cloud(state[0].cast<std::vector<double>>(), state[1].cast<std::vector<double>>(),
                                         state[2].cast<std::vector<double>>());
                        }));
}

}  // namespace

void register_value_records(py::module_& m) {
    using Scan = kn::PenumbralClearanceScan;
    using Candidate = kn::PenumbralEnvelopeCandidate;
    using Point = kn::NativeSpeculumPoint;
    using Maxima = lola::SkyPlanePaBinMaxima;
    using Projection = lola::SkyPlaneProjection;

    // Read-only results: hashable as well.
    frozen_value_record(m, "PenumbralClearanceScan", field("sampled_maximum", &Scan::sampled_maximum),
                        field("local_maximum_brackets", &Scan::local_maximum_brackets));
    frozen_value_record(m, "PenumbralEnvelopeCandidate", field("azimuth_rad", &Candidate::azimuth_rad),
                        field("xyz_itrf_km", &Candidate::xyz_itrf_km), field("latitude_deg", &Candidate::latitude_deg),
                        field("longitude_deg", &Candidate::longitude_deg),
                        field("signed_half_chord_sq_km2", &Candidate::signed_half_chord_sq_km2));
    frozen_value_record(m, "OccultationEvent", field("t_mid", &kn::OccultationEvent::t_mid),
                        field("separation_min", &kn::OccultationEvent::separation_min),
                        field("t_start", &kn::OccultationEvent::t_start), field("t_end", &kn::OccultationEvent::t_end),
                        field("is_total", &kn::OccultationEvent::is_total));
    frozen_value_record(m, "SearchResult", field("type", &kn::SearchResult::type), field("jd", &kn::SearchResult::jd),
                        field("description", &kn::SearchResult::description),
                        field("value", &kn::SearchResult::value));
    frozen_value_record(m, "HeliacalEvent", field("event_kind", &kn::HeliacalEvent::event_kind),
                        field("jd_ut", &kn::HeliacalEvent::jd_ut), field("is_found", &kn::HeliacalEvent::is_found),
                        field("arcus_visionis", &kn::HeliacalEvent::arcus_visionis),
                        field("elongation", &kn::HeliacalEvent::elongation),
                        field("star_altitude", &kn::HeliacalEvent::star_altitude),
                        field("day_offset", &kn::HeliacalEvent::day_offset));

    // Records with writable fields.
    value_record(m, "Vec3", field("x", &kn::Vec3::x), field("y", &kn::Vec3::y), field("z", &kn::Vec3::z));
    value_record(m, "Mat3", field("data", &kn::Mat3::data));
    value_record(m, "NativeSpeculumPoint", field("name", &Point::name), field("lon", &Point::lon),
                 field("lat", &Point::lat), field("ra", &Point::ra), field("dec", &Point::dec), field("ha", &Point::ha),
                 field("dsa", &Point::dsa), field("nsa", &Point::nsa), field("upper", &Point::upper),
                 field("f", &Point::f), field("is_eastern", &Point::is_eastern));
    value_record(m, "Event", field("type", &kn::Event::type), field("t_mid", &kn::Event::t_mid),
                 field("t_start", &kn::Event::t_start), field("t_end", &kn::Event::t_end),
                 field("value", &kn::Event::value), field("description", &kn::Event::description));
    value_record(m, "SphericalCoords", field("lon_deg", &lola::SphericalCoords::lon_deg),
                 field("lat_deg", &lola::SphericalCoords::lat_deg),
                 field("radius_km", &lola::SphericalCoords::radius_km));
    value_record(m, "SkyPlaneProjection", field("east_km", &Projection::east_km),
                 field("north_km", &Projection::north_km), field("radius_km", &Projection::radius_km),
                 field("pa_deg", &Projection::pa_deg));
    value_record(m, "SkyPlanePaBinMaxima", field("bin_indices", &Maxima::bin_indices),
                 field("bin_centers_unwrapped_deg", &Maxima::bin_centers_unwrapped_deg),
                 field("radii_km", &Maxima::radii_km), field("point_indices", &Maxima::point_indices),
                 field("bin_count", &Maxima::bin_count),
                 field("admitted_source_point_count", &Maxima::admitted_source_point_count));
    value_record(m, "MaxPerBin", field("bins", &lola::MaxPerBin::bins), field("radii_km", &lola::MaxPerBin::radii_km),
                 field("point_indices", &lola::MaxPerBin::point_indices));
    value_record(m, "Point2D", field("x", &lola::Point2D::x), field("y", &lola::Point2D::y));
    point_cloud_values(m);
}

}  // namespace kelda::bindings
