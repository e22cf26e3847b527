// House cusps under seven systems: Campanus (C), Equal from the Ascendant (E),
// Koch (K), Porphyry (O), Placidus (P), Regiomontanus (R) and Whole sign (W).
#pragma once

#include <array>
#include <string_view>

namespace kelda::native {

// Cusps 1..12 as elements 0..11, ecliptic longitudes in degrees.
using HouseCusps = std::array<double, 12>;

// The system is chosen by the first character of `system`, case-sensitively.
// E, W and O divide the ecliptic from the given `asc` (and `mc` for O); P, K,
// R and C ignore both and work from armc, obliquity and lat.
// Throws std::invalid_argument for an empty or unknown code,
// std::domain_error when a Placidus semi-arc is undefined (circumpolar
// ecliptic degrees) or its iteration does not converge (inside the polar
// circle) or Regiomontanus is asked for at a pole (|lat| >= 90), and
// std::runtime_error when a house circle coincides with the ecliptic.
HouseCusps calculate_houses_cusps(double armc, double obliquity, double lat, double asc, double mc,
                                  std::string_view system);

}  // namespace kelda::native
