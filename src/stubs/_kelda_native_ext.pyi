"""
Native additions of the kelda_native package
"""
from __future__ import annotations
import _kelda_native
import collections.abc
import numpy
import numpy.typing
import typing
__all__: list[str] = ['ApparentEvaluator', 'ApparentOfDate', 'JUPITER_DEFLECTION_KM', 'SATURN_DEFLECTION_KM', 'SUN_DEFLECTION_KM', 'SegmentChainEvaluator', 'bias_precession_matrices', 'evaluate_states', 'mean_obliquities', 'nutation_and_obliquity', 'nutation_matrices', 'nutation_with_rates', 'true_frames']
class ApparentOfDate:
    """
    Apparent geocentric ecliptic positions of date of a NativePlanetaryEvaluator's
    bodies, with the true frame of date computed natively.
    """
    def __init__(self, evaluator: _kelda_native.NativePlanetaryEvaluator, public_specs: collections.abc.Iterable[typing.Any], body_specs: dict[typing.Any, typing.Any]) -> None:
        ...
    def evaluate(self, bodies: collections.abc.Sequence[str], jd_tt: typing.SupportsFloat | typing.SupportsIndex, jd_tdb: typing.SupportsFloat | typing.SupportsIndex, step_days: typing.SupportsFloat | typing.SupportsIndex = 0.01) -> numpy.typing.NDArray[numpy.float64]:
        """
        An array (n, 5): longitude and latitude (degrees), distance (km), longitude speed
        (degrees per day) and retrograde (1.0 or 0.0) of each body, in the true ecliptic and
        equinox of date.
        """
    def evaluate_many(self, bodies: collections.abc.Sequence[str], jd_tt: typing.Annotated[numpy.typing.ArrayLike, numpy.float64], jd_tdb: typing.Annotated[numpy.typing.ArrayLike, numpy.float64], step_days: typing.SupportsFloat | typing.SupportsIndex = 0.01) -> numpy.typing.NDArray[numpy.float64]:
        """
        evaluate() at each of the epochs of two 1-d arrays: an array (epochs, bodies, 5), the lock
        released throughout; Ctrl-C stops it between epochs.
        """
class SegmentChainEvaluator(_kelda_native.IEvaluator):
    """
    The state of a body relative to another, summed from SPK segments: km and km/day on the
    kernel's axes at TDB Julian days, whatever the segment types. links is a list of
    (sign, [SpkSegmentEvaluator, ...]) with sign +1 or -1; at an epoch each link uses the last
    of its segments that covers it.
    """
    def __init__(self, links: collections.abc.Sequence[tuple[typing.SupportsFloat | typing.SupportsIndex, collections.abc.Sequence[_kelda_native.SpkSegmentEvaluator]]]) -> None:
        ...
    def states(self, epochs: typing.Annotated[numpy.typing.ArrayLike, numpy.float64]) -> numpy.typing.NDArray[numpy.float64]:
        """
        States at a 1-d array of TDB Julian days: a new array (n, 6), km and km/day.
        """
    @property
    def end_jd(self) -> float:
        """
        Last TDB Julian day every link covers.
        """
    @property
    def start_jd(self) -> float:
        """
        First TDB Julian day every link covers.
        """
class ApparentEvaluator(_kelda_native.IEvaluator):
    """
    Apparent position of a body seen from an observer, in the true ecliptic and equinox of date.
    
    ``target`` and ``observer`` give barycentric states (km, km/day, ICRF axes) at epochs of one
    time scale (TT or TDB); ``deflectors`` is a sequence of (barycentric evaluator, 2GM/c^2 in km)
    pairs whose gravity bends the light (the Sun, Jupiter, Saturn). The state at epoch t is the
    light-time-corrected, deflected and aberrated vector from the observer to the target, rotated
    into the true ecliptic and equinox of t (IAU 2006/2000A), in km, so atan2(y, x) is the apparent
    ecliptic longitude of date. The velocity (km/day) is the derivative of that apparent vector
    when ``with_velocity`` is true, and zero otherwise (a third of the cost).
    
    ``axes="gcrs"`` keeps the inputs' ICRF axes instead of rotating into the ecliptic of date: angles
    between bodies and distances are the same, and the costly nutation series is skipped.
    
    In the ecliptic of date the IAU 2000A nutation tables must be registered
    (kelda_native.ensure_ready()).
    """
    def __init__(self, target: _kelda_native.IEvaluator, observer: _kelda_native.IEvaluator, deflectors: collections.abc.Sequence[tuple[_kelda_native.IEvaluator, typing.SupportsFloat | typing.SupportsIndex]] = [], with_velocity: bool = True, *, axes: str = 'ecliptic of date') -> None:
        ...
    @property
    def axes(self) -> str:
        """
        The axes of the state: "ecliptic of date" or "gcrs".
        """
    @property
    def with_velocity(self) -> bool:
        """
        Whether the state carries the apparent velocity.
        """
def bias_precession_matrices(jd_tt: typing.Annotated[numpy.typing.ArrayLike, numpy.float64]) -> numpy.typing.NDArray[numpy.float64]:
    """
    GCRS to mean equator and equinox of date (IAU 2006; long-term model beyond 50 centuries):
    an array of shape jd_tt.shape + (3, 3) from TT Julian days.
    """
def evaluate_states(evaluator: _kelda_native.IEvaluator, epochs: typing.Annotated[numpy.typing.ArrayLike, numpy.float64]) -> numpy.typing.NDArray[numpy.float64]:
    """
    States of any IEvaluator at a 1-d array of epochs: a new array (n, 6), in its units.
    """
def mean_obliquities(jd_tt: typing.Annotated[numpy.typing.ArrayLike, numpy.float64]) -> numpy.typing.NDArray[numpy.float64]:
    """
    IAU 2006 mean obliquity of the ecliptic in degrees, of the shape of jd_tt (TT Julian days).
    """
def nutation_and_obliquity(jd_tt: typing.Annotated[numpy.typing.ArrayLike, numpy.float64]) -> numpy.typing.NDArray[numpy.float64]:
    """
    IAU 2006 mean obliquity and IAU 2000A nutation in longitude and obliquity, degrees:
    an array of shape jd_tt.shape + (3,) from TT Julian days. Needs the nutation series registered.
    """
def nutation_matrices(jd_tt: typing.Annotated[numpy.typing.ArrayLike, numpy.float64]) -> numpy.typing.NDArray[numpy.float64]:
    """
    Mean to true equator and equinox of date, R1(-(eps+deps)) R3(-dpsi) R1(eps):
    an array of shape jd_tt.shape + (3, 3) from TT Julian days.
    """
def nutation_with_rates(jd_tt: typing.Annotated[numpy.typing.ArrayLike, numpy.float64]) -> numpy.typing.NDArray[numpy.float64]:
    """
    IAU 2000A nutation in longitude and obliquity (degrees) and their rates (degrees per day):
    an array of shape jd_tt.shape + (4,) from TT Julian days.
    """
def true_frames(jd_tt: typing.Annotated[numpy.typing.ArrayLike, numpy.float64]) -> tuple[numpy.typing.NDArray[numpy.float64], numpy.typing.NDArray[numpy.float64]]:
    """
    GCRS to true equator and equinox of date and the true obliquity in degrees:
    (matrices of shape jd_tt.shape + (3, 3), obliquities of shape jd_tt.shape) from TT Julian days.
    """
JUPITER_DEFLECTION_KM: float = 0.00282
SATURN_DEFLECTION_KM: float = 0.000838
SUN_DEFLECTION_KM: float = 2.95325008
