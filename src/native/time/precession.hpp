// Bias-precession and nutation rotations of the apparent-place reductions.
//
// bias_precession_matrix: GCRS (ICRF) to the mean equator and equinox of
// date. Within 50 Julian centuries of J2000 it is the IAU 2006 matrix from
// the Fukushima-Williams angles (Capitaine and Wallace 2006, Hilton et al.
// 2006); beyond, where those polynomials diverge, the long-term precession of
// Vondrak, Capitaine and Wallace (2011, A&A 534, A22, with its 2012
// corrigendum), valid over +-200 000 years, times its first-order ICRS frame
// bias (IERS Conventions 2010, eqs. 5.21 and 5.33).
//
// nutation_matrix: mean to true equator and equinox of date.
//
// Both are frame rotations: a column vector of GCRS coordinates multiplied
// on the left gives the coordinates of date, X = N * PB * P.
#pragma once

#include "native/geometry/vec3.hpp"

namespace kelda::native {

// Beyond this many Julian centuries from J2000 the long-term model is used.
inline constexpr double kIau2006PrecessionCenturies = 50.0;

// jd_tt: Julian day, TT. Nothing is checked; a non-finite epoch gives NaNs.
Mat3 bias_precession_matrix(double jd_tt);

// R1(-(eps_a + deps)) * R3(-dpsi) * R1(eps_a), all in radians: eps_a the
// mean obliquity of date (IAU 2006, mean_obliquity_p03 in radians), dpsi and
// deps the nutation in longitude and obliquity (nutation_2000a).
Mat3 nutation_matrix(double mean_obliquity_rad, double dpsi_rad, double deps_rad);

}  // namespace kelda::native
