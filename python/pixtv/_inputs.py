"""Checks and conversions of the arguments of pixtv's functions.

Each check names the function and the argument, says what was expected and
what was given, and raises before anything is solved. Nothing here writes
into the caller's arrays: an array that the solvers cannot read as it is
(another memory order, strides, dtype or byte order) is copied.

The types follow Python's habits: a number that is not a real number, an
array of the wrong kind or an iteration count that is not an integer (a
float, as range() refuses one) is a TypeError; a value of the right type
that means nothing to the solvers (NaN, a negative radius, a count beyond
the solvers' 32-bit counts) is a ValueError.
"""

import math
import numbers
import operator

import numpy as np

from . import _solvers

# The solvers count pixels, list entries and iterations in 32-bit signed
# integers.
INT32_MAX = 2**31 - 1


def shown(value):
    """A number as a message shows it: an integer of more than 20 digits as
    its first four digits and its exponent, "1.000e+400 (401 digits)"."""
    if isinstance(value, numbers.Integral) and not isinstance(value, (bool, np.bool_)):
        magnitude = abs(int(value))
        if magnitude >= 10**20:
            # log10 of so large an integer may be off by one either way.
            e = int(math.log10(magnitude))
            while magnitude // 10**(e - 3) >= 10000:
                e += 1
            while magnitude // 10**(e - 3) < 1000:
                e -= 1
            m = magnitude // 10**(e - 3)
            sign = "-" if value < 0 else ""
            return f"{sign}{m // 1000}.{m % 1000:03d}e+{e} ({e + 1} digits)"
        return str(int(value))
    if isinstance(value, numbers.Real) and not isinstance(value, (bool, np.bool_)):
        return repr(float(value)) if isinstance(value, float) else str(value)
    return repr(value)


def _describe(a):
    """An array's kind for a message: 'an int64 array of shape (3, 4)'."""
    name = str(a.dtype)
    article = "an" if name[0] in "aeio" else "a"  # a uint8, an int64
    return f"{article} {name} array of shape {a.shape}"


def _given(value, a):
    """What the caller passed, for a message: the type of a value that is
    no array and makes a 0-d one (None, a dict, a number), else the array."""
    if not isinstance(value, np.ndarray) and a.ndim == 0:
        return type(value).__name__
    return _describe(a)


def _as_array(function, name, value, expected):
    if isinstance(value, np.ma.MaskedArray):
        raise TypeError(
            f"{function}: {name} must be {expected}, got a masked array; "
            f"pass its data (e.g. {name}.filled(0)), and for fillpix its mask as region_mask")
    try:
        return np.asarray(value)
    except (TypeError, ValueError) as e:
        raise TypeError(f"{function}: {name} must be {expected}, got {type(value).__name__} "
                        f"({e})") from None


def _check_real_float(function, name, value, a, expected, integer_hint):
    if a.dtype.kind == "f":
        return
    hint = ""
    if a.dtype.kind in "iu":
        hint = integer_hint
    elif a.dtype.kind == "b":
        hint = f"; convert it with {name}.astype(np.float64)"
    elif a.dtype.kind == "c":
        hint = "; restore the real and the imaginary part separately"
    raise TypeError(f"{function}: {name} must be {expected}, got {_given(value, a)}{hint}")


def _position(index, shape):
    """The 0-based indices, "3, 5", of the element at a column-order index
    of an array of the given shape."""
    return ", ".join(str(int(k)) for k in np.unravel_index(index, shape, order="F"))


