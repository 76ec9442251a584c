"""calmpix: constrained total-variation denoising."""

from . import _alpha, _inputs, _solvers
from ._result import Restoration


def calmpix(f, alpha=None, tol=None, L=None, eps=0.01, max_iter=2000, schedule="quadratic", *,
            sigma=None, channel_axis=None):
    """Constrained total-variation denoising of a grey-level or colour image.

    Returns the image `u` of least total variation among all images within
    Euclidean distance `alpha` of the observed image `f`:
    ``numpy.linalg.norm(u - f) <= alpha``. The solver is an accelerated
    first-order scheme on a smoothed total variation, with a duality-gap
    stop. The result is a `Restoration`, a named tuple ``(u, iterations,
    gap)``: the restored image, the number of completed iterations and the
    last duality gap.

    Parameters
    ----------
    f : (M, N) array_like of real floating type, or 3-D with `channel_axis`
        The observed image: float64, float32, ...; values are used as
        float64. Any memory order and strides (a view, a slice, a
        transposed array); a single row or column is allowed. In
        pixel-value units: 0..1, 0..255 or whatever the image uses (the
        defaults of `eps`, `L` and `tol` suit 0..1). Every value finite.
        `f` is not changed.
    alpha : float or None, optional
        Radius of the ball around `f`, in the Euclidean norm of the whole
        image (all channels) taken as one vector, in pixel-value units;
        finite, >= 0. For Gaussian noise of standard deviation sigma, about
        ``0.95*sigma*sqrt(f.size)`` (the discrepancy principle). None (the
        default, grey images only): chosen from the data by `choose_alpha`
        (with `sigma`, or the estimate of `estimate_sigma` without it),
        whose search solves for about 12 times as long as one solve; the
        result is then ``calmpix(f, choose_alpha(f, sigma, tol, L, eps,
        max_iter, schedule), tol, L, eps, max_iter, schedule)``, bit for
        bit, without solving it again.
    tol : float, optional
        The solve stops once `gap` is below `tol`. Units of total variation
        (pixel-value differences summed over the image). The smoothing
        keeps `gap` above a floor of at most ``(M-1)*(N-1)*eps/4``, so
        ``tol = f.size*eps/4`` (the default) is always reachable; a `tol`
        below the floor runs to `max_iter`. Not NaN: ``-math.inf`` never
        stops on the gap.
    L : float, optional
        Inverse step length, at least the Lipschitz constant of the
        smoothed total variation's gradient: ``8/eps`` (the default).
        Finite, > 0. A larger `L` takes shorter steps; a smaller one may
        fail to converge.
    eps : float, optional
        Smoothing threshold, in pixel-value units: about the size of the
        smallest step between neighbours that should count as an edge; the
        default 0.01 suits images in 0..1. Finite, > 0. A smaller `eps` is
        closer to the exact total variation but needs a larger `L` and more
        iterations.
    max_iter : int, optional
        Cap on the number of iterations: an integer (int or NumPy integer)
        from 0 to ``2**31 - 1``; default 2000, a safety cap where `tol` ends
        the solve. 0 runs no iteration: ``u = f``, ``iterations = 0``,
        ``gap = 0``.
    schedule : {"quadratic", "linear"} or float, optional
        Weights of the accelerated scheme: "quadratic" (the default;
        usually fewer iterations) or "linear". A number selects as in the
        MEX module: 1 (after truncation toward zero, so 1.5 counts as 1)
        the quadratic weights, any other the linear ones.
    sigma : float, optional
        Only with `alpha` None: the noise's standard deviation that
        `choose_alpha` is given (finite, > 0); None (the default):
        estimated.
    channel_axis : int or None, optional
        The axis of a 3-D `f` that holds its channels (colour: 3 of them),
        as in scikit-image: e.g. -1 for an (M, N, 3) RGB image, 0 for a
        (3, M, N) one; negative values count from the end. None (the
        default) takes `f` as a grey image. The channels are coupled: see
        Notes.

    Returns
    -------
    u : ndarray of float64, of `f`'s shape
        The restored image, in `f`'s units, its axes in `f`'s order.
    iterations : int
        The number of completed iterations.
    gap : float
        The last duality gap: the total variation of the last evaluated
        iterate minus a lower bound of the least total variation in the
        ball. When `max_iter` ends the solve, it belongs to the iterate
        before the last update.

    Raises
    ------
    TypeError
        `f` is not an array of real floating type (integer, bool, complex,
        object, text; None, a dict); a number is not a real number (text,
        complex, None, an array of more than one element); `max_iter` or
        `channel_axis` is not an integer (a float, a bool).
    ValueError
        `alpha` is None and `f` is too small to estimate the noise from
        (see `estimate_sigma`), or has channels; `sigma` is given with an
        `alpha`; `f` is not 2-D (3-D with `channel_axis`) or is empty; `f`
        has more than ``2**31 - 1`` rows, columns, channels or entries;
        `channel_axis` names no axis of `f`; `f` holds a NaN or an infinity
        (the message names the first pixel in column order, and its
        channel) or a long double beyond the float64 range; `alpha` is
        negative or not finite; `L` or `eps` is not a finite number > 0,
        or the default ``8/eps`` is not finite; `tol` is NaN; `max_iter` is below 0 or above ``2**31 - 1``;
        `schedule` is a string other than "quadratic" or "linear". The
        message names the argument and its value.
    MemoryError
        The result or the work storage (a few images the size of `f`)
        could not be had.
    Interrupted
        Ctrl-C (SIGINT) ended the solve; a `KeyboardInterrupt` whose
        ``result`` is the `Restoration` at the stop (see Notes).

    See Also
    --------
    choose_alpha : The `alpha` from the data, which `alpha` None uses.
    estimate_sigma : The noise level of an image.
    fillpix : Total-variation inpainting of a region.
    calmpix3 : The same for volumes, every voxel smoothed.
    ballstep : The trust-region step of a diagonal quadratic.

    Notes
    -----
    The total variation of an M-by-N image `u` is the sum, over the pixels
    ``(k, j)`` with ``k < M-1`` and ``j < N-1`` (0-based), of
    ``sqrt((u[k+1, j] - u[k, j])**2 + (u[k, j+1] - u[k, j])**2)``. The
    smoothed total variation takes differences shorter than `eps`
    quadratically. The last row and the last column are never the base of
    a term, so they keep more of the noise, and a single row or column
    comes back unchanged; `calmpix3` takes every pixel as the base of a
    term, without that edge effect.

    When `alpha` is at least ``numpy.linalg.norm(f - c)``, with ``c`` the
    mean of `f`, the ball holds the constant image ``c``, whose total
    variation is 0: the solve then returns that constant image at once,
    with ``iterations = 0`` and ``gap = 0``. With channels, ``c`` is the
    image of each channel's mean.

    Channels: with `channel_axis`, each term of the total variation takes
    the differences of all C channels at its pixel under one root,
    ``sqrt(sum over c of (u[k+1, j, c] - u[k, j, c])**2 + (u[k, j+1, c] -
    u[k, j, c])**2)`` (channels last), so that an edge costs one term
    however many channels it crosses and the channels keep their edges in
    one place. Denoising each channel on its own, as scikit-image's
    ``channel_axis`` does, lets each place its edges by itself: between
    colours of similar brightness one channel keeps an edge that another
    smooths away, which shows as colour fringes; coupled, they do not
    appear, and the error is lower. The parameter guide holds with
    ``f.size = M*N*C``: ``alpha = 0.95*sigma*sqrt(f.size)``, ``L =
    8/eps``, ``tol = f.size*eps/4``. The result equals the MEX module's
    for the M-by-N-by-C array of the same values, bit for bit.

    Stopping: the solve ends when `gap` falls below `tol`, when `max_iter`
    iterations are done, or when the user presses Ctrl-C (SIGINT, also a
    notebook's interrupt button). Ctrl-C ends every solve running at the
    time, on any thread, and each of those calls raises `Interrupted`, a
    `KeyboardInterrupt` whose ``result`` holds `u`, `iterations` and `gap`
    at the stop: so a loop, a script or a pool of solves stops at the first
    Ctrl-C, and the work done is kept
    (``except pixtv.Interrupted as e: u = e.result.u``). A main thread that
    is not itself solving gets its `KeyboardInterrupt` as usual. Where
    SIGINT is ignored (``nohup``, a background job, pool workers set up
    so), it ends no solve.

    The arithmetic follows a fixed order, so results are reproducible bit
    for bit, and equal those of the MEX module for the same inputs. The
    solve runs with the interpreter's lock released: several images can be
    restored at once on threads.

    Every argument is checked before the solve starts, and an error leaves
    the inputs unchanged. The numbers may be int, float, bool or NumPy real
    scalars (`max_iter` an integer).

    Examples
    --------
    A test image of four squares with Gaussian noise of standard deviation
    0.1, denoised with the discrepancy principle's `alpha`:

    >>> import numpy as np, pixtv
    >>> g = np.kron([[0.2, 0.8], [0.8, 0.2]], np.ones((32, 32)))
    >>> rng = np.random.default_rng(1)
    >>> f = g + 0.1 * rng.standard_normal(g.shape)
    >>> u, it, gap = pixtv.calmpix(f, 0.95 * 0.1 * np.sqrt(f.size))
    >>> print(f"{it} iterations, gap {gap:.3g}, rms error "
    ...       f"{np.sqrt(np.mean((f - g)**2)):.3f} before, "
    ...       f"{np.sqrt(np.mean((u - g)**2)):.3f} after")
    24 iterations, gap 8.67, rms error 0.100 before, 0.023 after

    A colour image, its channels along the last axis:

    >>> rgb = np.stack([g, 1 - g, 0.5 * np.ones_like(g)], axis=-1)
    >>> f = rgb + 0.1 * rng.standard_normal(rgb.shape)
    >>> u = pixtv.calmpix(f, 0.95 * 0.1 * np.sqrt(f.size), channel_axis=-1).u
    >>> print(u.shape, f"rms error {np.sqrt(np.mean((u - rgb)**2)):.3f}")
    (64, 64, 3) rms error 0.017
    """
    name = "calmpix"
    if alpha is None:
        if channel_axis is not None:
            raise ValueError(f"{name}: alpha is chosen from the data for grey images only; "
                             f"give alpha for an image of several channels, e.g. "
                             f"0.95*sigma*sqrt(f.size)")
        u, _, iterations, gap = _alpha.search(f, sigma, tol, L, eps, max_iter, schedule,
                                              None, None, None, name)
        return Restoration(u, iterations, gap)
    if sigma is not None:
        raise ValueError(f"{name}: sigma is only for choosing alpha; give alpha or sigma, "
                         f"not both")
    f, axis = _inputs.image_channels(name, "f", f, channel_axis)
    alpha = _inputs.radius(name, "alpha", alpha)
    tol, L, eps, max_iter, quadratic = _inputs.denoise_parameters(name, f.size, tol, L, eps,
                                                                  max_iter, schedule)
    u, iterations, gap = _solvers.calmpix(f, alpha, tol, L, eps, float(max_iter), quadratic)
    return Restoration(_inputs.in_axes_of(u, axis), int(iterations), gap)
