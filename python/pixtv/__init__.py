"""Total-variation image restoration: exact, fast solvers for NumPy arrays.

The solvers are those of the pixtv MEX modules for MATLAB and GNU Octave,
built from the same C++ core: for the same inputs the results are the same,
bit for bit.

Routine listings
----------------
calmpix
    Constrained TV denoising: the image of least total variation within
    distance `alpha` of the observed image `f`, grey or of several
    channels (colour, `channel_axis`).
estimate_sigma
    The standard deviation of the Gaussian noise of an image, each of its
    channels, or a volume.
choose_alpha
    The `alpha` of `calmpix` from the data (Stein's unbiased risk
    estimate), which `calmpix` uses when `alpha` is left out.
fillpix
    TV inpainting of the pixels of a mask, the observed pixels held fixed
    or kept in a ball around their values; grey or colour too.
calmpix3
    `calmpix` for volumes (3-D arrays, and images) with a voxel spacing:
    every voxel is smoothed, those on the edges too.
fillpix3
    `fillpix` for volumes, the same way.
ballstep
    The trust-region subproblem of a diagonal quadratic.
Restoration
    The named tuple ``(u, iterations, gap)`` that the image and volume
    solvers return.
Interrupted
    The KeyboardInterrupt that the image and volume solvers raise when
    Ctrl-C ends their solve, with the `Restoration` at the stop.

Notes
-----
Each solve releases the interpreter's lock, so several images can be
restored at once on threads (e.g. ``concurrent.futures.ThreadPoolExecutor``).
Ctrl-C ends every running solve, and each of those calls raises
`Interrupted`, which holds the iterate at the stop; so a loop, a script or
a pool of solves stops at the first Ctrl-C, and the work done is kept.

The arguments are checked before any solve: a wrong type is a `TypeError`,
a meaningless value (NaN, a negative radius, a pixel in both masks) a
`ValueError`; both name the argument and what was given.

Examples
--------
>>> import numpy as np, pixtv
>>> f = np.kron([[0.2, 0.8], [0.8, 0.2]], np.ones((8, 8)))
>>> f[3, 4] += 0.5                                   # one bright pixel
>>> u, iterations, gap = pixtv.calmpix(f, 0.4)
>>> print(f"{f[3, 4]:.2f} -> {u[3, 4]:.2f} in {iterations} iterations")
0.70 -> 0.46 in 17 iterations
"""

from importlib import metadata as _metadata

from ._alpha import choose_alpha
from ._ballstep import ballstep
from ._denoise import calmpix
from ._denoise3 import calmpix3
from ._inpaint import fillpix
from ._inpaint3 import fillpix3
from ._interrupt import Interrupted
from ._noise import estimate_sigma
from ._result import Restoration

try:
    # The version of the installed distribution, which its build took from
    # the tree's VERSION file.
    __version__ = _metadata.version("pixtv")
except _metadata.PackageNotFoundError:  # imported from a tree, not installed
    __version__ = "unknown"
__all__ = ["calmpix", "fillpix", "calmpix3", "fillpix3", "ballstep", "estimate_sigma",
           "choose_alpha", "Restoration", "Interrupted"]
