"""fillpix: total-variation inpainting."""

import numpy as np

from . import _inputs, _solvers
from ._result import Restoration


def _sum_in_order(values):
    """The sum of a 1-D float64 array added one element after the other, in
    index order, as the MEX hosts' sum adds a column."""
    return float(np.cumsum(values)[-1]) if values.size else 0.0


def _smoothing_floor(f, eps):
    """The duality gap that the smoothing leaves at the image f (M x N, or
    M x N x C in column order): the sum over the total-variation terms of
    m - m**2/max(m, eps), m the length of the term's differences in all
    channels (each channel's two squares summed, then the channels added in
    order), added in column order."""
    planes = f.reshape(f.shape[0], f.shape[1], -1, order="F")
    squares = None
    for c in range(planes.shape[2]):
        g = planes[:, :, c]
        d_row = g[1:, :-1] - g[:-1, :-1]
        d_col = g[:-1, 1:] - g[:-1, :-1]
        s = d_row * d_row + d_col * d_col
        squares = s if squares is None else squares + s
    m = np.sqrt(squares).ravel(order="F")
    return _sum_in_order(m - (m * m) / np.maximum(m, eps))


def _pixel_lists(name, region, data, data_given, fixed_data, centre_wanted, word):
    """The lists of the region's and the observed pixels (pixel_list), once
    the masks are checked: with data_mask given (data_given), no pixel in
    both; with a nonzero data_radius (not fixed_data), none in neither; for
    the default region_centre (centre_wanted), at least one observed. The
    messages call f's elements `word`s: "pixel" (fillpix), "voxel"
    (fillpix3)."""
    if data_given:
        both = _inputs.first_pixel(region & data)
        if both is not None:
            raise ValueError(
                f"{name}: {word} {both} is in both region_mask and data_mask; a {word} is "
                f"either filled in (region_mask) or observed (data_mask)")
    if not fixed_data:
        neither = _inputs.first_pixel(~(region | data))
        if neither is not None:
            raise ValueError(
                f"{name}: {word} {neither} is in neither region_mask nor data_mask, but "
                f"with a nonzero data_radius every {word} must be in at least one of them")
    region_idx = _inputs.pixel_list(region)
    data_idx = _inputs.pixel_list(data)
    if centre_wanted and data_idx.size == 0:
        if not data_given:
            raise ValueError(f"{name}: region_mask holds every {word}, so no {word} is "
                             f"observed and there is no mean for the default "
                             f"region_centre; give region_centre")
        raise ValueError(f"{name}: data_mask has no {word}, so there is no mean for the "
                         f"default region_centre; give region_centre")
    return region_idx, data_idx


