// Earth rotation angle and Greenwich sidereal time (IAU 2000 ERA, IAU 2006
// GMST, apparent sidereal time with the IERS 2003 complementary terms of the
// equation of the equinoxes). One UT Julian day serves for everything: the
// polynomial uses Julian centuries of the same epoch. Degrees in [0, 360);
// nothing is checked, non-finite input gives a non-finite result.
#pragma once

namespace kelda::native {

double earth_rotation_angle(double jd_ut);

double greenwich_mean_sidereal_time(double jd_ut);

// nutation_longitude_deg is the nutation in longitude, obliquity_deg the
// obliquity of the ecliptic used for the equation of the equinoxes.
double apparent_sidereal_time(double jd_ut, double nutation_longitude_deg, double obliquity_deg);

}  // namespace kelda::native
