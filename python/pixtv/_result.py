"""The named result of the image solvers."""

from typing import NamedTuple

import numpy as np


class Restoration(NamedTuple):
    """What `calmpix` and `fillpix` return: a named tuple that unpacks as
    ``(u, iterations, gap)``.

    Attributes
    ----------
    u : ndarray of float64
        The restored image, of `f`'s shape and in `f`'s units.
    iterations : int
        The number of completed iterations.
    gap : float
        The last duality gap.

    Examples
    --------
    >>> import numpy as np, pixtv
    >>> r = pixtv.calmpix(np.eye(3), 0.5)
    >>> u, iterations, gap = r
    >>> r.u is u, r.iterations == iterations, r.gap == gap
    (True, True, True)
    """

    u: np.ndarray
    iterations: int
    gap: float


# typing.NamedTuple gives each field the docstring "Alias for field number
# k"; help() shows these instead.
Restoration.u.__doc__ = "The restored image: float64, of f's shape and in f's units."
Restoration.iterations.__doc__ = "The number of completed iterations (an int)."
Restoration.gap.__doc__ = (
    "The last duality gap (a float): the total variation of the last evaluated iterate "
    "minus a lower bound of the least one; when max_iter ends the solve, it belongs to the "
    "iterate before the last update.")
