"""Bad arguments raise TypeError or ValueError with a message that names
the function and the argument and says what was expected; the caller's
arrays are never written, on errors and on good calls alike."""

import copy
import doctest
import inspect
import math
import pydoc
import warnings

import numpy as np
import pytest

import pixtv
from layouts import make_image, same_bits

F = make_image(6, 5, seed=1)
REGION = np.zeros((6, 5), bool)
REGION[2:4, 1:3] = True
HUGE = np.broadcast_to(np.zeros(1), (2**31, 1))

# A long double beyond the float64 range, where NumPy's long double is wider
# than float64 (x86's 80 bits, aarch64 Linux's 128); elsewhere (MSVC, macOS
# on arm64) there is none and the cases are skipped.
WIDE = np.finfo(np.longdouble).max > np.finfo(np.float64).max
needs_wide = pytest.mark.skipif(not WIDE, reason="long double is float64 here")
BEYOND = np.longdouble("1e400") if WIDE else np.longdouble(0)


def with_value(a, index, value):
    """A copy of a with one element set."""
    a = np.array(a)
    a[index] = value
    return a


F_LONG = with_value(F.astype(np.longdouble), (1, 4), BEYOND)
RGB = np.stack([F, 1 - F, F / 2], axis=-1)  # 6 x 5 pixels of 3 channels
RGB_LONG = with_value(RGB.astype(np.longdouble), (1, 4, 2), BEYOND)
CHANNELS_3D = r"f must be a 3-D array of real floating type .* when channel_axis is given"
NAN, INF = np.nan, np.inf
BIG = 10**400  # 401 digits: a message shows "1.000e+400 (401 digits)"
FINITE_GE_0 = r"must be a finite number >= 0, got "
FINITE_GT_0 = r"must be a finite number > 0, got "
AN_INTEGER = r"max_iter must be an integer \(int or NumPy integer\), got "
IN_RANGE = r"max_iter must be an integer from 0 to 2147483647, got "

