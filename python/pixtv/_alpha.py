"""choose_alpha: the alpha of calmpix from the data, by Stein's unbiased
risk estimate."""

import numbers
import operator

import numpy as np

from . import _inputs, _solvers
from . import _interrupt, _noise


def choose_alpha(f, sigma=None, tol=None, L=None, eps=0.01, max_iter=2000, schedule="quadratic",
                 *, bracket=None, points=None, seed=None):
    """The `alpha` of `calmpix` that minimises the estimated error.

    Among the radii ``alpha = c*sigma*sqrt(f.size)`` with the factor `c`
    in `bracket`, finds the one whose restoration ``calmpix(f, alpha, tol,
    L, eps, max_iter, schedule)`` has the least mean squared error against
    the (unknown) clean image, as Stein's unbiased risk estimate tells it
    for additive white Gaussian noise of standard deviation `sigma`. Where
    the README's rule ``alpha = 0.95*sigma*sqrt(f.size)`` suits smooth
    images, textured ones want 0.6 to 0.8: the choice follows the image.

    Parameters
    ----------
    f : (M, N) array_like of real floating type
        The observed image, as for `calmpix`.
    sigma : float, optional
        The noise's standard deviation, in `f`'s units; finite, > 0. None
        (the default): ``estimate_sigma(f)``.
    tol, L, eps, max_iter, schedule : optional
        The parameters of the solves, as for `calmpix` and with its
        defaults: the `alpha` returned is the best for `calmpix` with these
        same values.
    bracket : (float, float), optional
        The range of the factor `c`, finite with ``0 < low <= high``;
        default (0.55, 1.05).
    points : int, optional
        The number of risk estimates, 1 to 16; default 6. Each costs two
        solves.
    seed : int, optional
        The seed of the random perturbation of the divergence estimate, an
        integer from 0 to ``2**64 - 1``; default 1. The same seed gives the
        same `alpha`, bit for bit.

    Returns
    -------
    alpha : float
        The chosen radius, in `f`'s units.

    Raises
    ------
    TypeError, ValueError
        As for `calmpix`, and for a `sigma` that is not a finite number
        > 0 (or, estimated, for an `f` too small to estimate it from; see
        `estimate_sigma`), a bad `bracket`, `points` or `seed`.
    MemoryError
        The work storage (about six images the size of `f`) could not be
        had.
    Interrupted
        Ctrl-C (SIGINT) ended the search; its ``result`` is the solve at
        the best point so far, as far as it got.

    See Also
    --------
    estimate_sigma : The noise level of an image.
    calmpix : Constrained TV denoising; with `alpha` left out it calls
        this function and returns its restoration.

    Notes
    -----
    The risk of the restoration ``u`` is estimated as ``||f - u||**2 -
    n*sigma**2 + 2*sigma**2*div u``, n = ``f.size``, its divergence by the
    Monte-Carlo rule: one more solve from ``f + e*b``, with ``b`` seeded
    standard normal numbers and ``e = 1e-3*sigma``, gives ``div u ~
    b.T (u(f + e*b) - u(f))/e``. That solve runs exactly as many iterations
    as the one from `f`, so the estimate is that of the solver as it runs,
    stopped by `tol`. The factor is searched by golden section, one
    estimate per point; the point of the lowest estimate is chosen.

    On scikit-image's grey data images with noise of sigma 0.05 to 0.2 the
    choice is within a few hundredths of a dB of the best `alpha` of a fine
    grid, in the time of about 12 solves (docs/benchmarks.md).

    The normal numbers come from a generator of pixtv's own and every step
    follows a fixed order: the result is the same bits on every platform,
    and equals that of the MEX module ``pixtv_alpha``. A Ctrl-C ends the
    search and raises `Interrupted` (a `KeyboardInterrupt`), which holds
    the solve at the best point so far; so does `calmpix` without `alpha`.

    Examples
    --------
    >>> import numpy as np, pixtv
    >>> g = np.kron([[0.2, 0.8], [0.8, 0.2]], np.ones((32, 32)))
    >>> f = g + 0.1 * np.random.default_rng(1).standard_normal(g.shape)
    >>> alpha = pixtv.choose_alpha(f, 0.1)
    >>> print(f"alpha = {alpha / (0.1 * np.sqrt(f.size)):.3f} * sigma * sqrt(n)")
    alpha = 0.932 * sigma * sqrt(n)
    """
    return search(f, sigma, tol, L, eps, max_iter, schedule, bracket, points, seed,
                  "choose_alpha")[1]


def search(f, sigma, tol, L, eps, max_iter, schedule, bracket, points, seed, name):
    """The checked search: (u, alpha, iterations, gap) of the chosen point."""
    f = _inputs.image(name, "f", f)
    if sigma is None:
        sigma = _noise.one_sigma(name, f, f.shape, None)
        if not sigma > 0:
            raise ValueError(f"{name}: the noise estimate of f is {sigma}, so there is no "
                             f"noise to remove; give sigma")
    else:
        sigma = _inputs.positive(name, "sigma", sigma)
    tol, L, eps, max_iter, quadratic = _inputs.denoise_parameters(name, f.size, tol, L, eps,
                                                                  max_iter, schedule)
    low, high = _bracket(name, bracket)
    points = _points(name, points)
    seed = _seed(name, seed)
    u, alpha, _, iterations, gap, _, _, interrupted = _solvers.choose_alpha(
        f, sigma, tol, L, eps, float(max_iter), quadratic, low, high, points, seed)
    if interrupted:
        raise _interrupt.interrupted(name, u, iterations, gap)
    return u, alpha, int(iterations), gap


def _bracket(name, bracket):
    if bracket is None:
        return _solvers.alpha_low, _solvers.alpha_high
    try:
        low, high = bracket
    except (TypeError, ValueError):
        raise TypeError(f"{name}: bracket must be a pair (low, high), "
                        f"got {_inputs.shown(bracket)}") from None
    low = _inputs.positive(name, "bracket[0]", low)
    high = _inputs.positive(name, "bracket[1]", high)
    if not low <= high:
        raise ValueError(f"{name}: bracket must have low <= high, got ({low}, {high})")
    return low, high


def _integer(name, what, value, low, high):
    if value is None or isinstance(value, (bool, np.bool_)) or (
            isinstance(value, numbers.Real) and not isinstance(value, numbers.Integral)):
        raise TypeError(f"{name}: {what} must be an integer, got {type(value).__name__}")
    try:
        k = operator.index(value)
    except TypeError:
        raise TypeError(f"{name}: {what} must be an integer, "
                        f"got {type(value).__name__}") from None
    if not low <= k <= high:
        raise ValueError(f"{name}: {what} must be an integer from {low} to {high}, "
                         f"got {_inputs.shown(k)}")
    return k


def _points(name, points):
    if points is None:
        return _solvers.alpha_points
    return _integer(name, "points", points, 1, _solvers.alpha_max_points)


def _seed(name, seed):
    if seed is None:
        return _solvers.alpha_seed
    return _integer(name, "seed", seed, 0, 2**64 - 1)
