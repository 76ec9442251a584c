"""fillpix3: total-variation inpainting of volumes."""

import numpy as np

from . import _inputs, _solvers
from ._inpaint import _pixel_lists, _sum_in_order
from ._result import Restoration


def _smoothing_floor(f, eps, h):
    """The duality gap that the smoothing leaves at the volume f (2-D or
    3-D, column order): the sum over the terms, one per voxel but the last,
    of m - m**2/max(m, eps), m the length of the voxel's differences, each
    times its axis' weight 1/h, added in column order."""
    squares = np.zeros(f.shape)
    for axis in range(f.ndim):
        d = np.diff(f, axis=axis) * (1.0 / h[axis])
        ahead = [slice(None)] * f.ndim
        ahead[axis] = slice(None, -1)
        squares[tuple(ahead)] += d * d
    m = np.sqrt(squares).ravel(order="F")[:-1]  # the last voxel has no difference
    return _sum_in_order(m - (m * m) / np.maximum(m, eps))


def fillpix3(f, region_mask, data_mask=None, data_radius=0.0, region_radius=None,
             region_centre=None, tol=None, L=None, eps=0.01, max_iter=None,
             spacing=(1.0, 1.0, 1.0)):
    """Total-variation inpainting of a region of a volume.

    Fills in the voxels of `f` where `region_mask` is True with the volume
    ``u`` of least total variation whose region voxels, taken together as
    one vector, lie within Euclidean distance `region_radius` of the
    constant `region_centre`. The voxels where `data_mask` is True are the
    observed ones (by default every voxel outside the region): with
    ``data_radius == 0`` they keep their values in `f` (and so does every
    voxel in neither mask); otherwise they may move too, as one vector
    within `data_radius` of their values in `f`, and every voxel must then
    be in one of the masks. The solvers are those of `fillpix`, step for
    step, with the total variation of `calmpix3`: every voxel is the base of
    a term, those on the edges too, and differences are taken per unit of
    length, by `spacing`. Missing slices are filled from the slices around
    them.

    The masks become the MEX module's voxel lists in column-major order:
    the result equals the module's with ``region_idx = find(mask)`` and
    ``data_idx = find(~mask)`` (or find of `data_mask`), bit for bit.

    Parameters
    ----------
    f : (M, N, P) or (M, N) array_like of real floating type
        The observed volume: values are used as float64; any memory order
        and strides; in voxel-value units. Every value finite. Its values
        at the region voxels are where the solve starts from. Not changed.
    region_mask : array_like of bool
        The voxels to fill in, of `f`'s shape; may have no True voxel.
    data_mask : array_like of bool, optional
        The observed voxels, of `f`'s shape; by default ``~region_mask``.
        No voxel may be in both masks.
    data_radius : float, optional
        0 (the default) holds the observed voxels fixed; otherwise the
        radius of their ball, for Gaussian noise of standard deviation
        sigma about ``0.95*sigma*sqrt(data_mask.sum())``. Finite, >= 0.
    region_radius : float, optional
        Radius of the region's ball; by default
        ``sqrt(region_mask.sum()) * max(c, 1 - c)``, c the region_centre,
        which holds every volume in 0..1. Finite, >= 0.
    region_centre : float, optional
        The value at the centre of the region's ball; by default the mean of
        `f` over the observed voxels, summed in column order. Finite.
    tol : float, optional
        The solve stops once the gap is below `tol`. With data_radius 0 the
        default is the smoothing floor of `f` (the sum over its terms of
        ``m - m**2/max(m, eps)``) plus ``(1 + f.ndim)*region_mask.sum()*eps/4``
        (a region voxel is in its own term and in one more per axis), which
        the gap stays above; otherwise 0, with a few hundred iterations.
        Not NaN.
    L : float, optional
        Inverse step length; by default ``4*sum(1/h**2)/eps`` over the axes
        of `f` (see `calmpix3`). Finite, > 0.
    eps : float, optional
        Smoothing threshold in voxel-value units per unit of length; default
        0.01. Finite, > 0.
    max_iter : int, optional
        Cap on the number of iterations, an integer from 0 to ``2**31 - 1``;
        by default 2000 with data_radius 0, else 500. 0 runs none:
        ``u = f``.
    spacing : sequence of float, optional
        The voxel's size along rows, columns and slices, (h_r, h_c, h_s),
        three positive finite numbers (default (1, 1, 1)); for a 2-D `f`
        also (h_r, h_c).

    Returns
    -------
    Restoration
        The named tuple (u, iterations, gap): the restored volume (float64,
        of `f`'s shape; with data_radius 0 equal to `f` bit for bit outside
        the region), the number of completed iterations (an int) and the
        last duality gap.

    Raises
    ------
    TypeError
        `f` is not an array of real floating type; a mask is not a boolean
        array; a number is not a real number; `max_iter` is not an integer;
        `spacing` is not a sequence of numbers.
    ValueError
        `f` is not 2-D or 3-D or is empty, or too large, or holds a NaN or
        an infinity; a mask does not have `f`'s shape; a voxel is in both
        masks, or data_radius is not 0 and a voxel is in neither (the
        message names the first in column order); a radius, `region_centre`,
        `L`, `eps`, `tol` or `max_iter` has a value that means nothing to
        the solver (as for `fillpix`); `spacing` has the wrong length or a
        size that is not positive and finite; the default region_centre is
        asked for with no observed voxel.
    MemoryError
        The result or the work storage could not be had.
    Interrupted
        Ctrl-C (SIGINT) ended the solve; a `KeyboardInterrupt` whose
        ``result`` is the `Restoration` at the stop (see Notes).

    See Also
    --------
    fillpix : The same for images, whose last row and column are no term bases.
    calmpix3 : Constrained total-variation denoising of a volume.

    Notes
    -----
    Ctrl-C, threads and reproducibility as for `calmpix3`. The iteration
    uses the linear weights.

    Examples
    --------
    >>> import numpy as np, pixtv
    >>> k, j, l = np.meshgrid(*3 * [np.linspace(-1, 1, 40)], indexing="ij")
    >>> g = 0.2 + 0.6 * (k**2 + j**2 + l**2 < 0.5)          # a ball
    >>> lost = np.zeros(g.shape, bool); lost[:, :, 1::2] = True   # every second slice
    >>> f = g.copy(); f[lost] = g[~lost].mean()
    >>> u, it, gap = pixtv.fillpix3(f, lost)
    >>> bool(np.sqrt(np.mean((u - g)[lost]**2)) < 0.25 * np.sqrt(np.mean((f - g)[lost]**2)))
    True
    """
    name = "fillpix3"
    f = _inputs.volume(name, "f", f)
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
    h = _inputs.spacing(name, spacing, f.ndim)
    eps = _inputs.positive(name, "eps", eps)
    if tol is not None:
        tol = _inputs.tolerance(name, tol)
    L = _inputs.volume_step_length(name, L, eps, h, f.ndim)
    fixed_data = data_radius == 0.0
    if max_iter is None:
        max_iter = 2000 if fixed_data else 500
    max_iter = _inputs.iteration_cap(name, max_iter)

    region_idx, data_idx = _pixel_lists(name, region, data, data_mask is not None,
                                        fixed_data, region_centre is None, "voxel")

    if region_centre is None:
        region_centre = _sum_in_order(f.ravel(order="F")[data_idx]) / data_idx.size
        if not np.isfinite(region_centre):
            raise ValueError(f"{name}: the mean of f over the observed voxels, the default "
                             f"region_centre, is {region_centre}; give region_centre")
    if region_radius is None:
        c = region_centre
        region_radius = np.sqrt(float(region_idx.size)) * max(c, 1 - c)
    if tol is None:
        tol = (_smoothing_floor(f, eps, h) + (1 + f.ndim) * region_idx.size * eps / 4
               if fixed_data else 0.0)

    if fixed_data and region_idx.size == 0:
        # Nothing to fill in: the solver would only measure f until the cap.
        return Restoration(f.copy(order="F"), 0, 0.0)
    u, iterations, gap = _solvers.fillpix3(f, region_idx, data_idx, data_radius,
                                           float(region_radius), region_centre, tol, L, eps,
                                           float(max_iter), *h)
    return Restoration(u, int(iterations), gap)
