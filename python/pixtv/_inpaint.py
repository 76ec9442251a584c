"""fillpix: total-variation inpainting."""

import numpy as np

from . import _inputs, _solvers
from ._result import Restoration


def _sum_in_order(values):
    """The sum of a 1-D float64 array added one element after the other, in
    index order, as the MEX hosts' sum adds a column."""
    return float(np.cumsum(values)[-1]) if values.size else 0.0


def _smoothing_floor(f, eps):
    """The duality gap that the smoothing leaves at the image f: the sum over
    the total-variation terms of m - m**2/max(m, eps), m the length of the
    term's differences, added in column order."""
    d_row = f[1:, :-1] - f[:-1, :-1]
    d_col = f[:-1, 1:] - f[:-1, :-1]
    m = np.sqrt(d_row * d_row + d_col * d_col).ravel(order="F")
    return _sum_in_order(m - (m * m) / np.maximum(m, eps))


def fillpix(f, region_mask, data_mask=None, data_radius=0.0, region_radius=None,
            region_centre=None, tol=None, L=None, eps=0.01, max_iter=None):
    """Total-variation inpainting of a region of a grey-level image.

    Fills in the pixels of `f` where `region_mask` is True with the image
    `u` of least total variation whose region pixels, taken together as
    one vector, lie within Euclidean distance `region_radius` of the
    constant `region_centre`. The pixels where `data_mask` is True are the
    observed ones (by default every pixel outside the region):

    - with ``data_radius == 0`` they keep their values in `f` (and so does
      every pixel in neither mask);
    - otherwise they may move too, as one vector within Euclidean distance
      `data_radius` of their values in `f`, which also removes noise from
      them. Every pixel must then be in `region_mask` or `data_mask`.

    The result is a `Restoration`, a named tuple ``(u, iterations, gap)``:
    the restored image, the number of completed iterations and the last
    duality gap.

    Parameters
    ----------
    f : (M, N) array_like of real floating type
        The observed image: values are used as float64; any memory order
        and strides; in pixel-value units. Every value finite. Its values
        at the region pixels are where the solve starts from (e.g.
        `region_centre`). `f` is not changed.
    region_mask : (M, N) array_like of bool
        The pixels to fill in; may have no True pixel. Not changed.
    data_mask : (M, N) array_like of bool, optional
        The observed pixels; None (the default) for ``~region_mask``. No
        pixel may be in both masks. Not changed.
    data_radius : float, optional
        0 (the default) holds the observed pixels fixed. Otherwise the
        radius of their ball in the Euclidean norm of the observed pixels
        taken as one vector, in pixel-value units: for Gaussian noise of
        standard deviation sigma about ``0.95*sigma*sqrt(data_mask.sum())``.
        Finite, >= 0.
    region_radius : float, optional
        Radius of the region's ball, in the Euclidean norm of the region
        pixels taken as one vector, in pixel-value units; finite, >= 0.
        Large enough to hold the truth; the default
        ``sqrt(region_mask.sum()) * max(c, 1 - c)``, with ``c`` the
        `region_centre`, holds every image in 0..1, so that the ball only
        keeps the filled-in values in range.
    region_centre : float, optional
        The value at the centre of the region's ball, in pixel-value units;
        finite. By default ``c``, the mean of `f` over the observed pixels
        (summed in column order, as the MEX hosts' mean does).
    tol : float, optional
        The solve stops once `gap` is below `tol`; units of total
        variation. The smoothing keeps `gap` above a floor of at most
        ``(M-1)*(N-1)*eps/4``, so ``f.size*eps/4`` is always above it; a
        `tol` below the floor runs to `max_iter`. Large holes fill slowly,
        long after `gap` nears the floor. With `data_radius` 0 the floor is
        at most that of `f` (the sum over its total-variation terms of
        ``m - m**2/max(m, eps)``, ``m`` the term's length) plus
        ``3*region_mask.sum()*eps/4``: the default `tol`. Otherwise the
        default is 0, with a few hundred iterations. Not NaN:
        ``-math.inf`` never stops on the gap.
    L : float, optional
        Inverse step length; the default ``8/eps`` is the Lipschitz
        constant of the smoothed total variation's gradient. Finite, > 0.
    eps : float, optional
        Smoothing threshold in pixel-value units; the default 0.01 suits
        images in 0..1 (see `calmpix`). Finite, > 0.
    max_iter : int, optional
        Cap on the number of iterations: an integer (int or NumPy integer)
        from 0 to ``2**31 - 1``. By default 2000 with `data_radius` 0 (a
        safety cap where `tol` ends the solve), else 500. 0 runs none:
        ``u = f``, ``iterations = 0``, ``gap = 0``.

    Returns
    -------
    u : ndarray of float64, shape (M, N)
        The restored image, in `f`'s units. With ``data_radius == 0``, `u`
        equals `f` bit for bit outside the region.
    iterations : int
        The number of completed iterations.
    gap : float
        The last duality gap: the total variation of the last evaluated
        iterate minus a lower bound of the least one (a bound when each
        pixel is in exactly one mask). When `max_iter` ends the solve, it
        belongs to the iterate before the last update.

    Raises
    ------
    TypeError
        `f` is not an array of real floating type; a mask is not a boolean
        array; a number is not a real number; `max_iter` is not an integer
        (a float, a bool).
    ValueError
        `f` is not 2-D or is empty, or has more than ``2**31 - 1`` rows,
        columns or pixels; `f` holds a NaN or an infinity (the message
        names the first pixel in column order) or a long double beyond the
        float64 range; a mask does not have `f`'s shape; a pixel is in both
        masks, or `data_radius` is not 0 and a pixel is in neither (the
        message names the first one in column order, as ``(row, column)``);
        the default `region_centre` is asked for with no observed pixel; a
        radius is negative or not finite; `region_centre` is not finite; `L`
        or `eps` is not a finite number > 0, or the default ``8/eps`` is not
        finite; `tol` is NaN; `max_iter` is below 0 or above
        ``2**31 - 1``. The message names the argument and its value.
    MemoryError
        The result or the work storage could not be had.

    See Also
    --------
    calmpix : Constrained total-variation denoising.
    fillpix3 : The same for volumes, every voxel smoothed.
    ballstep : The trust-region step of a diagonal quadratic.

    Notes
    -----
    The total variation is that of `calmpix`: the sum over the pixels
    ``(k, j)``, ``k < M-1``, ``j < N-1`` (0-based), of the length of
    ``(u[k+1, j] - u[k, j], u[k, j+1] - u[k, j])``; the last row and
    column are never the base of a term, which `fillpix3` avoids. The
    iteration uses the linear weights (`calmpix`'s schedule "linear").

    The masks become the MEX module's pixel lists in column-major order:
    the result equals the module's with ``region_idx = find(mask)`` and
    ``data_idx = find(~mask)`` (or find of `data_mask`), bit for bit. With
    ``data_radius == 0`` and no pixel in `region_mask` there is nothing to
    fill in: the call returns a copy of `f` at once, with
    ``iterations = 0`` and ``gap = 0``. With a nonzero `data_radius` an
    empty region still lets the observed pixels move in their ball: the
    solve denoises them.

    Stopping: the solve ends when `gap` falls below `tol`, when `max_iter`
    iterations are done, or when the user presses Ctrl-C (SIGINT, also a
    notebook's interrupt button). After Ctrl-C the solve returns its
    current iterate normally: the call completes and returns `u`,
    `iterations` and `gap`; a further Ctrl-C interrupts Python as usual. A
    Ctrl-C ends every solve running at the time, on any thread.

    The arithmetic follows a fixed order, so results are reproducible bit
    for bit. The solve runs with the interpreter's lock released: several
    images can be restored at once on threads.

    Every argument is checked before the solve starts, and an error leaves
    the inputs unchanged. The numbers may be int, float, bool or NumPy real
    scalars (`max_iter` an integer).

    Examples
    --------
    A scratch across a vertical edge, filled in from the pixels around it:

    >>> import numpy as np, pixtv
    >>> g = np.hstack([0.2 * np.ones((64, 32)), 0.8 * np.ones((64, 32))])
    >>> mask = np.zeros(g.shape, bool)
    >>> mask[29:34, :] = True
    >>> f = g.copy()
    >>> f[mask] = g[~mask].mean()
    >>> u, it, gap = pixtv.fillpix(f, mask)
    >>> print(f"{it} iterations, gap {gap:.3g}, rms error in the scratch "
    ...       f"{np.sqrt(np.mean((f - g)[mask]**2)):.3f} -> "
    ...       f"{np.sqrt(np.mean((u - g)[mask]**2)):.4f}")
    196 iterations, gap 2.34, rms error in the scratch 0.300 -> 0.0061
    """
    name = "fillpix"
    f = _inputs.image(name, "f", f)
    region = _inputs.mask(name, "region_mask", region_mask, f.shape)
    if data_mask is None:
        data = ~region
    else:
        data = _inputs.mask(name, "data_mask", data_mask, f.shape)
    data_radius = _inputs.radius(name, "data_radius", data_radius)
    if region_centre is not None:
        region_centre = _inputs.finite(name, "region_centre", region_centre)
    if region_radius is not None:
        region_radius = _inputs.radius(name, "region_radius", region_radius)
    eps = _inputs.positive(name, "eps", eps)
    if tol is not None:
        tol = _inputs.tolerance(name, tol)
    L = _inputs.step_length(name, L, eps)
    fixed_data = data_radius == 0.0
    if max_iter is None:
        max_iter = 2000 if fixed_data else 500
    max_iter = _inputs.iteration_cap(name, max_iter)

    if data_mask is not None:
        both = _inputs.first_pixel(region & data)
        if both is not None:
            raise ValueError(
                f"{name}: pixel {both} is in both region_mask and data_mask; a pixel is "
                f"either filled in (region_mask) or observed (data_mask)")
    if not fixed_data:
        neither = _inputs.first_pixel(~(region | data))
        if neither is not None:
            raise ValueError(
                f"{name}: pixel {neither} is in neither region_mask nor data_mask, but "
                f"with a nonzero data_radius every pixel must be in at least one of them")
    region_idx = _inputs.pixel_list(region)
    data_idx = _inputs.pixel_list(data)

    if region_centre is None:
        if data_idx.size == 0:
            if data_mask is None:
                raise ValueError(f"{name}: region_mask holds every pixel, so no pixel is "
                                 f"observed and there is no mean for the default "
                                 f"region_centre; give region_centre")
            raise ValueError(f"{name}: data_mask has no pixel, so there is no mean for the "
                             f"default region_centre; give region_centre")
        region_centre = _sum_in_order(f.ravel(order="F")[data_idx]) / data_idx.size
        if not np.isfinite(region_centre):
            raise ValueError(f"{name}: the mean of f over the observed pixels, the default "
                             f"region_centre, is {region_centre}; give region_centre")
    if region_radius is None:
        c = region_centre
        region_radius = np.sqrt(float(region_idx.size)) * max(c, 1 - c)
    if tol is None:
        tol = _smoothing_floor(f, eps) + 3 * region_idx.size * eps / 4 if fixed_data else 0.0

    if fixed_data and region_idx.size == 0:
        # Nothing to fill in: the solver would only measure f until the cap.
        return Restoration(f.copy(order="F"), 0, 0.0)
    u, iterations, gap = _solvers.fillpix(f, region_idx, data_idx, data_radius,
                                          float(region_radius), region_centre, tol, L, eps,
                                          float(max_iter))
    return Restoration(u, int(iterations), gap)
