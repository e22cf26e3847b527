"""Segment routes for the planetary evaluator, found in a kernel's catalog."""

from kelda_native.ephemeris import BODY_CHAINS, PUBLIC_ROUTES
from kelda_native.ephemeris import PLANETS as BODIES

__all__ = ["BODIES", "BODY_CHAINS", "PUBLIC_ROUTES", "segment_spec", "planetary_routes"]


def segment_spec(catalog: dict, target: int, center: int, jd_tdb: float | None = None) -> tuple[int, int, int]:
    """(start_i, end_i, data_type) of the segment from center to target that serves jd_tdb,
    chosen by the package's rule; without an epoch the kernel must hold one such segment."""
    import _kelda_native_ext

    found = []
    for summary in catalog["summaries"]:
        start_s, end_s, t, c, _, data_type, start_i, end_i = summary["descriptor"]
        if (t, c) == (target, center):
            found.append(((start_s / 86400.0 + 2451545.0, end_s / 86400.0 + 2451545.0), (start_i, end_i, data_type)))
    if not found:
        raise KeyError(f"no segment for target {target} relative to {center}")
    if jd_tdb is None:
        if len(found) > 1:
            raise KeyError(f"{len(found)} segments for target {target} relative to {center}: give an epoch")
        return found[0][1]
    index = _kelda_native_ext.serving_segment([coverage for coverage, _ in found], jd_tdb)
    if index is None:
        raise KeyError(f"no segment for target {target} relative to {center} covers {jd_tdb}")
    return found[index][1]


def planetary_routes(catalog: dict, jd_tdb: float | None = None) -> tuple[list, dict]:
    """The public specs and the body specs of a DE-style kernel (serving jd_tdb, where it splits a body)."""
    public = [segment_spec(catalog, t, c, jd_tdb) for t, c in PUBLIC_ROUTES]
    bodies = {name: [segment_spec(catalog, t, c, jd_tdb) for t, c in chain] for name, chain in BODY_CHAINS.items()}
    return public, bodies
