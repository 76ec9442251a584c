"""ballstep: the trust-region step of a diagonal quadratic."""

from . import _inputs, _solvers


def ballstep(g, lam, delta):
    """Trust-region step of a diagonal quadratic.

    x = ballstep(g, lam, delta)

    Minimises
        0.5 * x @ (lam * x) - g @ x   subject to   numpy.linalg.norm(x)**2 <= delta,
    the trust-region subproblem of a quadratic with a diagonal Hessian. The
    solution is x = g / (lam + mu) with a multiplier mu >= max(0, -min(lam)):
    mu = 0 when every lam is positive and g/lam lies strictly inside the
    ball; otherwise mu solves norm(x)**2 = delta, found by 30 safeguarded
    Newton steps. mu is not returned.

    Parameters, all three required, in this order:
      g      the linear term: an array of real floating type (values are
             used as float64) of at most 2 dimensions (usually a vector),
             with n = g.size elements, of any memory order and strides. Not
             changed.
      lam    the diagonal of the Hessian: an array of real floating type with
             at least n elements, of any shape; g and lam are both read in
             column-major (Fortran) order, so a lam of g's shape pairs up with
             g element by element, and of a longer lam the first n elements
             in that order are used. May be negative (an indefinite
             quadratic). Not changed.
      delta  the bound on the squared Euclidean norm of x: the square of the
             trust-region radius, in the units of x squared. A real number.

    Returns x, the minimiser: a float64 array of g's shape. An empty g
    gives an empty x.

    The solve always runs the same fixed number of steps and has no
    tolerance. It takes about 50 ms per million elements of g when the bound
    is active (the Newton steps run), about half that when g/lam lies inside
    the ball. Ctrl-C does not end it: Python acts on it once ballstep
    returns. When the Newton steps end with norm(x)**2 more than 1e-7 below
    delta, ballstep writes "Inaccurate TRP solution. Proceed with care." to
    sys.stderr and returns x as it is: check the result before use. NaN in g
    or lam, or a g of zeros with min(lam) <= 0, gives NaN in x. The
    arithmetic follows a fixed order: the result equals the MEX module's for
    the same inputs, bit for bit. The solve runs with the interpreter's lock
    released.

    Raises (the inputs are unchanged):
      TypeError    g or lam is not an array of real floating type, or delta
                   is not a real number.
      ValueError   g has more than 2 dimensions or more than 2**31-1
                   elements; lam has fewer elements than g.
      MemoryError  the result or the work vector (n doubles) could not be had.

    Example:
      import numpy as np, pixtv
      pixtv.ballstep(np.array([3.0, 4.0]), np.array([1.0, 1.0]), 1)    # [0.6, 0.8]
      pixtv.ballstep(np.array([3.0, 4.0]), np.array([1.0, 1.0]), 100)  # g / lam
      x = pixtv.ballstep(np.array([1.0, 1.0]), np.array([-1.0, 2.0]), 1)
      print(f"norm(x)**2 = {x @ x:.12f}")                             # 1

    See also calmpix, fillpix.
    """
    name = "ballstep"
    g = _inputs.vector(name, "g", g, max_ndim=2, max_size=_inputs.INT32_MAX)
    lam = _inputs.vector(name, "lam", lam, max_ndim=None, min_size=g.size, used=g.size)
    lam = lam.ravel(order="F")[:g.size]
    delta = _inputs.radius(name, "delta", delta)
    return _solvers.ballstep(g, lam, delta)