def _check_finite(function, name, a, given, count, pixel, finite=None, word="pixel",
                  channels=False):
    """Refuses a NaN or an infinity among the first count elements (all
    when None) of the float64 array a in column order, naming the first as
    a pixel "(3, 5)" of an image (a `word` "(3, 5, 1)" of a volume; with
    `channels`, "pixel (3, 5) of channel 1" of an M x N x C image) or an
    element "g[3]". given is the caller's
    array before the conversion to float64: a long double beyond the float64
    range became an infinity in a and is named as given. finite, when not
    None, says whether all are finite, as a copy found out (one pass
    fewer)."""
    values = a.ravel(order="F")  # a view: a is in column order
    if count is not None:
        values = values[:count]
    if finite is None:
        finite = np.isfinite(values).all()
    if finite:
        return
    k = int(np.flatnonzero(~np.isfinite(values))[0])
    value = np.asarray(given).ravel(order="F")[k]
    if pixel and channels:  # M x N x C: the pixel, then its channel
        row, col, channel = np.unravel_index(k, a.shape, order="F")
        at = f" at pixel ({row}, {col}) of channel {channel}"
    elif pixel:
        at = f" at {word} ({_position(k, a.shape)})"
    else:
        at = f" at {name}[{_position(k, a.shape)}]" if a.ndim else ""
    if np.isfinite(value):
        raise ValueError(f"{function}: {name} holds {value!s}{at}, beyond the float64 range "
                         f"(largest {np.finfo(np.float64).max:.6g})")
    raise ValueError(f"{function}: {name} must be finite, got {value!s}{at}")


def _scale_hint(name):
    """What a message about an integer image suggests: scale it to 0..1."""
    return (f"; the defaults (eps, L, tol) are made for images in 0..1, so scale it "
            f"to that range, e.g. {name} / 255 for 8-bit data "
            f"({name}.astype(np.float64) alone keeps 0..255)")


def image(function, name, value):
    """A non-empty 2-D real floating array of finite values as float64 in
    column order."""
    return _grid(function, name, value, (2,), "pixel", "rows, columns")


def volume(function, name, value):
    """A non-empty 2-D or 3-D real floating array of finite values as
    float64 in column order."""
    return _grid(function, name, value, (2, 3), "voxel", "rows, columns, slices")


def _grid(function, name, value, ndims, word, sides):
    """image and volume: an array of one of the numbers of dimensions in
    ndims, whose elements a message calls `word`s and whose `sides` must
    each fit a 32-bit count, as must their product."""
    dims = " or ".join(f"{d}-D" for d in ndims)
    expected = f"a {dims} array of real floating type (float64, float32, ...)"
    a = _as_array(function, name, value, expected)
    _check_real_float(function, name, value, a, expected, _scale_hint(name))
    if a.ndim not in ndims:
        hint = ""
        if ndims == (2,) and a.ndim == 3:
            hint = (f"; for an image of several channels (colour) say which axis holds them, "
                    f"e.g. channel_axis=-1")
        raise ValueError(f"{function}: {name} must be {expected}, got {_given(value, a)}{hint}")
    if a.size == 0:
        raise ValueError(f"{function}: {name} must have at least one {word}, "
                         f"got shape {a.shape}")
    if max(a.shape) > INT32_MAX or a.size > INT32_MAX:
        raise ValueError(f"{function}: {name} has shape {a.shape}, but at most {INT32_MAX} "
                         f"{sides} and {word}s are supported")
    finite = None
    if a.dtype == np.float64 and a.flags.c_contiguous and not a.flags.f_contiguous:
        # NumPy's default order, copied in tiles, told finite on the way.
        f, finite = _solvers.column_order_copy(a)
    else:
        with np.errstate(over="ignore"):  # a long double beyond float64: refused below
            f = np.asfortranarray(a, dtype=np.float64)
    _check_finite(function, name, f, a, None, pixel=True, finite=finite, word=word)
    return f


def channel_axis(function, value, ndim):
    """channel_axis: an integer (int or NumPy integer, not bool) naming an
    axis of an ndim-D array, negative ones counted from the end, as an axis
    from 0 on."""
    expected = "an integer (int or NumPy integer) or None"
    if isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{function}: channel_axis must be {expected}, got bool")
    try:
        axis = operator.index(value)
    except TypeError:
        raise TypeError(f"{function}: channel_axis must be {expected}, got "
                        f"{type(value).__name__}") from None
    if not -ndim <= axis < ndim:
        raise ValueError(f"{function}: channel_axis must name an axis of f, from {-ndim} to "
                         f"{ndim - 1}, got {shown(axis)}")
    return axis % ndim


