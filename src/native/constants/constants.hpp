// The numbers the whole core shares: angle units, the time units and epoch,
// and the physical constants with their sources. A routine's own tuning
// (tolerances, step sizes, iteration limits) stays beside the routine.
#pragma once

namespace kelda::native {

// Angles.
inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kDegToRad = 0.017453292519943295;
inline constexpr double kRadToDeg = 57.29577951308232;
inline constexpr double kArcsecToRad = 4.84813681109536e-6;
inline constexpr double kMasToRad = kArcsecToRad / 1000.0;
inline constexpr double kMicroArcsecToRad = 4.84813681109536e-12;
inline constexpr double kArcsecondsPerRadian = 206264.80624709636;

// Time: the Julian day of J2000.0 (2000 January 1, 12h) and the units of
// Julian days, years and centuries.
inline constexpr double kJ2000 = 2451545.0;
inline constexpr double kDaysPerJulianCentury = 36525.0;
inline constexpr double kDaysPerJulianYear = 365.25;
inline constexpr double kSecondsPerDay = 86400.0;
inline constexpr double kSecondsPerJulianYear = 31557600.0;
// TT - TAI in seconds (exact, by the definition of TT).
inline constexpr double kTtMinusTaiSeconds = 32.184;

// The astronomical unit in km (IAU 2012 Resolution B2, exact).
inline constexpr double kAstronomicalUnitKm = 149597870.7;
// The speed of light, 299792.458 km/s (exact), in km per day, and the light
// time of one astronomical unit in days.
inline constexpr double kLightKmPerDay = 25902068371.199997;
inline constexpr double kLightDaysPerAu = 0.005775518331436996;

// Light deflection: 2GM/c^2 in km of the Sun, Jupiter and Saturn, the
// coefficients of every apparent-place computation.
inline constexpr double kSunDeflectionKm = 2.95325008;
inline constexpr double kJupiterDeflectionKm = 0.00282;
inline constexpr double kSaturnDeflectionKm = 0.000838;

// WGS-84: equatorial and polar radius (km), first eccentricity squared and
// one minus it.
inline constexpr double kWgs84A = 6378.137;
inline constexpr double kWgs84B = 6356.752314245179;
inline constexpr double kWgs84E2 = 0.0066943799901413165;
inline constexpr double kWgs84OneMinusE2 = 0.9933056200098587;

// Radii in km for eclipse and occultation geometry. The Sun: the IAU 2015
// Resolution B3 nominal radius, the photosphere's as measured by solar
// diameter campaigns (695,700 km); the older 696,000 km is the
// pre-2015 textbook figure and 696,340 km a rounded helioseismic one, both
// within 0.1 %, but a nominal value keeps every result reproducible against
// references that use it. The Moon: the IAU mean radius used for eclipse
// contacts (1737.4 km). The Earth: the WGS-84 equatorial radius.
inline constexpr double kSunRadiusKm = 695700.0;
inline constexpr double kMoonRadiusKm = 1737.4;
inline constexpr double kEarthRadiusKm = kWgs84A;

}  // namespace kelda::native
