// Primary-direction arcs: the arc of diurnal rotation that carries a
// promissor to the place of a significator, under the significator's pole
// (Regiomontanus or Topocentric) or by Placidian semi-arc proportions.
// Angles are degrees; arcs are in [0, 360).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelda::native {

// One entry of a speculum, prepared by the caller. name, lon and lat are
// labels carried along; no computation reads them.
class NativeSpeculumPoint {
public:
    std::string name;
    double lon = 0.0;
    double lat = 0.0;
    double ra = 0.0;
    double dec = 0.0;
    double ha = 0.0;   // hour angle, negative east of the meridian
    double dsa = 0.0;  // diurnal semi-arc
    double nsa = 0.0;  // nocturnal semi-arc
    bool upper = true;  // above the horizon: hour angle measured within the diurnal semi-arc
    double f = 0.0;     // Placidian temporal fraction
    bool is_eastern = false;  // oblique ascension (true) or descension (false)
};

// (direct, converse) arcs of one significator-promissor pair.
struct ArcPair {
    double direct = 0.0;
    double converse = 0.0;
};

// Sine of the zenith distance of the pole of the house circle through the
// north and south points of the horizon and a point at (dec, ha), in [0, 1].
// Throws std::invalid_argument for a latitude outside (-90, 90) or non-finite
// coordinates, std::domain_error for a point on the horizon's north-south axis
// (except a celestial pole seen from the equator, where the result is 1).
double campanus_regio_sin_zenith_distance(double dec, double ha, double geo_lat);

// Pole height of the Regiomontanus circle of position through (dec, ha).
double regiomontanus_pole_height(double dec, double ha, double geo_lat);

// Pole height by the Topocentric law: tan(pole) = tan(lat) times the point's
// fraction of its diurnal (upper) or nocturnal semi-arc.
double topocentric_pole_height(double ha, double dsa, double nsa, bool upper, double geo_lat);

// Oblique ascension (eastern) or descension of a point under a pole.
double under_pole_w(double ra, double dec, double pole_deg, bool is_eastern);

// Direct arc from significator to promissor, both projected under one pole;
// the significator is projected (and checked) first.
double under_pole_arc_native(double sig_ra, double sig_dec, bool sig_is_eastern, double prom_ra, double prom_dec,
                             double pole_deg);
double regiomontanus_under_pole_arc(double sig_ra, double sig_dec, double sig_ha, bool sig_is_eastern,
                                    double prom_ra, double prom_dec, double geo_lat);
double topocentric_under_pole_arc(double sig_ra, double sig_dec, double sig_ha, double sig_dsa, double sig_nsa,
                                  bool sig_upper, bool sig_is_eastern, double prom_ra, double prom_dec,
                                  double geo_lat);

// Hour angle at which a point stands at temporal fraction f of its semi-arcs:
// |f| <= 1 within the diurnal semi-arc, beyond it continued into the nocturnal one.
double placidian_required_ha(double f, double dsa, double nsa);
double placidian_mundane_arc(double sig_f, double prom_ha, double prom_dsa, double prom_nsa);

// Under-pole (direct, converse) arcs; the method's first character selects the
// pole: C, M or R the Regiomontanus pole, T the Topocentric pole.
// Throws std::invalid_argument for an empty or unknown method code, and the
// errors of the pole and oblique-ascension functions.
ArcPair under_pole_pair_arcs(const NativeSpeculumPoint& sig, const NativeSpeculumPoint& prom, double geo_lat,
                             std::string_view method);

// Placidian (direct, converse) arcs. A converse mode starting with N or n
// takes the converse as 360 - direct; any other (or none) exchanges the roles.
ArcPair placidian_pair_arcs(const NativeSpeculumPoint& sig, const NativeSpeculumPoint& prom,
                            std::string_view converse_mode);

// N x N matrices, row-major: element i * N + j is the pair result with
// points[i] as significator and points[j] as promissor; the diagonal is
// (0, 0). Rows run on the OpenMP team when N > 4, on the calling thread
// otherwise. A failing pair makes the whole call throw that pair's exception;
// when several fail, the first in row-major order, as a sequential loop would.
std::vector<ArcPair> under_pole_arcs_matrix(const std::vector<NativeSpeculumPoint>& points, double geo_lat,
                                            std::string_view method);
std::vector<ArcPair> placidian_arcs_matrix(const std::vector<NativeSpeculumPoint>& points,
                                           std::string_view converse_mode);

}  // namespace kelda::native
