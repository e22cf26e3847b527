"""The labelled readers of plain sequences, through the functions that use them."""

import pytest

import _kelda_native as kn


@pytest.mark.parametrize("call, message", [
    (lambda: kn.spk_chebyshev_record([], 0.0), "Evaluator coefficients cannot be empty"),
    (lambda: kn.spk_chebyshev_record([[]], 0.0), "Evaluator coefficients rows cannot be empty"),
    (lambda: kn.spk_chebyshev_record([[1.0, 2.0], [3.0]], 0.0), "Evaluator coefficients rows must have consistent length"),
    (lambda: kn.spk_chebyshev_series_record([], 0, 0.0), "Series evaluator coefficients cannot be empty"),
    (lambda: kn.spk_chebyshev_series_record([[]], 0, 0.0), "Series evaluator coefficients inner dimensions cannot be empty"),
    (lambda: kn.spk_chebyshev_series_record([[[]]], 0, 0.0),
     "Series evaluator coefficients innermost dimension cannot be empty"),
    (lambda: kn.spk_chebyshev_series_record([[[1.0]], [[1.0], [2.0]]], 0, 0.0),
     "Series evaluator coefficients mid dimensions must have consistent length"),
    (lambda: kn.spk_chebyshev_series_record([[[1.0], [1.0, 2.0]]], 0, 0.0),
     "Series evaluator coefficients inner dimensions must have consistent length"),
    (lambda: kn.horner([], 1.0), "Horner coefficients cannot be empty"),
    (lambda: kn.lagrange_interpolate([], [1.0], 0.5), "Lagrange x points cannot be empty"),
    (lambda: kn.lagrange_interpolate([1.0], [], 0.5), "Lagrange y points cannot be empty"),
])
def test_shape_messages(call, message):
    with pytest.raises(RuntimeError) as error:
        call()
    assert str(error.value) == message


def test_any_sized_sequence_of_numbers_is_read():
    as_lists = kn.spk_chebyshev_record([[1.0, 2.0, 3.0]], 0.25)
    assert kn.spk_chebyshev_record(((1, 2, 3),), 0.25) == as_lists
    assert kn.spk_chebyshev_record([range(1, 4)], 0.25) == as_lists
    assert kn.horner((1, 2, 3), 2.0) == kn.horner([1.0, 2.0, 3.0], 2.0)


def test_elements_that_are_not_numbers():
    with pytest.raises(RuntimeError):  # the binding library's cast failure
        kn.horner([1.0, "2"], 1.0)
    with pytest.raises(TypeError):  # an object without a length: the interpreter's own error
        kn.horner(5, 1.0)
