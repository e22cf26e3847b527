// All local angles of a moment and a place at once.
#pragma once

namespace kelda::native {

struct LocalAngles {
    double armc;                // right ascension of the meridian
    double true_obliquity;      // IAU 2006 mean obliquity plus nutation in obliquity
    double nutation_longitude;  // IAU 2000A nutation in longitude
    double mc;
    double asc;
    double vertex;
    double east_point;
};

// Degrees throughout. Apparent sidereal time at jd_ut with the IAU 2000A
// nutation and IAU 2006 obliquity at jd_tt, shifted by the east longitude;
// the angles follow from it. Throws std::runtime_error when no nutation
// tables are registered.
LocalAngles reduce_local_angles(double jd_ut, double jd_tt, double lat, double lon);

}  // namespace kelda::native