# arguments, keyword arguments, exception, message pattern
CALMPIX_BAD = [
    ((F.astype(np.int64), 1.0), {}, TypeError,
     r"calmpix: f must be a 2-D array of real floating type .*got an int64 array .*astype"),
    ((F.astype(np.uint8), 1.0), {}, TypeError,
     r"got a uint8 array of shape \(6, 5\); the defaults \(eps, L, tol\) are made for images "
     r"in 0\.\.1, so scale it to that range, e\.g\. f / 255 for 8-bit data"),
    ((F > 0.5, 1.0), {}, TypeError, r"f must be .*got a bool array"),
    ((F + 0j, 1.0), {}, TypeError, r"got a complex128 array.*real and the imag"),
    ((F.astype(object), 1.0), {}, TypeError, r"got an object array"),
    ((np.array([["a", "b"]]), 1.0), {}, TypeError, r"got a <U1 array"),
    (([[1.0, 2.0], [3.0]], 1.0), {}, TypeError, r"calmpix: f must be .*list"),
    ((np.ma.masked_less(F, 0.5), 1.0), {}, TypeError, r"masked array"),
    ((None, 1.0), {}, TypeError, r"calmpix: f must be a 2-D array .*, got NoneType$"),
    (({"f": F}, 1.0), {}, TypeError, r"calmpix: f must be a 2-D array .*, got dict$"),
    ((np.zeros((2, 3, 4)), 1.0), {}, ValueError,
     r"f must be a 2-D array.*shape \(2, 3, 4\); for an image of several channels \(colour\) "
     r"say which axis holds them, e.g. channel_axis=-1$"),
    ((np.zeros(7), 1.0), {}, ValueError, r"f must be a 2-D array.*shape \(7,\)"),
    ((np.zeros((0, 5)), 1.0), {}, ValueError,
     r"f must have at least one pixel, got shape \(0, 5\)"),
    ((HUGE, 1.0), {}, ValueError, r"at most 2147483647 rows, columns and pixels"),
    # The first bad pixel in column order: (3, 1) comes before (1, 2).
    ((with_value(with_value(F, (1, 2), INF), (3, 1), NAN), 1.0), {}, ValueError,
     r"calmpix: f must be finite, got nan at pixel \(3, 1\)$"),
    ((with_value(F.T, (4, 0), -INF), 1.0), {}, ValueError,
     r"f must be finite, got -inf at pixel \(4, 0\)$"),
    pytest.param((F_LONG, 1.0), {}, ValueError,
                 r"calmpix: f holds 1e\+400 at pixel \(1, 4\), beyond the float64 range",
                 marks=needs_wide),
    ((F, "1"), {}, TypeError, r"calmpix: alpha must be a real number, got str"),
    ((F, 1j), {}, TypeError, r"alpha must be a real number, got complex"),
    # alpha None chooses it, from an estimate of the noise, which 6x5 is too small for.
    ((F, None), {}, ValueError, r"calmpix: f, of shape \(6, 5\), is too small to estimate "
     r"the noise from: .* at least 50, which a square image has from 27x27 pixels"),
    ((F, np.array([1.0, 2.0])), {}, TypeError,
     r"alpha must be a real number, got a float64 array of shape \(2,\)"),
    ((F, -1), {}, ValueError, r"calmpix: alpha " + FINITE_GE_0 + r"-1\.0$"),
    ((F, NAN), {}, ValueError, r"alpha " + FINITE_GE_0 + r"nan$"),
    ((F, np.float32(INF)), {}, ValueError, r"alpha " + FINITE_GE_0 + r"inf$"),
    ((F, BIG), {}, ValueError, r"alpha = 1\.000e\+400 \(401 digits\) does not fit a float64$"),
    ((F, -7 * BIG - 1), {}, ValueError, r"alpha = -7\.000e\+400 \(401 digits\) does not"),
    pytest.param((F, BEYOND), {}, ValueError, r"alpha = 1e\+400 does not fit a float64$",
                 marks=needs_wide),
    ((F, 1.0), {"tol": [1.0]}, TypeError, r"tol must be a real number, got list"),
    ((F, 1.0), {"tol": NAN}, ValueError, r"calmpix: tol must not be NaN, got nan"),
    ((F, 1.0), {"L": INF}, ValueError, r"calmpix: L " + FINITE_GT_0 + r"inf$"),
    ((F, 1.0), {"L": 0}, ValueError, r"L " + FINITE_GT_0 + r"0\.0$"),
    ((F, 1.0), {"L": -800.0}, ValueError, r"L " + FINITE_GT_0 + r"-800\.0$"),
    ((F, 1.0), {"eps": 0}, ValueError, r"calmpix: eps " + FINITE_GT_0 + r"0\.0$"),
    ((F, 1.0), {"eps": -0.01, "L": 800}, ValueError, r"eps " + FINITE_GT_0 + r"-0\.01$"),
    ((F, 1.0), {"eps": INF, "L": 800}, ValueError, r"eps " + FINITE_GT_0 + r"inf$"),
    ((F, 1.0), {"eps": 5e-324}, ValueError,
     r"calmpix: the default L = 8/eps is inf for eps = 5e-324; give L, or a larger eps"),
    ((F, 1.0), {"max_iter": BIG}, ValueError, IN_RANGE + r"1\.000e\+400 \(401 digits\)$"),
    ((F, 1.0), {"max_iter": 2**31}, ValueError, IN_RANGE + r"2147483648$"),
    ((F, 1.0), {"max_iter": -1}, ValueError, r"calmpix: " + IN_RANGE + r"-1$"),
    ((F, 1.0), {"max_iter": np.int8(-3)}, ValueError, IN_RANGE + r"-3$"),
    ((F, 1.0), {"max_iter": 0.5}, TypeError, r"calmpix: " + AN_INTEGER + r"float 0\.5$"),
    ((F, 1.0), {"max_iter": 2000.0}, TypeError, AN_INTEGER + r"float 2000\.0; write it as 2000$"),
    ((F, 1.0), {"max_iter": np.float64(5)}, TypeError, AN_INTEGER + r"float64 5\.0; write it"),
    ((F, 1.0), {"max_iter": INF}, TypeError, AN_INTEGER + r"float inf$"),
    ((F, 1.0), {"max_iter": NAN}, TypeError, AN_INTEGER + r"float nan$"),
    ((F, 1.0), {"max_iter": True}, TypeError, AN_INTEGER + r"bool$"),
    ((F, 1.0), {"max_iter": np.True_}, TypeError, AN_INTEGER + r"bool"),
    ((F, 1.0), {"max_iter": "10"}, TypeError, AN_INTEGER + r"str$"),
    ((F, 1.0), {"max_iter": np.array([5])}, TypeError,
     AN_INTEGER + r"an int64 array of shape \(1,\)$"),
    ((F, 1.0), {"schedule": "cubic"}, ValueError,
     r"schedule must be 'quadratic' or 'linear' .*got 'cubic'"),
    ((F, 1.0), {"schedule": None}, TypeError, r"schedule must be a real number"),
    ((F,), {}, ValueError, r"calmpix: f, of shape \(6, 5\), is too small"),
    ((F, 1.0), {"sigma": 0.1}, ValueError, r"calmpix: sigma is only for choosing alpha"),
    # Channels.
    ((F, 1.0), {"channel_axis": -1}, ValueError, CHANNELS_3D + r".*shape \(6, 5\)$"),
    ((RGB,), {"channel_axis": -1}, ValueError,
     r"calmpix: alpha is chosen from the data for grey images only; give alpha for an image "
     r"of several channels"),
    ((np.zeros((2, 3, 4, 5)), 1.0), {"channel_axis": 0}, ValueError,
     CHANNELS_3D + r".*shape \(2, 3, 4, 5\)$"),
    ((RGB, 1.0), {"channel_axis": 3}, ValueError,
     r"calmpix: channel_axis must name an axis of f, from -3 to 2, got 3$"),
    ((RGB, 1.0), {"channel_axis": -4}, ValueError, r"from -3 to 2, got -4$"),
    ((RGB, 1.0), {"channel_axis": 2.0}, TypeError,
     r"calmpix: channel_axis must be an integer \(int or NumPy integer\) or None, got float$"),
    ((RGB, 1.0), {"channel_axis": True}, TypeError, r"channel_axis must be .*, got bool$"),
    ((RGB, 1.0), {"channel_axis": "last"}, TypeError, r"channel_axis must be .*, got str$"),
    ((RGB.astype(np.uint8), 1.0), {"channel_axis": -1}, TypeError,
     r"f must be a 3-D array .*got a uint8 array of shape \(6, 5, 3\); .* f / 255"),
    ((np.zeros((6, 5, 0)), 1.0), {"channel_axis": -1}, ValueError,
     r"f must have at least one pixel and one channel, got shape \(6, 5, 0\)$"),
    ((np.broadcast_to(np.zeros(1), (2**16, 2**15, 3)), 1.0), {"channel_axis": 1}, ValueError,
     r"at most 2147483647 rows, columns, channels and entries"),
    ((with_value(np.moveaxis(RGB, -1, 0), (2, 4, 1), NAN), 1.0), {"channel_axis": 0},
     ValueError, r"calmpix: f must be finite, got nan at pixel \(4, 1\) of channel 2$"),
    pytest.param((RGB_LONG, 1.0), {"channel_axis": -1}, ValueError,
                 r"f holds 1e\+400 at pixel \(1, 4\) of channel 2, beyond the float64",
                 marks=needs_wide),
]