def image_channels(function, name, value, channel_axis_value):
    """An image and its channel axis: with channel_axis_value None, image()
    and None; otherwise a non-empty 3-D real floating array of finite
    values, of C channels along that axis, as float64 M x N x C in column
    order (the other two axes in their order), and the axis from 0 on."""
    if channel_axis_value is None:
        return image(function, name, value), None
    expected = "a 3-D array of real floating type (float64, float32, ...)"
    a = _as_array(function, name, value, expected)
    _check_real_float(function, name, value, a, expected, _scale_hint(name))
    if a.ndim != 3:
        raise ValueError(f"{function}: {name} must be {expected} when channel_axis is given "
                         f"(two axes of pixels and one of channels), got {_given(value, a)}")
    axis = channel_axis(function, channel_axis_value, 3)
    if a.size == 0:
        raise ValueError(f"{function}: {name} must have at least one pixel and one channel, "
                         f"got shape {a.shape}")
    if max(a.shape) > INT32_MAX or a.size > INT32_MAX:
        raise ValueError(f"{function}: {name} has shape {a.shape}, but at most {INT32_MAX} "
                         f"rows, columns, channels and entries are supported")
    moved = np.moveaxis(a, axis, -1)
    finite = None
    if a.dtype == np.float64 and a.dtype.isnative and moved.flags.f_contiguous:
        f = moved  # already as the solvers read it
    else:
        if a.dtype != np.float64 or not a.dtype.isnative:
            with np.errstate(over="ignore"):  # a long double beyond float64: refused below
                a = a.astype(np.float64)
        f, finite = _solvers.channels_copy(a, axis)
    _check_finite(function, name, f, moved, None, pixel=True, finite=finite, channels=True)
    return f, axis


def in_axes_of(u, axis):
    """The solvers' M x N x C result u in the axis order of the caller's
    image, whose channels were along axis (None: a grey image, as it is)."""
    return u if axis is None else np.moveaxis(u, -1, axis)


def channel_values(function, name, value, channels):
    """One finite real number for every channel, or a 1-D array of real
    numbers (integer or floating), one per channel, as a float64 array of
    `channels` values."""
    expected = f"a real number or a 1-D array of {channels}, one per channel"
    if isinstance(value, np.ma.MaskedArray):
        raise TypeError(f"{function}: {name} must be {expected}, got a masked array")
    a = np.asarray(value) if isinstance(value, (list, tuple, np.ndarray)) else None
    if a is None or a.ndim == 0:
        return np.full(channels, finite(function, name, value))
    if a.dtype.kind not in "iuf":
        raise TypeError(f"{function}: {name} must be {expected}, got {_describe(a)}")
    if a.shape != (channels,):
        raise ValueError(f"{function}: {name} must be {expected}, got {_describe(a)}")
    with np.errstate(over="ignore"):  # a long double beyond float64: refused below
        v = np.array(a, dtype=np.float64, order="C")
    bad = np.flatnonzero(~np.isfinite(v))
    if bad.size:
        k = int(bad[0])
        raise ValueError(f"{function}: {name} must be finite numbers, got {a[k]!s} at "
                         f"{name}[{k}]")
    return v


def vector(function, name, value, max_ndim, min_size=0, max_size=None, used=None):
    """A real floating array of at most max_ndim dimensions and min_size to
    max_size elements as float64 in column order, of its own shape (0-d
    too). The first used elements in column order (all when None) must be
    finite: those are the ones the solver reads."""
    dims = "an " if max_ndim is None else f"a {max_ndim}-D or lower "
    expected = f"{dims}array of real floating type"
    a = _as_array(function, name, value, expected)
    _check_real_float(function, name, value, a, expected,
                      f"; convert it with {name}.astype(np.float64)")
    if max_ndim is not None and a.ndim > max_ndim:
        raise ValueError(f"{function}: {name} must be {expected}, got {_given(value, a)}")
    if a.size < min_size:
        plural = "" if min_size == 1 else "s"
        raise ValueError(f"{function}: {name} must have at least {min_size} element{plural}, "
                         f"got {_given(value, a)}")
    if max_size is not None and a.size > max_size:
        raise ValueError(f"{function}: {name} has {a.size} elements, but at most {max_size} "
                         f"are supported")
    with np.errstate(over="ignore"):  # a long double beyond float64: refused below
        v = np.asarray(a, dtype=np.float64, order="F")
    _check_finite(function, name, v, a, used, pixel=False)
    return v


