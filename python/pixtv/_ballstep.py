"""ballstep: the trust-region step of a diagonal quadratic."""

from . import _inputs, _solvers


def ballstep(g, lam, delta):
    """Trust-region step of a diagonal quadratic.

    Minimises ``0.5 * x @ (lam * x) - g @ x`` subject to
    ``numpy.linalg.norm(x)**2 <= delta``, the trust-region subproblem of a
    quadratic with a diagonal Hessian. The solution is
    ``x = g / (lam + mu)`` with a multiplier ``mu >= max(0, -min(lam))``:
    ``mu = 0`` when every `lam` is positive and ``g/lam`` lies strictly
    inside the ball; otherwise `mu` solves ``norm(x)**2 = delta``, found by
    30 safeguarded Newton steps. `mu` is not returned.

    Parameters
    ----------
    g : array_like of real floating type, at most 2-D
        The linear term (usually a vector), with ``n = g.size`` elements;
        values are used as float64; any memory order and strides. Every
        value finite. Not changed.
    lam : array_like of real floating type
        The diagonal of the Hessian, with at least `n` elements, of any
        shape. `g` and `lam` are both read in column-major (Fortran) order,
        so a `lam` of `g`'s shape pairs up with `g` element by element, and
        of a longer `lam` the first `n` elements in that order are used
        (those must be finite). May be negative (an indefinite quadratic).
        Not changed.
    delta : float
        The bound on the squared Euclidean norm of `x`: the square of the
        trust-region radius, in the units of `x` squared. Finite, >= 0.

    Returns
    -------
    x : ndarray of float64
        The minimiser, of `g`'s shape (a 0-d `g` gives a 0-d `x`). An empty
        `g` gives an empty `x`.

    Raises
    ------
    TypeError
        `g` or `lam` is not an array of real floating type, or `delta` is
        not a real number.
    ValueError
        `g` has more than 2 dimensions or more than ``2**31 - 1``
        elements; `lam` has fewer elements than `g`; `g` or the used part
        of `lam` holds a NaN or an infinity (the message names the first
        element in column order) or a long double beyond the float64 range;
        `delta` is negative or not finite. The message names the argument
        and its value.
    MemoryError
        The result or the work vector (`n` doubles) could not be had.

    See Also
    --------
    calmpix : Constrained total-variation denoising.
    fillpix : Total-variation inpainting of a region.

    Notes
    -----
    The solve always runs the same fixed number of steps and has no
    tolerance. It takes about 50 ms per million elements of `g` when the
    bound is active (the Newton steps run), about half that when ``g/lam``
    lies inside the ball. Ctrl-C does not end it: Python acts on it once
    ballstep returns.

    ballstep writes "Inaccurate TRP solution. Proceed with care." to
    ``sys.stderr`` and returns `x` as it is when the Newton steps end with
    ``norm(x)**2`` more than 1e-7 below `delta`, when ``norm(x)**2``
    exceeds `delta` by more than ``1e-7 * delta``, or when `x` holds a NaN
    or an infinity (`g`, `lam` and `delta` being finite): check the result
    before use. A `g` of zeros with ``min(lam) <= 0`` gives NaN in `x`.

    The arithmetic follows a fixed order: the result equals the MEX
    module's for the same inputs, bit for bit. The solve runs with the
    interpreter's lock released. Every argument is checked before the solve
    starts, and an error leaves the inputs unchanged.

    Examples
    --------
    >>> import numpy as np, pixtv
    >>> pixtv.ballstep(np.array([3.0, 4.0]), np.array([1.0, 1.0]), 1)    # on the bound
    array([0.6, 0.8])
    >>> pixtv.ballstep(np.array([3.0, 4.0]), np.array([1.0, 1.0]), 100)  # g / lam
    array([3., 4.])
    >>> x = pixtv.ballstep(np.array([1.0, 1.0]), np.array([-1.0, 2.0]), 1)  # indefinite
    >>> print(f"norm(x)**2 = {x @ x:.12f}")
    norm(x)**2 = 1.000000000000
    """
    name = "ballstep"
    g = _inputs.vector(name, "g", g, max_ndim=2, max_size=_inputs.INT32_MAX)
    lam = _inputs.vector(name, "lam", lam, max_ndim=None, min_size=g.size, used=g.size)
    lam = lam.ravel(order="F")[:g.size]
    delta = _inputs.radius(name, "delta", delta)
    return _solvers.ballstep(g, lam, delta)
