"""Bad arguments raise TypeError or ValueError with a message that names
the function and the argument and says what was expected; the caller's
arrays are never written, on errors and on good calls alike."""

import copy
import textwrap

import numpy as np
import pytest

import pixtv
from layouts import make_image, same_bits

F = make_image(6, 5, seed=1)
REGION = np.zeros((6, 5), bool)
REGION[2:4, 1:3] = True
HUGE = np.broadcast_to(np.zeros(1), (2**31, 1))

# function, arguments, keyword arguments, exception, message pattern
BAD_CALLS = [
    (pixtv.calmpix, (F.astype(np.int64), 1.0), {}, TypeError,
     r"calmpix: f must be a 2-D array of real floating type .*got an int64 array .*astype"),
    (pixtv.calmpix, (F > 0.5, 1.0), {}, TypeError, r"f must be .*got a bool array"),
    (pixtv.calmpix, (F + 0j, 1.0), {}, TypeError, r"got a complex128 array.*real and the imag"),
    (pixtv.calmpix, (F.astype(object), 1.0), {}, TypeError, r"got an object array"),
    (pixtv.calmpix, (np.array([["a", "b"]]), 1.0), {}, TypeError, r"got a <U1 array"),
    (pixtv.calmpix, ([[1.0, 2.0], [3.0]], 1.0), {}, TypeError, r"calmpix: f must be .*list"),
    (pixtv.calmpix, (np.ma.masked_less(F, 0.5), 1.0), {}, TypeError, r"masked array"),
    (pixtv.calmpix, (np.zeros((2, 3, 4)), 1.0), {}, ValueError,
     r"f must be a 2-D array.*shape \(2, 3, 4\)"),
    (pixtv.calmpix, (np.zeros(7), 1.0), {}, ValueError, r"f must be a 2-D array.*shape \(7,\)"),
    (pixtv.calmpix, (np.zeros((0, 5)), 1.0), {}, ValueError,
     r"f must have at least one pixel, got shape \(0, 5\)"),
    (pixtv.calmpix, (HUGE, 1.0), {}, ValueError, r"at most 2147483647 rows, columns and pixels"),
    (pixtv.calmpix, (F, "1"), {}, TypeError, r"calmpix: alpha must be a real number, got str"),
    (pixtv.calmpix, (F, 1j), {}, TypeError, r"alpha must be a real number, got complex"),
    (pixtv.calmpix, (F, None), {}, TypeError, r"alpha must be a real number, got NoneType"),
    (pixtv.calmpix, (F, np.array([1.0, 2.0])), {}, TypeError,
     r"alpha must be a real number, got a float64 array of shape \(2,\)"),
    (pixtv.calmpix, (F, 1.0), {"tol": [1.0]}, TypeError, r"tol must be a real number, got list"),
    (pixtv.calmpix, (F, 1.0), {"max_iter": 10**400}, ValueError, r"max_iter = 1000.* float64"),
    (pixtv.calmpix, (F, 1.0), {"schedule": "cubic"}, ValueError,
     r"schedule must be 'quadratic' or 'linear' .*got 'cubic'"),
    (pixtv.calmpix, (F, 1.0), {"schedule": None}, TypeError, r"schedule must be a real number"),
    (pixtv.calmpix, (F, 1.0), {"eps": 0}, ValueError, r"eps = 0 there is no default L"),
    (pixtv.calmpix, (F,), {}, TypeError, r"alpha"),
    (pixtv.fillpix, (F.astype(np.float64).astype(np.int32), REGION), {}, TypeError,
     r"fillpix: f must be .*got an int32 array"),
    (pixtv.fillpix, (F, REGION.astype(np.uint8)), {}, TypeError,
     r"fillpix: region_mask must be a boolean array of f's shape \(6, 5\), got a uint8 array"
     r".*np.zeros\(f.shape, bool\)"),
    (pixtv.fillpix, (F, np.flatnonzero(REGION)), {}, TypeError, r"region_mask must be a bool"),
    (pixtv.fillpix, (F, REGION.T), {}, ValueError,
     r"region_mask must be a boolean array of f's shape \(6, 5\), got shape \(5, 6\)"),
    (pixtv.fillpix, (F, REGION, np.ones((6, 5))), {}, TypeError,
     r"data_mask must be a boolean array .*got a float64 array"),
    (pixtv.fillpix, (F, REGION, np.ones((6, 6), bool)), {}, ValueError,
     r"data_mask must be .*got shape \(6, 6\)"),
    # Two pixels in no mask; the first in column order is named.
    (pixtv.fillpix, (F, REGION, ~REGION & ~np.isin(np.arange(30).reshape(6, 5), [9, 13])),
     {"data_radius": 0.5}, ValueError,
     r"pixel \(2, 3\) is in neither region_mask nor data_mask, but with a nonzero "
     r"data_radius every pixel must be in at least one of them"),
    (pixtv.fillpix, (F, REGION, np.zeros((6, 5), bool)), {}, ValueError,
     r"data_mask has no pixel.*give region_centre"),
    (pixtv.fillpix, (F, REGION), {"data_radius": "0"}, TypeError, r"data_radius must be a real"),
    (pixtv.fillpix, (F, REGION), {"region_radius": 1j}, TypeError, r"region_radius must be"),
    (pixtv.fillpix, (F, REGION), {"region_centre": "c"}, TypeError, r"region_centre must be"),
    (pixtv.ballstep, (np.arange(3), np.ones(3), 1.0), {}, TypeError,
     r"ballstep: g must be a 2-D or lower array of real floating type, got an int64 array"),
    (pixtv.ballstep, (np.ones((2, 2, 2)), np.ones(8), 1.0), {}, ValueError,
     r"g must be a 2-D or lower array .*shape \(2, 2, 2\)"),
    (pixtv.ballstep, (np.ones(3), np.ones(2), 1.0), {}, ValueError,
     r"lam must have at least 3 elements, got a float64 array of shape \(2,\)"),
    (pixtv.ballstep, (np.ones(3), np.ones(3) + 0j, 1.0), {}, TypeError, r"lam must be .*complex"),
    (pixtv.ballstep, (np.ones(3), np.ones(3), "1"), {}, TypeError, r"delta must be a real num"),
    (pixtv.ballstep, (np.broadcast_to(np.ones(1), (2**31,)), np.ones(1), 1.0), {}, ValueError,
     r"g has 2147483648 elements, but at most 2147483647 are supported"),
]


