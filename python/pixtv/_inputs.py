"""Checks and conversions of the arguments of pixtv's functions.

Each check names the function and the argument, says what was expected and
what was given, and raises before anything is solved. Nothing here writes
into the caller's arrays: an array that the solvers cannot read as it is
(another memory order, strides, dtype or byte order) is copied.
"""

import numbers

import numpy as np

from . import _solvers

# The solvers count pixels and list entries in 32-bit signed integers.
INT32_MAX = 2**31 - 1


def _describe(a):
    """An array's kind for a message: 'an int64 array of shape (3, 4)'."""
    name = str(a.dtype)
    article = "an" if name[0] in "aeio" else "a"  # a uint8, an int64
    return f"{article} {name} array of shape {a.shape}"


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


def _check_real_float(function, name, a, expected):
    if a.dtype.kind == "f":
        return
    hint = ""
    if a.dtype.kind in "iub":
        hint = f"; convert it with {name}.astype(np.float64)"
    elif a.dtype.kind == "c":
        hint = "; restore the real and the imaginary part separately"
    raise TypeError(f"{function}: {name} must be {expected}, got {_describe(a)}{hint}")


def image(function, name, value):
    """A non-empty 2-D real floating array as float64 in column order."""
    expected = "a 2-D array of real floating type (float64, float32, ...)"
    a = _as_array(function, name, value, expected)
    _check_real_float(function, name, a, expected)
    if a.ndim != 2:
        raise ValueError(f"{function}: {name} must be {expected}, got {_describe(a)}")
    if a.size == 0:
        raise ValueError(f"{function}: {name} must have at least one pixel, "
                         f"got shape {a.shape}")
    rows, cols = a.shape
    if rows > INT32_MAX or cols > INT32_MAX or a.size > INT32_MAX:
        raise ValueError(f"{function}: {name} has shape {a.shape}, but at most {INT32_MAX} "
                         f"rows, columns and pixels are supported")
    if a.dtype == np.float64 and a.flags.c_contiguous and not a.flags.f_contiguous:
        return _solvers.column_order_copy(a)  # NumPy's default order, copied in tiles
    return np.asfortranarray(a, dtype=np.float64)


def vector(function, name, value, max_ndim, min_size=0, max_size=None):
    """A real floating array of at most max_ndim dimensions and min_size to
    max_size elements as float64 in column order."""
    dims = "" if max_ndim is None else f"{max_ndim}-D or lower "
    expected = f"a {dims}array of real floating type"
    a = _as_array(function, name, value, expected)
    _check_real_float(function, name, a, expected)
    if max_ndim is not None and a.ndim > max_ndim:
        raise ValueError(f"{function}: {name} must be {expected}, got {_describe(a)}")
    if a.size < min_size:
        plural = "" if min_size == 1 else "s"
        raise ValueError(f"{function}: {name} must have at least {min_size} element{plural}, "
                         f"got {_describe(a)}")
    if max_size is not None and a.size > max_size:
        raise ValueError(f"{function}: {name} has {a.size} elements, but at most {max_size} "
                         f"are supported")
    return np.asfortranarray(a, dtype=np.float64)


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
        return float(value)
    except OverflowError:
        raise ValueError(f"{function}: {name} = {value} does not fit a float64") from None


def mask(function, name, value, shape):
    """A boolean array of the image's shape."""
    expected = f"a boolean array of f's shape {shape}"
    a = _as_array(function, name, value, expected)
    if a.dtype != np.bool_:
        raise TypeError(f"{function}: {name} must be {expected}, got {_describe(a)}; "
                        f"to mark pixels by index, set them in np.zeros(f.shape, bool)")
    if a.shape != shape:
        raise ValueError(f"{function}: {name} must be {expected}, got shape {a.shape}")
    return a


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


def step_length(function, L, eps):
    """L as given, or the default 8/eps."""
    if L is not None:
        return real(function, "L", L)
    if eps == 0:
        raise ValueError(f"{function}: with eps = 0 there is no default L (8/eps); give L")
    return 8 / eps
