"""Evaluators composed from the segments of a DE-style kernel."""

import _kelda_native as kn


def segment_evaluators(handle) -> dict:
    """Every segment of an open SPK kernel as an evaluator, keyed by (centre, target)."""
    segments = {}
    for summary in handle.catalog()["summaries"]:
        _, _, target, center, _, data_type, start_i, end_i = summary["descriptor"]
        segments[center, target] = handle.load_segment_evaluator(start_i, end_i, data_type)
    return segments


def geocentric_evaluators(handle, tt: bool = False) -> dict:
    """Geocentric Sun and Moon, the barycentric Earth, and geocentric planet barycentres (1-9),
    taking TDB epochs, or TT epochs when tt is true."""
    seg = segment_evaluators(handle)
    earth = kn.SumEvaluator(seg[0, 3], seg[3, 399])
    out = {"sun": kn.RelativeEvaluator(seg[0, 10], earth),
           "moon": kn.RelativeEvaluator(seg[3, 301], seg[3, 399]),
           "earth": earth}
    for target in range(1, 10):
        out[target] = kn.RelativeEvaluator(seg[0, target], earth)
    if tt:
        out = {name: kn.TtToTdbEvaluator(evaluator) for name, evaluator in out.items()}
    return out