def broadcast(v):
    """A view with a zero stride: the huge arrays, which have no storage of
    their own to copy or to write."""
    return isinstance(v, np.ndarray) and v.size > 1 and 0 in v.strides


def snapshot(values):
    return [v if broadcast(v) else copy.deepcopy(v) for v in values]


def unchanged(before, after):
    for b, a in zip(before, after):
        if broadcast(b):
            continue
        if isinstance(b, np.ndarray) and b.dtype.kind == "f":
            assert same_bits(a, b)
        elif isinstance(b, np.ndarray):
            assert np.array_equal(a, b)


@pytest.mark.parametrize("function, args, kwargs, exception, pattern", BAD_CALLS)
def test_bad_arguments(function, args, kwargs, exception, pattern):
    before = snapshot(list(args) + list(kwargs.values()))
    with pytest.raises(exception, match=pattern):
        function(*args, **kwargs)
    unchanged(before, list(args) + list(kwargs.values()))


def read_only(a):
    a = np.array(a)
    a.flags.writeable = False
    return a


@pytest.mark.parametrize("order", ["C", "F"])
def test_good_calls_leave_inputs_alone(order):
    """Read-only inputs are accepted, and no input changes, also when the
    solve starts from f itself (column order, no copy)."""
    f = read_only(np.asarray(F, order=order))
    region = read_only(np.asarray(REGION, order=order))
    data = read_only(np.asarray(~REGION, order=order))
    before = snapshot([f, region, data])
    pixtv.calmpix(f, 1.0, max_iter=50)
    pixtv.fillpix(f, region, data, max_iter=50)
    pixtv.fillpix(f, region, data, 0.2, max_iter=50)
    g, lam = read_only(F[:, 0]), read_only(F[:, 1] - 0.5)
    before += snapshot([g, lam])
    pixtv.ballstep(g, lam, 0.1)
    unchanged(before, [f, region, data, g, lam])


def test_result_is_a_named_tuple():
    r = pixtv.calmpix(F, 1.0, max_iter=5)
    u, iterations, gap = r
    assert isinstance(r, pixtv.Restoration) and r.u is u
    assert type(iterations) is int and type(gap) is float
    assert u.shape == F.shape and u.dtype == np.float64
    assert r._fields == ("u", "iterations", "gap")


def test_docstrings():
    """help() gives the reference of the help files: every argument, the
    defaults, the stopping rules with Ctrl-C, the errors and an example."""
    for function, words in [
            (pixtv.calmpix, ["alpha", "tol", "L", "eps", "max_iter", "schedule", "8/eps",
                             "f.size*eps/4", "quadratic", "linear"]),
            (pixtv.fillpix, ["region_mask", "data_mask", "data_radius", "region_radius",
                             "region_centre", "tol", "L", "eps", "max_iter", "find(mask)"]),
            (pixtv.ballstep, ["g", "lam", "delta", "Inaccurate TRP solution"])]:
        doc = " ".join(function.__doc__.split())
        for word in words + ["Raises", "TypeError", "ValueError", "MemoryError", "Example",
                             "bit for bit"]:
            assert word in doc, (function.__name__, word)
        if function is not pixtv.ballstep:
            assert "Ctrl-C" in doc and "current iterate" in doc


@pytest.mark.parametrize("function", [pixtv.calmpix, pixtv.fillpix, pixtv.ballstep])
def test_docstring_examples_run(function, capsys):
    example = function.__doc__.split("Example:")[1].split("See also")[0]
    exec(textwrap.dedent(example), {})
    assert capsys.readouterr().out