def real(function, name, value):
    """A real number (bool, int, float, a NumPy real scalar or 0-d array) as
    a Python float."""
    if isinstance(value, np.ndarray) and value.ndim == 0:
        value = value[()]
    if isinstance(value, (str, bytes)) or not isinstance(value, (numbers.Real, np.bool_)):
        given = type(value).__name__
        if isinstance(value, np.ndarray):
            given = _describe(value)
        raise TypeError(f"{function}: {name} must be a real number, got {given}")
    try:
        x = float(value)
    except OverflowError:
        raise ValueError(f"{function}: {name} = {shown(value)} does not fit a float64") from None
    if math.isinf(x) and isinstance(value, np.floating) and np.isfinite(value):
        raise ValueError(f"{function}: {name} = {value!s} does not fit a float64")
    return x


def finite(function, name, value):
    """A finite real number as a Python float."""
    x = real(function, name, value)
    if not math.isfinite(x):
        raise ValueError(f"{function}: {name} must be a finite number, got {x}")
    return x


def radius(function, name, value):
    """A finite real number >= 0 (a radius, a bound) as a Python float."""
    x = real(function, name, value)
    if not (math.isfinite(x) and x >= 0):
        raise ValueError(f"{function}: {name} must be a finite number >= 0, got {x}")
    return x


def positive(function, name, value):
    """A finite real number > 0 as a Python float."""
    x = real(function, name, value)
    if not (math.isfinite(x) and x > 0):
        raise ValueError(f"{function}: {name} must be a finite number > 0, got {x}")
    return x


def tolerance(function, value):
    """tol: a real number other than NaN; -inf never stops on the gap, +inf
    stops at the first test."""
    x = real(function, "tol", value)
    if math.isnan(x):
        raise ValueError(f"{function}: tol must not be NaN, got nan (tol=-math.inf runs to "
                         f"max_iter without stopping on the gap)")
    return x


def iteration_cap(function, value):
    """max_iter: an integer (int, a NumPy integer, anything with __index__)
    from 0 to 2**31 - 1, as a Python int. Floats are refused with a
    TypeError, as range() refuses them; bools too."""
    expected = "an integer (int or NumPy integer)"
    if isinstance(value, (bool, np.bool_)) or (isinstance(value, np.ndarray)
                                                and value.dtype == np.bool_):
        raise TypeError(f"{function}: max_iter must be {expected}, got {type(value).__name__}")
    try:
        k = operator.index(value)
    except TypeError:
        given = type(value).__name__
        if isinstance(value, np.ndarray):
            given = _describe(value)
        elif isinstance(value, numbers.Real) and not isinstance(value, numbers.Integral):
            given += f" {shown(value)}"
            if math.isfinite(value) and value == int(value):
                given += f"; write it as {int(value)}"
        raise TypeError(f"{function}: max_iter must be {expected}, got {given}") from None
    if not 0 <= k <= INT32_MAX:
        raise ValueError(f"{function}: max_iter must be an integer from 0 to {INT32_MAX}, "
                         f"got {shown(k)}")
    return k


def mask(function, name, value, shape, of="f's shape"):
    """A boolean array of the image's shape (of its pixels: `of` says
    which)."""
    expected = f"a boolean array of {of} {shape}"
    a = _as_array(function, name, value, expected)
    if a.dtype != np.bool_:
        raise TypeError(f"{function}: {name} must be {expected}, got {_given(value, a)}; "
                        f"to mark pixels by index, set them in np.zeros(f.shape, bool)")
    if a.shape != shape:
        raise ValueError(f"{function}: {name} must be {expected}, got shape {a.shape}")
    return a


def first_pixel(m):
    """The "(row, column)" of the first True pixel of a mask in column
    order ("(row, column, slice)" of a volume's), or None."""
    found = np.flatnonzero(m.ravel(order="F"))
    if found.size == 0:
        return None
    return f"({_position(int(found[0]), m.shape)})"


def pixel_list(m):
    """The pixels of a mask as 0-based int32 indices in column order."""
    return np.flatnonzero(m.ravel(order="F")).astype(np.int32)