# Pixels of REGION, (2..3, 1..2), observed too; (3, 1) comes first in column
# order.
OVERLAP = ~REGION
OVERLAP[2, 2] = OVERLAP[3, 1] = True
FILLPIX_BAD = [
    ((F.astype(np.float64).astype(np.int32), REGION), {}, TypeError,
     r"fillpix: f must be .*got an int32 array.* f / 255 for 8-bit data"),
    ((with_value(F, (5, 4), NAN), REGION), {}, ValueError,
     r"fillpix: f must be finite, got nan at pixel \(5, 4\)$"),
    ((F, REGION.astype(np.uint8)), {}, TypeError,
     r"fillpix: region_mask must be a boolean array of f's shape \(6, 5\), got a uint8 array"
     r".*np.zeros\(f.shape, bool\)"),
    ((F, np.flatnonzero(REGION)), {}, TypeError, r"region_mask must be a bool"),
    ((F, None), {}, TypeError, r"region_mask must be a boolean array .*, got NoneType;"),
    ((F, REGION.T), {}, ValueError,
     r"region_mask must be a boolean array of f's shape \(6, 5\), got shape \(5, 6\)"),
    ((F, REGION, np.ones((6, 5))), {}, TypeError,
     r"data_mask must be a boolean array .*got a float64 array"),
    ((F, REGION, np.ones((6, 6), bool)), {}, ValueError,
     r"data_mask must be .*got shape \(6, 6\)"),
    # Two pixels in no mask; the first in column order is named.
    ((F, REGION, ~REGION & ~np.isin(np.arange(30).reshape(6, 5), [9, 13])),
     {"data_radius": 0.5}, ValueError,
     r"pixel \(2, 3\) is in neither region_mask nor data_mask, but with a nonzero "
     r"data_radius every pixel must be in at least one of them"),
    ((F, REGION, OVERLAP), {}, ValueError,
     r"fillpix: pixel \(3, 1\) is in both region_mask and data_mask; a pixel is either "
     r"filled in \(region_mask\) or observed \(data_mask\)"),
    ((F, REGION, OVERLAP), {"data_radius": 0.5}, ValueError, r"pixel \(3, 1\) is in both"),
    ((F, REGION, REGION), {"region_centre": 0.5}, ValueError, r"pixel \(2, 1\) is in both"),
    ((F, REGION, np.zeros((6, 5), bool)), {}, ValueError,
     r"fillpix: data_mask has no pixel.*give region_centre"),
    ((F, np.ones((6, 5), bool)), {}, ValueError,
     r"fillpix: region_mask holds every pixel, so no pixel is observed and there is no mean "
     r"for the default region_centre; give region_centre"),
    ((F, REGION), {"data_radius": "0"}, TypeError, r"data_radius must be a real"),
    ((F, REGION), {"data_radius": -1.0}, ValueError, r"fillpix: data_radius " + FINITE_GE_0),
    ((F, REGION), {"data_radius": NAN}, ValueError, r"data_radius " + FINITE_GE_0 + r"nan$"),
    ((F, REGION), {"data_radius": INF}, ValueError, r"data_radius " + FINITE_GE_0 + r"inf$"),
    ((F, REGION), {"region_radius": 1j}, TypeError, r"region_radius must be"),
    ((F, REGION), {"region_radius": -2}, ValueError, r"region_radius " + FINITE_GE_0 + r"-2\.0$"),
    ((F, REGION), {"region_radius": NAN}, ValueError, r"region_radius " + FINITE_GE_0),
    ((F, REGION), {"region_centre": "c"}, TypeError, r"region_centre must be"),
    ((F, REGION), {"region_centre": NAN}, ValueError,
     r"fillpix: region_centre must be a finite number, got nan$"),
    ((F, REGION), {"region_centre": -INF}, ValueError, r"region_centre must be a finite"),
    # No NumPy warning before the error (the default tol's floor divides by eps).
    ((F, REGION), {"eps": 0}, ValueError, r"fillpix: eps " + FINITE_GT_0 + r"0\.0$"),
    ((F, REGION), {"eps": 0, "L": 8.0}, ValueError, r"eps " + FINITE_GT_0),
    ((F, REGION), {"L": NAN}, ValueError, r"fillpix: L " + FINITE_GT_0 + r"nan$"),
    ((F, REGION), {"tol": NAN}, ValueError, r"fillpix: tol must not be NaN"),
    ((F, REGION), {"max_iter": 1.5}, TypeError, r"fillpix: " + AN_INTEGER + r"float 1\.5$"),
    ((F, REGION), {"max_iter": -1}, ValueError, r"fillpix: " + IN_RANGE + r"-1$"),
    ((F, REGION), {"max_iter": 2**63}, ValueError, IN_RANGE + r"9223372036854775808$"),
    # Channels: the masks have the pixels' shape; one centre or one per channel.
    ((RGB, np.stack([REGION] * 3, -1)), {"channel_axis": -1}, ValueError,
     r"fillpix: region_mask must be a boolean array of f's shape without its channel axis "
     r"\(6, 5\), got shape \(6, 5, 3\)$"),
    ((np.moveaxis(RGB, -1, 0), REGION.T), {"channel_axis": 0}, ValueError,
     r"region_mask must be .*channel axis \(6, 5\), got shape \(5, 6\)$"),
    ((RGB, REGION), {"channel_axis": -1, "region_centre": [0.5, 0.5]}, ValueError,
     r"fillpix: region_centre must be a real number or a 1-D array of 3, one per channel, "
     r"got a float64 array of shape \(2,\)$"),
    ((RGB, REGION), {"channel_axis": -1, "region_centre": np.ones((3, 1))}, ValueError,
     r"region_centre must be .*got a float64 array of shape \(3, 1\)$"),
    ((RGB, REGION), {"channel_axis": -1, "region_centre": [0.5, NAN, 0.5]}, ValueError,
     r"fillpix: region_centre must be finite numbers, got nan at region_centre\[1\]$"),
    ((RGB, REGION), {"channel_axis": -1, "region_centre": [0.5, 1j, 0.5]}, TypeError,
     r"region_centre must be .*got a complex128 array of shape \(3,\)$"),
    ((RGB, REGION), {"channel_axis": -1, "region_centre": "abc"}, TypeError,
     r"region_centre must be a real number, got str$"),
    ((RGB, REGION), {"region_centre": [0.5, 0.5, 0.5]}, ValueError,
     r"fillpix: f must be a 2-D array.*channel_axis=-1$"),
    ((F, REGION), {"region_centre": [0.5]}, TypeError, r"region_centre must be a real number"),
    ((RGB, REGION), {"channel_axis": 2.5}, TypeError, r"fillpix: channel_axis must be"),
]

