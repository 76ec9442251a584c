"""Total-variation image restoration: exact, fast solvers for NumPy arrays.

    calmpix   constrained TV denoising: the image of least total variation
              within distance alpha of the observed image f
    fillpix   TV inpainting of the pixels of a mask, the observed pixels held
              fixed or kept in a ball around their values
    ballstep  the trust-region subproblem of a diagonal quadratic

The solvers are those of the pixtv MEX modules for MATLAB and GNU Octave,
built from the same C++ core: for the same inputs the results are the same,
bit for bit. Each solve releases the interpreter's lock, so several images
can be restored at once on threads (e.g. concurrent.futures.ThreadPoolExecutor),
and Ctrl-C ends the running solves with their current iterates.
"""

from ._ballstep import ballstep
from ._denoise import calmpix
from ._inpaint import fillpix
from ._result import Restoration

__version__ = "0.1.0"
__all__ = ["calmpix", "fillpix", "ballstep", "Restoration"]
