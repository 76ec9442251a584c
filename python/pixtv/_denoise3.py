"""calmpix3: constrained total-variation denoising of volumes."""

from . import _inputs, _solvers
from ._result import Restoration


def calmpix3(f, alpha, tol=None, L=None, eps=0.01, max_iter=2000, schedule="quadratic",
             spacing=(1.0, 1.0, 1.0)):
    """Constrained total-variation denoising of a volume.

    Returns the volume ``u`` of least total variation among all volumes
    within Euclidean distance `alpha` of the observed volume `f`:
    ``numpy.linalg.norm(u - f) <= alpha``. The solver is that of `calmpix`,
    step for step, over M-by-N-by-P volumes whose voxels measure `spacing`
    along rows, columns and slices; a 2-D `f` is a volume of one slice.

    The total variation of a volume u is the sum, over every voxel
    (k, j, l), of the length of its forward differences per unit of length,
    ``sqrt(((u[k+1,j,l] - u[k,j,l])/h_r)**2 + ((u[k,j+1,l] - u[k,j,l])/h_c)**2
    + ((u[k,j,l+1] - u[k,j,l])/h_s)**2)``, where a difference across the far
    edge is left out. So every voxel is smoothed, those on the edges too,
    unlike `calmpix`, which never takes the last row and column as the base
    of a term: on an image, `calmpix3` is `calmpix` without that edge
    effect, and it smooths a single row too. Differences shorter than `eps`
    are taken quadratically.

    Parameters
    ----------
    f : (M, N, P) or (M, N) array_like of real floating type
        The observed volume: values are used as float64; any memory order
        and strides; in voxel-value units. Every value finite. `f` is not
        changed.
    alpha : float
        Radius of the ball around `f`, in the Euclidean norm of the whole
        volume taken as one vector. For Gaussian noise of standard deviation
        sigma, about ``0.95*sigma*sqrt(f.size)`` (the discrepancy principle).
        Finite, >= 0.
    tol : float, optional
        The solve stops once the gap is below `tol`; units of total
        variation. The smoothing keeps the gap above a floor of at most
        ``eps/4`` per term, one term per voxel, so the default
        ``f.size*eps/4`` is always reachable; a `tol` below the floor runs
        to `max_iter`. Not NaN: ``-math.inf`` never stops on the gap.
    L : float, optional
        Inverse step length, at least the Lipschitz constant of the smoothed
        total variation's gradient; by default ``4*sum(1/h**2)/eps`` over
        the axes of `f`: 12/eps for a volume of unit spacing, 8/eps for an
        image. Finite, > 0.
    eps : float, optional
        Smoothing threshold in voxel-value units per unit of length; the
        default 0.01 suits volumes in 0..1 of unit spacing. Finite, > 0.
    max_iter : int, optional
        Cap on the number of iterations: an integer (int or NumPy integer)
        from 0 to ``2**31 - 1`` (default 2000). 0 runs none: ``u = f``,
        ``iterations = 0``, ``gap = 0`` (unless the ball holds the mean of
        `f`, see below).
    schedule : {"quadratic", "linear"} or float, optional
        Weights of the accelerated scheme, as for `calmpix`; a number
        selects the quadratic weights when its truncation is 1.
    spacing : sequence of float, optional
        The voxel's size along rows, columns and slices, (h_r, h_c, h_s):
        three positive finite numbers, in any unit of length (default
        (1, 1, 1)); for a 2-D `f` also two, (h_r, h_c). Thick slices
        (h_s above h_r and h_c) tie the slices less to each other.

    Returns
    -------
    Restoration
        The named tuple (u, iterations, gap): the restored volume (float64,
        of `f`'s shape), the number of completed iterations (an int) and the
        last duality gap. When the ball holds the mean of `f`, u is that
        mean everywhere, at once, with iterations 0 and gap 0.

    Raises
    ------
    TypeError
        `f` is not an array of real floating type; a number is not a real
        number; `max_iter` is not an integer; `spacing` is not a sequence
        of numbers.
    ValueError
        `f` is not 2-D or 3-D or is empty, or has more than ``2**31 - 1``
        rows, columns, slices or voxels; `f` holds a NaN or an infinity (the
        message names the first voxel in column order); `alpha` is negative
        or not finite; `L` or `eps` is not a finite number > 0, or the
        default `L` is not finite; `tol` is NaN; `max_iter` is below 0 or
        above ``2**31 - 1``; `spacing` has the wrong length or a size that
        is not positive and finite; `schedule` is an unknown string.
    MemoryError
        The result or the work storage could not be had.
    Interrupted
        Ctrl-C (SIGINT) ended the solve; a `KeyboardInterrupt` whose
        ``result`` is the `Restoration` at the stop (see Notes).

    See Also
    --------
    calmpix : The same for images, whose last row and column are no term bases.
    fillpix3 : Total-variation inpainting of a region of a volume.

    Notes
    -----
    The solve stops when the gap falls below `tol`, when `max_iter`
    iterations are done, or on Ctrl-C (SIGINT, also a notebook's interrupt
    button), which ends every solve running at the time, on any thread, and
    makes each of those calls raise `Interrupted` with the `Restoration` at
    the stop, as for `calmpix`. The solve runs with the interpreter's lock
    released, so several volumes can be restored at once on threads. The
    results equal those of the MEX module `calmpix3` bit for bit.

    Examples
    --------
    >>> import numpy as np, pixtv
    >>> k, j, l = np.meshgrid(*3 * [np.linspace(-1, 1, 40)], indexing="ij")
    >>> g = 0.2 + 0.6 * (k**2 + j**2 + l**2 < 0.5)          # a ball
    >>> f = g + 0.1 * np.random.default_rng(1).standard_normal(g.shape)
    >>> u, it, gap = pixtv.calmpix3(f, 0.95 * 0.1 * np.sqrt(f.size), spacing=(1, 1, 2))
    >>> bool(np.sqrt(np.mean((u - g)**2)) < 0.5 * np.sqrt(np.mean((f - g)**2)))
    True
    """
    name = "calmpix3"
    f = _inputs.volume(name, "f", f)
    alpha = _inputs.radius(name, "alpha", alpha)
    h = _inputs.spacing(name, spacing, f.ndim)
    eps = _inputs.positive(name, "eps", eps)
    tol = f.size * eps / 4 if tol is None else _inputs.tolerance(name, tol)
    L = _inputs.volume_step_length(name, L, eps, h, f.ndim)
    max_iter = _inputs.iteration_cap(name, max_iter)
    quadratic = _inputs.quadratic_schedule(name, schedule)
    u, iterations, gap = _solvers.calmpix3(f, alpha, tol, L, eps, float(max_iter), quadratic,
                                           *h)
    return Restoration(u, int(iterations), gap)