BALLSTEP_BAD = [
    ((np.arange(3), np.ones(3), 1.0), {}, TypeError,
     r"ballstep: g must be a 2-D or lower array of real floating type, got an int64 array"
     r".*; convert it with g.astype\(np.float64\)$"),
    ((None, np.ones(3), 1.0), {}, TypeError, r"g must be a 2-D or lower .*, got NoneType$"),
    ((np.ones((2, 2, 2)), np.ones(8), 1.0), {}, ValueError,
     r"g must be a 2-D or lower array .*shape \(2, 2, 2\)"),
    ((np.ones(3), np.ones(2), 1.0), {}, ValueError,
     r"lam must have at least 3 elements, got a float64 array of shape \(2,\)"),
    ((np.ones(3), np.ones(3) + 0j, 1.0), {}, TypeError, r"lam must be .*complex"),
    ((np.ones(3), np.arange(3), 1.0), {}, TypeError,
     r"ballstep: lam must be an array of real floating type, got an int64 array"),
    ((np.ones(3), {}, 1.0), {}, TypeError, r"lam must be an array .*, got dict$"),
    ((np.ones(3), np.ones(3), "1"), {}, TypeError, r"delta must be a real num"),
    ((np.broadcast_to(np.ones(1), (2**31,)), np.ones(1), 1.0), {}, ValueError,
     r"g has 2147483648 elements, but at most 2147483647 are supported"),
    ((with_value(np.ones(4), 1, INF), np.ones(4), 1.0), {}, ValueError,
     r"ballstep: g must be finite, got inf at g\[1\]$"),
    ((with_value(np.ones((3, 2)), (1, 0), NAN), np.ones(6), 1.0), {}, ValueError,
     r"g must be finite, got nan at g\[1, 0\]$"),
    ((np.float64(NAN), np.ones(1), 1.0), {}, ValueError, r"g must be finite, got nan$"),
    # The used part of lam: its first 4 elements in column order, (0, 0),
    # (1, 0), (0, 1), (1, 1).
    ((np.ones(4), with_value(np.ones((2, 3)), (1, 1), -INF), 1.0), {}, ValueError,
     r"ballstep: lam must be finite, got -inf at lam\[1, 1\]$"),
    pytest.param((np.ones(2), with_value(np.ones(2, np.longdouble), 0, BEYOND), 1.0), {},
                 ValueError, r"lam holds 1e\+400 at lam\[0\], beyond the float64 range",
                 marks=needs_wide),
    ((np.ones(3), np.ones(3), -1e-300), {}, ValueError, r"ballstep: delta " + FINITE_GE_0),
    ((np.ones(3), np.ones(3), NAN), {}, ValueError, r"delta " + FINITE_GE_0 + r"nan$"),
    ((np.ones(3), np.ones(3), INF), {}, ValueError, r"delta " + FINITE_GE_0 + r"inf$"),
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
        if isinstance(b, np.ndarray) and b.dtype.kind == "f" and b.itemsize <= 8:
            assert same_bits(a, b)
        elif isinstance(b, np.ndarray):  # long double too: its values, no NaN here
            assert np.array_equal(a, b)


def refused(function, args, kwargs, exception, pattern):
    """The call raises exception with a message that matches pattern, with
    no warning before it, and leaves its inputs alone."""
    before = snapshot(list(args) + list(kwargs.values()))
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(exception, match=pattern):
            function(*args, **kwargs)
    unchanged(before, list(args) + list(kwargs.values()))


@pytest.mark.parametrize("args, kwargs, exception, pattern", CALMPIX_BAD)
def test_calmpix_bad_arguments(args, kwargs, exception, pattern):
    refused(pixtv.calmpix, args, kwargs, exception, pattern)


@pytest.mark.parametrize("args, kwargs, exception, pattern", FILLPIX_BAD)
def test_fillpix_bad_arguments(args, kwargs, exception, pattern):
    refused(pixtv.fillpix, args, kwargs, exception, pattern)


@pytest.mark.parametrize("args, kwargs, exception, pattern", BALLSTEP_BAD)
def test_ballstep_bad_arguments(args, kwargs, exception, pattern):
    refused(pixtv.ballstep, args, kwargs, exception, pattern)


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


def test_values_at_the_limits():
    """What the checks let through: integer types for max_iter, -inf and
    +inf for tol, radii of 0, NaN in lam beyond its used part."""
    # alpha 0.3: a ball too small to hold the mean image, which would come
    # back at once.
    for cap in (np.uint8(7), np.int64(7), np.array(7, np.int16)):
        r = pixtv.calmpix(F, 0.3, tol=-math.inf, max_iter=cap)
        assert r.iterations == 7
    r = pixtv.calmpix(F, 0, tol=math.inf, max_iter=INT32_MAX)
    assert r.iterations == 0 and same_bits(r.u, F)
    assert pixtv.fillpix(F, REGION, tol=-math.inf, max_iter=5).iterations == 5
    r = pixtv.fillpix(F, REGION, ~REGION, 0.0, 0, 0.5, max_iter=np.int32(0))
    assert (r.iterations, r.gap) == (0, 0.0) and same_bits(r.u, F)
    x = pixtv.ballstep(np.ones(2), np.array([1.0, 1.0, np.nan, np.inf]), 0.5)
    assert same_bits(x, pixtv.ballstep(np.ones(2), np.ones(2), 0.5))


INT32_MAX = 2**31 - 1


@pytest.mark.parametrize("order", ["C", "F"])
def test_empty_region_returns_f(order):
    """With fixed data and no pixel to fill in, f comes back at once, as a
    new array; with data in a ball the observed pixels are still denoised."""
    f = np.asarray(F, order=order)
    r = pixtv.fillpix(f, np.zeros(F.shape, bool))
    assert (r.iterations, r.gap) == (0, 0.0) and same_bits(r.u, F)
    assert not np.shares_memory(r.u, f) and r.u.flags.f_contiguous
    r = pixtv.fillpix(f, np.zeros(F.shape, bool), data_radius=0.5, max_iter=20)
    assert r.iterations == 20 and 0 < np.linalg.norm(r.u - F) <= 0.5 + 1e-12


def test_zero_d_g():
    """A 0-d g gives a 0-d x, with the bits of the one-element vector."""
    for g in (np.float64(3.0), np.array(3.0), 3.0):
        x = pixtv.ballstep(g, np.array([1.0]), 1.0)
        assert x.shape == () and x.dtype == np.float64
        assert same_bits(x.reshape(1), pixtv.ballstep(np.array([3.0]), np.array([1.0]), 1.0))


def test_result_fields_have_docs():
    for field in pixtv.Restoration._fields:
        doc = getattr(pixtv.Restoration, field).__doc__
        assert doc and "Alias" not in doc, field
    assert "Alias for field" not in pydoc.render_doc(pixtv.Restoration)


def test_docstrings():
    """help() gives the reference of the help files: every argument, the
    defaults, the stopping rules with Ctrl-C, the errors and an example."""
    for function, words in [
            (pixtv.calmpix, ["alpha", "tol", "L", "eps", "max_iter", "schedule",
                             "channel_axis", "8/eps", "f.size*eps/4", "quadratic", "linear"]),
            (pixtv.fillpix, ["region_mask", "data_mask", "data_radius", "region_radius",
                             "region_centre", "tol", "L", "eps", "max_iter", "channel_axis",
                             "find(mask)"]),
            (pixtv.ballstep, ["g", "lam", "delta", "Inaccurate TRP solution"])]:
        doc = " ".join(function.__doc__.split())
        for word in words + ["Raises", "TypeError", "ValueError", "MemoryError", "Example",
                             "bit for bit"]:
            assert word in doc, (function.__name__, word)
        if function is not pixtv.ballstep:
            assert "Ctrl-C" in doc and "Interrupted" in doc


@pytest.mark.parametrize("item", [pixtv, pixtv.calmpix, pixtv.fillpix, pixtv.ballstep,
                                  pixtv.estimate_sigma, pixtv.choose_alpha,
                                  pixtv.Restoration, pixtv.Interrupted],
                         ids=lambda item: item.__name__)
def test_docstring_examples(item):
    """Every docstring is in NumPy's form, and its Examples print what they
    show, bit-exact results being the same on every machine."""
    doc = inspect.cleandoc(item.__doc__)
    sections = ["Parameters", "Returns", "Raises", "See Also", "Notes", "Examples"]
    if item is pixtv:
        sections = ["Routine listings", "Notes", "Examples"]
    elif item in (pixtv.Restoration, pixtv.Interrupted):
        sections = ["Attributes", "Examples"]
    for section in sections:
        assert f"\n{section}\n{'-' * len(section)}\n" in doc, section
    [test] = doctest.DocTestFinder(recurse=False).find(item, item.__name__, globs={})
    assert test.examples
    report = []
    runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
    runner.run(test, out=report.append)
    assert runner.failures == 0, "".join(report)