def quadratic_schedule(function, value):
    """True for the quadratic weights: "quadratic", or a number whose
    truncation toward zero is 1; False for "linear" and other numbers."""
    if isinstance(value, str):
        if value in ("quadratic", "linear"):
            return value == "quadratic"
        raise ValueError(f"{function}: schedule must be 'quadratic' or 'linear' (or 1 for "
                         f"quadratic, another number for linear), got {value!r}")
    x = real(function, "schedule", value)
    return 1.0 <= x < 2.0


def denoise_parameters(function, size, tol, L, eps, max_iter, schedule):
    """(tol, L, eps, max_iter, quadratic) of calmpix, and of choose_alpha,
    whose solves are calmpix's, for an f of `size` entries: eps checked
    first, as the defaults tol = size*eps/4 and L = 8/eps need it."""
    eps = positive(function, "eps", eps)
    tol = size * eps / 4 if tol is None else tolerance(function, tol)
    L = step_length(function, L, eps)
    max_iter = iteration_cap(function, max_iter)
    quadratic = quadratic_schedule(function, schedule)
    return tol, L, eps, max_iter, quadratic


def step_length(function, L, eps):
    """L as given (finite, > 0), or the default 8/eps (eps checked before)."""
    if L is not None:
        return positive(function, "L", L)
    L = 8 / eps
    if not math.isfinite(L):
        raise ValueError(f"{function}: the default L = 8/eps is {L} for eps = {eps}; "
                         f"give L, or a larger eps")
    return L


def spacing(function, value, ndim):
    """The voxel's size along rows, columns and slices: three positive
    finite real numbers, or two (h_r, h_c) for a 2-D f, as a tuple of three
    floats (h_s = 1 for two)."""
    counts = "3" if ndim == 3 else "2 or 3"
    expected = f"a sequence of {counts} positive finite numbers (h_r, h_c, h_s)"
    if isinstance(value, (str, bytes)) or isinstance(value, np.ma.MaskedArray):
        raise TypeError(f"{function}: spacing must be {expected}, got {type(value).__name__}")
    try:
        a = np.asarray(value)
    except (TypeError, ValueError) as e:
        raise TypeError(f"{function}: spacing must be {expected}, got {type(value).__name__} "
                        f"({e})") from None
    if a.dtype.kind not in "iuf":
        raise TypeError(f"{function}: spacing must be {expected}, got {_given(value, a)}")
    if a.ndim != 1 or a.size not in ((2, 3) if ndim == 2 else (3,)):
        raise ValueError(f"{function}: spacing must be {expected} for a {ndim}-D f, got "
                         f"{_given(value, a)}")
    with np.errstate(over="ignore"):  # a long double beyond float64: refused below
        h = [float(x) for x in a.astype(np.float64)]
    for k, x in enumerate(h):
        if not (x > 0 and math.isfinite(x)):
            raise ValueError(f"{function}: spacing[{k}] is {x}, but voxel sizes must be "
                             f"positive and finite")
    return (h[0], h[1], h[2] if len(h) == 3 else 1.0)


def volume_step_length(function, L, eps, h, ndim):
    """L as given (finite, > 0), or the default 4*sum(1/h**2)/eps over f's
    axes (eps checked before): the Lipschitz constant of the smoothed total
    variation's gradient, 12/eps for a volume of unit spacing, 8/eps for an
    image."""
    if L is not None:
        return positive(function, "L", L)
    weights = 0.0
    for x in h[:ndim]:
        weights += 1.0 / (x * x)
    L = 4 * weights / eps
    if not math.isfinite(L):
        raise ValueError(f"{function}: the default L = 4*sum(1/spacing**2)/eps is {L} for "
                         f"eps = {eps} and spacing {h[:ndim]}; give L, or a larger eps")
    return L


def floating_array(function, name, value):
    """A real floating array of any shape, as given (not yet converted)."""
    expected = "an array of real floating type (float64, float32, ...)"
    a = _as_array(function, name, value, expected)
    _check_real_float(function, name, value, a, expected,
                      f"; convert it with {name}.astype(np.float64) (the estimate is in "
                      f"{name}'s units)")
    return a


def finite_doubles(function, name, a):
    """The array a as float64 in column order, every value finite."""
    with np.errstate(over="ignore"):  # a long double beyond float64: refused below
        v = np.asfortranarray(a, dtype=np.float64)
    _check_finite(function, name, v, a, None, pixel=True)
    return v