def fillpix(f, region_mask, data_mask=None, data_radius=0.0, region_radius=None,
            region_centre=None, tol=None, L=None, eps=0.01, max_iter=None, *,
            channel_axis=None):
    """Total-variation inpainting of a region of a grey-level or colour image.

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
    f : (M, N) array_like of real floating type, or 3-D with `channel_axis`
        The observed image: values are used as float64; any memory order
        and strides; in pixel-value units. Every value finite. Its values
        at the region pixels are where the solve starts from (e.g.
        `region_centre`). `f` is not changed.
    region_mask : (M, N) array_like of bool
        The pixels to fill in; may have no True pixel. Not changed. With
        `channel_axis`, of the image's spatial shape (`f`'s shape without
        the channel axis): a pixel is filled in every channel.
    data_mask : (M, N) array_like of bool, optional
        The observed pixels; None (the default) for ``~region_mask``. No
        pixel may be in both masks. Not changed.
    data_radius : float, optional
        0 (the default) holds the observed pixels fixed. Otherwise the
        radius of their ball in the Euclidean norm of the observed pixels
        taken as one vector (all channels), in pixel-value units: for
        Gaussian noise of standard deviation sigma about
        ``0.95*sigma*sqrt(C*data_mask.sum())`` (C = 1 for a grey image).
        Finite, >= 0.
    region_radius : float, optional
        Radius of the region's ball, in the Euclidean norm of the region
        pixels (all channels) taken as one vector, in pixel-value units;
        finite, >= 0. Large enough to hold the truth; the default
        ``sqrt(region_mask.sum()) * max(c, 1 - c)``, with ``c`` the
        `region_centre`, holds every image in 0..1, so that the ball only
        keeps the filled-in values in range; with channels
        ``sqrt(region_mask.sum()) * sqrt(sum(max(c, 1 - c)**2))`` over the
        channels' centres.
    region_centre : float or (C,) array_like, optional
        The value at the centre of the region's ball, in pixel-value units;
        finite. With channels one value for every channel or one per
        channel. By default ``c``, the mean of `f` over the observed pixels
        (summed in column order, as the MEX hosts' mean does), of each
        channel.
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
    channel_axis : int or None, optional
        The axis of a 3-D `f` that holds its channels, as in scikit-image
        and `calmpix`; negative values count from the end. None (the
        default) takes `f` as a grey image.

    Returns
    -------
    u : ndarray of float64, of `f`'s shape
        The restored image, in `f`'s units, its axes in `f`'s order. With
        ``data_radius == 0``, `u` equals `f` bit for bit outside the
        region.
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
        array; a number is not a real number; `region_centre` is neither a
        number nor an array of numbers; `max_iter` or `channel_axis` is not
        an integer (a float, a bool).
    ValueError
        `f` is not 2-D (3-D with `channel_axis`) or is empty, or has more
        than ``2**31 - 1`` rows, columns, channels or entries;
        `channel_axis` names no axis of `f`; `f` holds a NaN or an infinity
        (the message names the first pixel in column order, and its
        channel) or a long double beyond the float64 range; a mask does not
        have the image's spatial shape; `region_centre` has neither one
        value nor one per channel; a pixel is in both
        masks, or `data_radius` is not 0 and a pixel is in neither (the
        message names the first one in column order, as ``(row, column)``);
        the default `region_centre` is asked for with no observed pixel; a
        radius is negative or not finite; `region_centre` is not finite; `L`
        or `eps` is not a finite number > 0, or the default ``8/eps`` is not
        finite; `tol` is NaN; `max_iter` is below 0 or above
        ``2**31 - 1``. The message names the argument and its value.
    MemoryError
        The result or the work storage could not be had.
    Interrupted
        Ctrl-C (SIGINT) ended the solve; a `KeyboardInterrupt` whose
        ``result`` is the `Restoration` at the stop (see Notes).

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
    With channels each term couples them as in `calmpix`, so an edge
    carried across the region stays in one place in every channel.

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
    f, axis = _inputs.image_channels(name, "f", f, channel_axis)
    pixels = f.shape[:2]
    channels = f.shape[2] if axis is not None else 1
    of = "f's shape" if axis is None else "f's shape without its channel axis"
    region = _inputs.mask(name, "region_mask", region_mask, pixels, of)
    if data_mask is None:
        data = ~region
    else:
        data = _inputs.mask(name, "data_mask", data_mask, pixels, of)
    data_radius = _inputs.radius(name, "data_radius", data_radius)
    if region_centre is not None:
        if axis is None:
            region_centre = np.array([_inputs.finite(name, "region_centre", region_centre)])
        else:
            region_centre = _inputs.channel_values(name, "region_centre", region_centre,
                                                   channels)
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

    region_idx, data_idx = _pixel_lists(name, region, data, data_mask is not None,
                                        fixed_data, region_centre is None, "pixel")

    if region_centre is None:
        planes = f.reshape(-1, channels, order="F")  # a column per channel
        region_centre = np.array([_sum_in_order(planes[data_idx, c]) / data_idx.size
                                  for c in range(channels)])
        if not np.isfinite(region_centre).all():
            shown = region_centre[0] if axis is None else region_centre
            raise ValueError(f"{name}: the mean of f over the observed pixels, the default "
                             f"region_centre, is {shown}; give region_centre")
    if region_radius is None:
        # With one channel sqrt(m**2) is m exactly: the grey image's radius.
        m = np.maximum(region_centre, 1 - region_centre)
        region_radius = (np.sqrt(float(region_idx.size)) *
                         np.sqrt(_sum_in_order(m * m)))
    if tol is None:
        tol = _smoothing_floor(f, eps) + 3 * region_idx.size * eps / 4 if fixed_data else 0.0

    if fixed_data and region_idx.size == 0:
        # Nothing to fill in: the solver would only measure f until the cap.
        return Restoration(_inputs.in_axes_of(f.copy(order="F"), axis), 0, 0.0)
    u, iterations, gap = _solvers.fillpix(f, region_idx, data_idx, data_radius,
                                          float(region_radius), region_centre, tol, L, eps,
                                          float(max_iter))
    return Restoration(_inputs.in_axes_of(u, axis), int(iterations), gap)
