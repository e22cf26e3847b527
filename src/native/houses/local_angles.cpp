#include "native/houses/local_angles.hpp"

#include "native/geometry/coordinates.hpp"
#include "native/houses/angles.hpp"
#include "native/time/nutation.hpp"
#include "native/time/sidereal.hpp"

namespace kelda::native {

LocalAngles reduce_local_angles(double jd_ut, double jd_tt, double lat, double lon) {
    const NutationAngles nutation = nutation_2000a(jd_tt);
    const double dpsi = nutation.dpsi * kRadToDeg;
    const double obliquity = mean_obliquity_p03(jd_tt) + nutation.deps * kRadToDeg;
    const double armc = norm360(apparent_sidereal_time(jd_ut, dpsi, obliquity) + lon);
    return {armc,
            obliquity,
            dpsi,
            mc_from_armc(armc, obliquity),
            asc_from_armc(armc, obliquity, lat),
            vertex_from_armc(armc, obliquity, lat),
            east_point_from_armc(armc, obliquity)};
}

}  // namespace kelda::native
