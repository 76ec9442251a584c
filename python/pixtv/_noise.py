"""estimate_sigma: the noise level of an image, of each of its channels, or
of a volume."""

import operator

import numpy as np

from . import _inputs, _solvers


def estimate_sigma(f, channel_axis=None):
    """The standard deviation of additive white Gaussian noise in an image.

    An estimate from the image's flattest patches, robust to edges and
    texture: the value to give `choose_alpha` (or the rule
    ``alpha = 0.95*sigma*sqrt(f.size)``) for `calmpix`. The name and the
    meaning of `channel_axis` are those of scikit-image's
    ``skimage.restoration.estimate_sigma``.

    Parameters
    ----------
    f : (M, N) or (M, N, P) array_like of real floating type
        The noisy image, or a volume of P slices of M by N pixels (with
        `channel_axis`, one more axis for the channels). In pixel-value
        units; every value finite. Any memory order and strides. `f` is
        not changed.
    channel_axis : int or None, optional
        The axis of `f` that holds channels (e.g. -1 for an RGB image of
        shape (M, N, 3)): one estimate per channel. None (the default): one
        estimate for the whole of `f`, a 3-D `f` taken as a volume.

    Returns
    -------
    sigma : float or list of float
        The estimate, in `f`'s units; with `channel_axis`, a list with one
        per channel, in the order of that axis. 0 for a constant image.

    Raises
    ------
    TypeError
        `f` is not an array of real floating type; `channel_axis` is not
        an integer or None.
    ValueError
        `f` (each channel of it) is not 2-D or 3-D; `channel_axis` is not
        an axis of `f`; `f` holds a NaN or an infinity; `f` (a channel of
        it) is too small: the estimate needs at least 50 patches of 6 by 6
        pixels on a grid of step 3, which a square image has from 27 by 27
        pixels (a volume pools the patches of its slices).
    MemoryError
        The work storage (about half of `f`'s size) could not be had.

    See Also
    --------
    choose_alpha : The `alpha` of `calmpix` from the data.

    Notes
    -----
    Patches of 6 by 6 pixels on a grid of step 3 (in every slice of a
    volume) are ranked by their gradient energy. The noise variance is read
    off the eigenvalues of the covariance of the flattest patches, with
    their mean removed: those in the band of pure noise. Which patches are
    flat enough is decided again with that variance (those whose energy
    lies below the 0.995 quantile of pure noise's), until the choice
    repeats. Texture carries more gradient energy than noise alone, so it
    falls out; what is left of it lies above the band.

    On scikit-image's grey data images (camera, moon, coins, brick, text,
    grass, gravel) with noise of sigma 0.05, 0.1 and 0.2 the mean error is
    a few per cent, about a third of the wavelet estimate's
    (docs/benchmarks.md). The cost is about one pass over the image and the
    covariances of a few hundred to a few thousand patches.

    The arithmetic follows a fixed order: the result is the same bits on
    every platform and equals that of the MEX module ``pixtv_sigma``.

    Examples
    --------
    >>> import numpy as np, pixtv
    >>> g = np.kron([[0.2, 0.8], [0.8, 0.2]], np.ones((64, 64)))
    >>> f = g + 0.1 * np.random.default_rng(1).standard_normal(g.shape)
    >>> print(f"{pixtv.estimate_sigma(f):.3f}")
    0.100
    >>> rgb = np.stack([f, 0.5 * f, 2 * f], axis=-1)
    >>> print([f"{s:.3f}" for s in pixtv.estimate_sigma(rgb, channel_axis=-1)])
    ['0.100', '0.050', '0.199']
    """
    name = "estimate_sigma"
    a = _inputs.floating_array(name, "f", f)
    if channel_axis is None:
        return one_sigma(name, a, a.shape, None)
    if isinstance(channel_axis, (bool, np.bool_)):
        raise TypeError(f"{name}: channel_axis must be an integer or None, got bool")
    try:
        axis = operator.index(channel_axis)
    except TypeError:
        raise TypeError(f"{name}: channel_axis must be an integer or None, "
                        f"got {type(channel_axis).__name__}") from None
    if not -a.ndim <= axis < a.ndim:
        raise ValueError(f"{name}: channel_axis {axis} is not an axis of f, of shape {a.shape}")
    channels = np.moveaxis(a, axis, -1)
    return [one_sigma(name, channels[..., c], a.shape, c) for c in range(channels.shape[-1])]


def one_sigma(name, a, shape, channel):
    """The estimate of one image or volume a (a channel of f of the given
    shape, when channel is not None), for the function name."""
    what = "f" if channel is None else f"channel {channel} of f"
    if a.ndim not in (2, 3):
        raise ValueError(f"{name}: {what} must be 2-D (an image) or 3-D (a volume), "
                         f"got shape {a.shape}" +
                         ("" if channel is None else f" (f has shape {shape})"))
    v = _inputs.finite_doubles(name, "f", a)
    P = v.shape[2] if v.ndim == 3 else 1
    status, sigma = _solvers.noise_sigma(v)
    if status != 0:
        count = _solvers.noise_patch_count(v.shape[0], v.shape[1], P)
        side = _solvers.noise_patch_side
        raise ValueError(
            f"{name}: {what}, of shape {v.shape}, is too small to estimate the noise from: "
            f"it gives {count} patches of {side}x{side} pixels on a grid of step "
            f"{_solvers.noise_patch_step}, and the estimate needs at least "
            f"{_solvers.noise_min_patches}, which a square image has from "
            f"{_solvers.noise_min_square_side}x{_solvers.noise_min_square_side} pixels "
            f"(the slices of a volume pool theirs)")
    return sigma
