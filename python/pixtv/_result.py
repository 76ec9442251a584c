"""The named result of the image solvers."""

from typing import NamedTuple

import numpy as np


class Restoration(NamedTuple):
    """What calmpix and fillpix return; unpacks as (u, iterations, gap)."""

    u: np.ndarray
    """The restored image, float64, of the shape of f."""
    iterations: int
    """The number of completed iterations."""
    gap: float
    """The last duality gap."""
