"""Segment routes for the planetary evaluator, found in a kernel's catalog."""

BODIES = ["Sun", "Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto"]

# (target, centre) of the fourteen public routes, in their fixed order.
PUBLIC_ROUTES = [(10, 0), (3, 0), (399, 3), (301, 3), (1, 0), (199, 1), (2, 0), (299, 2),
                 (4, 0), (5, 0), (6, 0), (7, 0), (8, 0), (9, 0)]

# Each body's chain of segments from the solar-system barycentre.
BODY_CHAINS = {
    "Sun": [(10, 0)], "Moon": [(3, 0), (301, 3)], "Mercury": [(1, 0), (199, 1)], "Venus": [(2, 0), (299, 2)],
    "Mars": [(4, 0)], "Jupiter": [(5, 0)], "Saturn": [(6, 0)], "Uranus": [(7, 0)], "Neptune": [(8, 0)],
    "Pluto": [(9, 0)],
}


def segment_spec(catalog: dict, target: int, center: int) -> tuple[int, int, int]:
    """(start_i, end_i, data_type) of the first segment from center to target."""
    for summary in catalog["summaries"]:
        _, _, t, c, _, data_type, start_i, end_i = summary["descriptor"]
        if (t, c) == (target, center):
            return (start_i, end_i, data_type)
    raise KeyError(f"no segment for target {target} relative to {center}")


def planetary_routes(catalog: dict) -> tuple[list, dict]:
    """The public specs and the body specs of a DE-style kernel."""
    public = [segment_spec(catalog, t, c) for t, c in PUBLIC_ROUTES]
    bodies = {name: [segment_spec(catalog, t, c) for t, c in chain] for name, chain in BODY_CHAINS.items()}
    return public, bodies
