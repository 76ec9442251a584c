"""The package's results equal the MEX modules' on the embedded host for the
same inputs, bit for bit, whatever the memory layout of the inputs."""

import math
import tracemalloc

import numpy as np
import pytest

import pixtv
from embedded import module_list
from layouts import laid_out, same_bits, make_colour, make_image

NAN = math.nan
INF = math.inf

# M, N, alpha, tol, L, eps, max_iter (package, module), schedule (package,
# module), layout. The package takes max_iter as an integer from 0 on; the
# module truncates a double toward zero, and runs none for one below 1 or NaN.
CALMPIX_CASES = [
    (12, 9, 2.0, 1e-9, 8.0, 0.05, 60, 60, "quadratic", 1, "C"),
    (12, 9, 2.0, 1e-9, 8.0, 0.05, 60, 60, "linear", 0, "F"),
    (13, 7, 1.5, 1e-9, 160.0, 0.05, 3, 3.9, 1.999, 1.999, "strided"),
    (20, 16, 3.0, 1e-6, 800.0, 0.01, 200, 200, 2, 2, "reversed"),
    (20, 16, 3.0, 1e-6, 800.0, 0.01, 200, 200, NAN, NAN, "transposed"),
    (7, 7, 0.5, 0.0, 4.0, 0.1, 25, 25, -1, -1, "float32"),
    (1, 10, 1.0, 1e-9, 8.0, 0.05, 30, 30, 1, 1, "big-endian"),
    (10, 1, 1.0, 1e-9, 8.0, 0.05, 30, 30, "quadratic", 1, "strided"),
    (5, 6, 1.0, 1e-9, 8.0, 0.05, 0, NAN, 1, 1, "C"),
    (5, 6, 1.0, 1e-9, 8.0, 0.05, 0, -0.7, 1, 1, "F"),
    (64, 47, 2.5, 64 * 47 * 0.01 / 4, 800.0, 0.01, 2000, 2000, "quadratic", 1, "C"),
    (47, 64, 2.5, 64 * 47 * 0.01 / 4, 800.0, 0.01, 2000, 2000, "linear", 0, "reversed"),
]


@pytest.fixture(scope="module")
def calmpix_expected(modules):
    calls = []
    for k, (M, N, alpha, tol, L, eps, _, max_iter, _, schedule, _) in enumerate(CALMPIX_CASES):
        f = make_image(M, N, seed=k)
        calls.append(("calmpix", 3, [f, alpha, tol, L, eps, max_iter, schedule]))
    return modules(calls)


@pytest.mark.parametrize("k", range(len(CALMPIX_CASES)))
def test_calmpix_bits(k, calmpix_expected):
    M, N, alpha, tol, L, eps, max_iter, _, schedule, _, layout = CALMPIX_CASES[k]
    expected = calmpix_expected[k]
    assert not expected.raised
    f = laid_out(make_image(M, N, seed=k), layout)
    r = pixtv.calmpix(f, alpha, tol, L, eps, max_iter, schedule)
    assert same_bits(r.u, expected.outputs[0])
    assert r.iterations == expected.outputs[1][0, 0]
    assert same_bits(r.gap, expected.outputs[2][0, 0])
    # The keywords name the same inputs.
    again = pixtv.calmpix(f=f, alpha=alpha, tol=tol, L=L, eps=eps, max_iter=max_iter,
                          schedule=schedule)
    assert same_bits(again.u, r.u) and again.iterations == r.iterations


def test_calmpix_defaults(modules):
    f = make_image(40, 30, seed=99)
    eps = 0.01
    [expected] = modules([("calmpix", 3, [f, 3.0, f.size * eps / 4, 8 / eps, eps, 2000, 1])])
    u, iterations, gap = pixtv.calmpix(f, 3.0)
    assert same_bits(u, expected.outputs[0])
    assert iterations == expected.outputs[1][0, 0] and same_bits(gap, expected.outputs[2][0, 0])


# Images of C channels along channel_axis: M, N, C, channel_axis, alpha,
# tol, L, eps, max_iter, schedule, layout. The module gets the same values
# as an M x N x C array.
COLOUR_CALMPIX_CASES = [
    (12, 9, 3, -1, 2.0, 1e-9, 8.0, 0.05, 60, 1, "C"),
    (12, 9, 3, 0, 2.0, 1e-9, 8.0, 0.05, 60, 0, "C"),
    (11, 8, 3, 1, 1.5, 1e-9, 8.0, 0.05, 40, 1, "F"),
    (13, 7, 2, -3, 1.5, 1e-9, 160.0, 0.05, 30, 1, "strided"),
    (10, 9, 5, -2, 3.0, 1e-6, 800.0, 0.01, 200, 0, "reversed"),
    (9, 10, 3, 2, 2.0, 1e-9, 8.0, 0.05, 60, 1, "transposed"),
    (8, 8, 3, -1, 1.0, 1e-9, 8.0, 0.05, 30, 1, "float32"),
    (8, 8, 3, 0, 1.0, 1e-9, 8.0, 0.05, 30, 1, "big-endian"),
    (1, 10, 3, -1, 1.0, 1e-9, 8.0, 0.05, 30, 1, "strided"),
    (10, 1, 3, 0, 1.0, 1e-9, 8.0, 0.05, 30, 1, "C"),
    (64, 47, 3, -1, 2.5, 64 * 47 * 3 * 0.01 / 4, 800.0, 0.01, 2000, 1, "C"),
]


def with_channels_at(image, axis, layout):
    """An M x N x C image (channels last) with its channels moved to axis,
    in a layout."""
    return laid_out(np.moveaxis(image, -1, axis), layout)


@pytest.fixture(scope="module")
def colour_calmpix_expected(modules):
    calls = []
    for k, (M, N, C, _, alpha, tol, L, eps, max_iter, schedule, _) in \
            enumerate(COLOUR_CALMPIX_CASES):
        calls.append(("calmpix", 3, [make_colour(M, N, C, seed=k), alpha, tol, L, eps,
                                     max_iter, schedule]))
    return modules(calls)


@pytest.mark.parametrize("k", range(len(COLOUR_CALMPIX_CASES)))
def test_calmpix_channels_bits(k, colour_calmpix_expected):
    M, N, C, axis, alpha, tol, L, eps, max_iter, schedule, layout = COLOUR_CALMPIX_CASES[k]
    expected = colour_calmpix_expected[k]
    assert not expected.raised and expected.outputs[0].shape == (M, N, C)
    f = with_channels_at(make_colour(M, N, C, seed=k), axis, layout)
    r = pixtv.calmpix(f, alpha, tol, L, eps, max_iter, schedule, channel_axis=axis)
    assert r.u.shape == f.shape
    assert same_bits(np.moveaxis(r.u, axis, -1), expected.outputs[0])
    assert r.iterations == expected.outputs[1][0, 0]
    assert same_bits(r.gap, expected.outputs[2][0, 0])


@pytest.mark.parametrize("axis", [0, -1, 2])
def test_one_channel_is_the_grey_image(axis, modules):
    """An M x N image with one channel (M x N x 1, 1 x M x N) gives the grey
    image's bits, which the module gives for M x N."""
    grey = make_image(15, 11, seed=8)
    region, data = masks("block", 15, 11, seed=0)
    [calm, fill] = modules([("calmpix", 3, [grey, 1.5, 1e-9, 8.0, 0.05, 60, 1]),
                            ("fillpix", 3, [grey, module_list(region, np.int32),
                                            module_list(data, np.int32), 0.25, 3.0, 0.5,
                                            1e-9, 8.0, 0.05, 60])])
    f = np.expand_dims(grey, axis)
    r = pixtv.calmpix(f, 1.5, 1e-9, 8.0, 0.05, 60, channel_axis=axis)
    assert r.u.shape == f.shape and same_bits(r.u.reshape(15, 11), calm.outputs[0])
    assert r.iterations == calm.outputs[1][0, 0]
    r = pixtv.fillpix(f, region, data, 0.25, 3.0, [0.5], 1e-9, 8.0, 0.05, 60,
                      channel_axis=axis)
    assert r.u.shape == f.shape and same_bits(r.u.reshape(15, 11), fill.outputs[0])
    assert r.iterations == fill.outputs[1][0, 0]
    # The defaults too: region_centre, region_radius and tol of the grey image.
    assert same_bits(pixtv.fillpix(f, region, channel_axis=axis).u.reshape(15, 11),
                     pixtv.fillpix(grey, region).u)


def masks(kind, M, N, seed):
    """region and data masks of a kind of listing, as fillpix's module tests
    list the pixels."""
    rows, cols = np.meshgrid(np.arange(M), np.arange(N), indexing="ij")
    block = (rows >= M // 4) & (rows <= M // 2) & (cols >= N // 4) & (cols <= N // 2)
    if kind == "block":
        return block, ~block
    if kind == "block_overlap":  # the first region pixel observed too
        data = ~block
        first = np.flatnonzero(block.ravel(order="F"))[0]
        data[np.unravel_index(first, (M, N), order="F")] = True
        return block, data
    if kind == "block_partial":  # every other pixel outside the block observed
        return block, ~block & ((rows + cols) % 2 == 0)
    if kind == "region_empty":
        return np.zeros((M, N), bool), np.ones((M, N), bool)
    if kind == "all_in_both":
        return np.ones((M, N), bool), np.ones((M, N), bool)
    if kind == "scattered":
        region = np.random.default_rng(seed).random((M, N)) < 0.3
        return region, ~region
    raise ValueError(kind)


# M, N, masks, data_radius, region_radius, region_centre, tol, L, eps,
# max_iter (package, module), layout, class of the module's lists, and the
# ValueError of the package for values that it refuses (pixels in both
# masks, a data_radius that is not a finite number >= 0) while the module
# takes them.
BOTH = r"pixel \(\d+, \d+\) is in both region_mask and data_mask"
RADIUS = r"data_radius must be a finite number >= 0"
FILLPIX_CASES = [
    (12, 9, "block", 0.0, 3.0, 0.5, 1e-9, 8.0, 0.05, 60, 60, "C", np.int32, None),
    (12, 9, "block", -0.0, 3.0, 0.5, 1e-9, 8.0, 0.05, 60, 60, "F", np.float64, None),
    (12, 9, "block", 0.25, 3.0, 0.5, 1e-9, 8.0, 0.05, 60, 60, "strided", np.int32, None),
    (12, 9, "block", 1e-300, 3.0, 0.5, 1e-9, 8.0, 0.05, 60, 60, "reversed", np.float64, None),
    (12, 9, "block_overlap", 0.0, 3.0, 0.5, 1e-9, 8.0, 0.05, 60, 60, "transposed", np.int32,
     BOTH),
    (12, 9, "block_overlap", 0.5, 3.0, 0.5, 1e-9, 8.0, 0.05, 60, 60, "float32", np.int32, BOTH),
    (12, 9, "block", NAN, 3.0, 0.5, 1e-9, 8.0, 0.05, 30, 30, "big-endian", np.float64, RADIUS),
    (12, 9, "block", INF, 3.0, 0.5, 1e-9, 8.0, 0.05, 30, 30, "C", np.int32, RADIUS),
    (12, 9, "block", -1.0, 3.0, 0.5, 1e-9, 8.0, 0.05, 30, 30, "F", np.int32, RADIUS),
    (20, 16, "block", 0.0, 10.0, 0.25, 1e-6, 800.0, 0.01, 200, 200, "strided", np.int32, None),
    (20, 16, "block", 1.0, 10.0, 0.25, 1e-6, 800.0, 0.01, 200, 200, "reversed", np.int32, None),
    (10, 8, "block_partial", 0.0, 2.0, 0.5, 1e-9, 8.0, 0.05, 40, 40, "C", np.int32, None),
    (10, 8, "region_empty", 0.0, 2.0, 0.5, 1e-9, 8.0, 0.05, 40, 40, "F", np.int32, None),
    (10, 8, "region_empty", 0.5, 2.0, 0.5, 1e-9, 8.0, 0.05, 40, 40, "C", np.float64, None),
    (7, 6, "all_in_both", 0.0, 2.0, 0.5, 1e-9, 8.0, 0.05, 40, 40, "strided", np.int32, BOTH),
    (7, 6, "all_in_both", 0.5, 2.0, 0.5, 1e-9, 8.0, 0.05, 40, 40, "F", np.int32, BOTH),
    (9, 7, "block", 0.0, 3.0, 0.5, 1e-9, 8.0, 0.05, 3, 3.9, "C", np.int32, None),
    (9, 7, "block", 0.25, 3.0, 0.5, 1e-9, 8.0, 0.05, 0, -0.7, "C", np.int32, None),
    (9, 7, "block", 0.25, 3.0, 0.5, 1e-9, 8.0, 0.05, 0, NAN, "F", np.int32, None),
    (1, 10, "block", 0.0, 3.0, 0.5, 1e-9, 8.0, 0.05, 30, 30, "strided", np.int32, None),
    (10, 1, "block", 0.25, 3.0, 0.5, 1e-9, 8.0, 0.05, 30, 30, "reversed", np.int32, None),
    (33, 29, "scattered", 0.0, 9.0, 0.5, 1e-6, 800.0, 0.01, 300, 300, "C", np.int32, None),
    (29, 33, "scattered", 1.5, 9.0, 0.5, 0.0, 800.0, 0.01, 300, 300, "reversed", np.float64,
     None),
]


@pytest.fixture(scope="module")
def fillpix_expected(modules):
    calls = []
    for k, case in enumerate(FILLPIX_CASES):
        M, N, kind, data_radius, region_radius, centre, tol, L, eps, _, max_iter, _, cls, _ = \
            case
        region, data = masks(kind, M, N, seed=k)
        f = make_image(M, N, seed=100 + k)
        calls.append(("fillpix", 3, [f, module_list(region, cls), module_list(data, cls),
                                     data_radius, region_radius, centre, tol, L, eps,
                                     max_iter]))
    return modules(calls)


@pytest.mark.parametrize("k", range(len(FILLPIX_CASES)))
def test_fillpix_bits(k, fillpix_expected):
    M, N, kind, data_radius, region_radius, centre, tol, L, eps, max_iter, _, layout, _, \
        refused = FILLPIX_CASES[k]
    expected = fillpix_expected[k]
    assert not expected.raised
    region, data = masks(kind, M, N, seed=k)
    f = laid_out(make_image(M, N, seed=100 + k), layout)
    # The masks in another layout than the image.
    region, data = np.asfortranarray(region), data[::-1, :].copy()[::-1, :]
    args = (f, region, data, data_radius, region_radius, centre, tol, L, eps, max_iter)
    if refused:
        with pytest.raises(ValueError, match=refused):
            pixtv.fillpix(*args)
        return
    r = pixtv.fillpix(*args)
    assert same_bits(r.u, expected.outputs[0])
    if kind == "region_empty" and data_radius == 0:
        # Nothing to fill in: the package returns f at once, where the
        # module measures f until its cap.
        assert (r.iterations, r.gap) == (0, 0.0)
        assert expected.outputs[1][0, 0] == max_iter
    else:
        assert r.iterations == expected.outputs[1][0, 0]
        assert same_bits(r.gap, expected.outputs[2][0, 0])
    if kind in ("block", "scattered"):
        # data_mask=None stands for ~region_mask.
        again = pixtv.fillpix(f, region, None, data_radius, region_radius, centre, tol, L,
                              eps, max_iter)
        assert same_bits(again.u, r.u)


# Images of C channels: M, N, C, channel_axis, masks, data_radius,
# region_radius, region_centre (a number, or one per channel), tol, L,
# eps, max_iter, layout.
COLOUR_FILLPIX_CASES = [
    (12, 9, 3, -1, "block", 0.0, 3.0, 0.5, 1e-9, 8.0, 0.05, 60, "C"),
    (12, 9, 3, 0, "block", 0.0, 3.0, [0.25, 0.5, 0.75], 1e-9, 8.0, 0.05, 60, "F"),
    (12, 9, 3, 1, "block", 0.25, 3.0, [0.25, 0.5, 0.75], 1e-9, 8.0, 0.05, 60, "strided"),
    (11, 10, 2, -3, "block_partial", 0.0, 3.0, 0.5, 1e-9, 8.0, 0.05, 60, "reversed"),
    (11, 10, 5, -2, "scattered", 0.5, 4.0, np.linspace(0.2, 0.6, 5), 1e-9, 8.0, 0.05, 60,
     "transposed"),
    (10, 8, 3, 2, "region_empty", 0.5, 2.0, 0.5, 1e-9, 8.0, 0.05, 40, "float32"),
    (9, 7, 3, -1, "block", 0.25, 3.0, (0.5, 0.5, 0.5), 1e-9, 8.0, 0.05, 3, "big-endian"),
    (1, 10, 3, 0, "block", 0.0, 3.0, 0.5, 1e-9, 8.0, 0.05, 30, "C"),
]


@pytest.fixture(scope="module")
def colour_fillpix_expected(modules):
    calls = []
    for k, (M, N, C, _, kind, data_radius, region_radius, centre, tol, L, eps, max_iter,
            _) in enumerate(COLOUR_FILLPIX_CASES):
        region, data = masks(kind, M, N, seed=k)
        calls.append(("fillpix", 3, [make_colour(M, N, C, seed=200 + k),
                                     module_list(region, np.int32),
                                     module_list(data, np.float64), data_radius,
                                     region_radius, np.reshape(centre, (1, -1)), tol, L, eps,
                                     max_iter]))
    return modules(calls)


@pytest.mark.parametrize("k", range(len(COLOUR_FILLPIX_CASES)))
def test_fillpix_channels_bits(k, colour_fillpix_expected):
    M, N, C, axis, kind, data_radius, region_radius, centre, tol, L, eps, max_iter, layout = \
        COLOUR_FILLPIX_CASES[k]
    expected = colour_fillpix_expected[k]
    assert not expected.raised and expected.outputs[0].shape == (M, N, C)
    region, data = masks(kind, M, N, seed=k)
    f = with_channels_at(make_colour(M, N, C, seed=200 + k), axis, layout)
    r = pixtv.fillpix(f, region, data, data_radius, region_radius, centre, tol, L, eps,
                      max_iter, channel_axis=axis)
    assert r.u.shape == f.shape
    assert same_bits(np.moveaxis(r.u, axis, -1), expected.outputs[0])
    assert r.iterations == expected.outputs[1][0, 0]
    assert same_bits(r.gap, expected.outputs[2][0, 0])


def sum_in_order(values):
    total = 0.0
    for v in values:
        total += float(v)
    return total


@pytest.mark.parametrize("data_radius", [0.0, 0.3])
def test_fillpix_defaults(modules, data_radius):
    """The defaults are the user guide's: region_centre c the mean of the
    observed pixels (summed in column order), region_radius
    sqrt(n_region)*max(c, 1 - c), tol the smoothing floor of f plus
    3*n_region*eps/4 with fixed data and 0 otherwise, L = 8/eps, eps 0.01,
    max_iter 2000 with fixed data and 500 otherwise."""
    M, N, eps = 24, 21, 0.01
    region, data = masks("scattered", M, N, seed=5)
    f = make_image(M, N, seed=6)
    observed = f.ravel(order="F")[data.ravel(order="F")]
    c = sum_in_order(observed) / observed.size
    radius = math.sqrt(region.sum()) * max(c, 1 - c)
    if data_radius == 0:
        floor = 0.0
        for j in range(N - 1):
            for k in range(M - 1):
                m = math.sqrt((f[k + 1, j] - f[k, j])**2 + (f[k, j + 1] - f[k, j])**2)
                floor += m - m * m / max(m, eps)
        tol, max_iter = floor + 3 * int(region.sum()) * eps / 4, 2000
    else:
        tol, max_iter = 0.0, 500
    [expected] = modules([("fillpix", 3, [f, module_list(region, np.int32),
                                          module_list(data, np.int32), data_radius, radius, c,
                                          tol, 8 / eps, eps, max_iter])])
    r = pixtv.fillpix(f, region, data_radius=data_radius)
    assert same_bits(r.u, expected.outputs[0])
    assert r.iterations == expected.outputs[1][0, 0]


@pytest.mark.parametrize("data_radius", [0.0, 0.3])
def test_fillpix_channels_defaults(modules, data_radius):
    """With channels the defaults are those of the help: region_centre the
    mean of each channel over the observed pixels, region_radius
    sqrt(n_region)*sqrt(sum(max(c, 1 - c)**2)) with the squares added in
    channel order, and with fixed data tol the smoothing floor of f, whose
    terms take all channels, plus 3*n_region*eps/4."""
    M, N, C, eps = 24, 21, 3, 0.01
    region, data = masks("scattered", M, N, seed=5)
    f = make_colour(M, N, C, seed=6)
    c = [sum_in_order(f[:, :, k].ravel(order="F")[data.ravel(order="F")]) / data.sum()
         for k in range(C)]
    radius = math.sqrt(region.sum()) * math.sqrt(sum_in_order(
        [max(x, 1 - x) * max(x, 1 - x) for x in c]))
    if data_radius == 0:
        floor = 0.0
        for j in range(N - 1):
            for k in range(M - 1):
                s = 0.0
                for ch in range(C):
                    g = f[:, :, ch]
                    d_row, d_col = g[k + 1, j] - g[k, j], g[k, j + 1] - g[k, j]
                    s = d_row * d_row + d_col * d_col if ch == 0 else \
                        s + (d_row * d_row + d_col * d_col)
                m = math.sqrt(s)
                floor += m - m * m / max(m, eps)
        tol, max_iter = floor + 3 * int(region.sum()) * eps / 4, 2000
    else:
        tol, max_iter = 0.0, 500
    [expected] = modules([("fillpix", 3, [f, module_list(region, np.int32),
                                          module_list(data, np.int32), data_radius, radius,
                                          np.array([c]), tol, 8 / eps, eps, max_iter])])
    r = pixtv.fillpix(np.moveaxis(f, -1, 0), region, data_radius=data_radius, channel_axis=0)
    assert same_bits(np.moveaxis(r.u, 0, -1), expected.outputs[0])
    assert r.iterations == expected.outputs[1][0, 0]


# g, lam (module inputs, 2-D), delta, and the package's views of them
def ballstep_cases():
    rng = np.random.default_rng(7)
    g34 = rng.uniform(-2, 2, (3, 4))
    lam12 = rng.uniform(-1, 1, 12)
    g6 = rng.uniform(-2, 2, (6, 1))
    lam25 = rng.uniform(-1, 1, (2, 5))
    g15 = rng.uniform(-2, 2, (1, 5))
    lam51 = rng.uniform(0.5, 1, (5, 1))
    g43 = rng.uniform(-2, 2, (4, 3))
    lam43 = rng.uniform(-1, 1, (4, 3))
    g5 = rng.uniform(-2, 2, 5).astype(np.float32)
    strided_g43 = np.zeros((8, 9))
    strided_g43[::2, ::3] = g43
    return [
        # package g, package lam, module g, module lam, delta
        (np.array([0.3]), np.array([1.0]), [[0.3]], [[1.0]], 0.25),
        (np.array([3.0, 4.0]), np.array([1.0, 1.0]), [[3.0], [4.0]], [[1.0], [1.0]], 1.0),
        (np.array([1.0, 1.0]), np.array([-1.0, 2.0]), [[1.0], [1.0]], [[-1.0, 2.0]], 1.0),
        (np.array([0.0, 1.0]), np.array([0.0, 1.0]), [[0.0], [1.0]], [[0.0], [1.0]], 10.0),
        (np.array([[1.0]]), np.array([0.0]), [[1.0]], [[0.0]], 1e-12),
        (np.array([0.0, 0.0]), np.array([0.0, 1.0]), [[0.0], [0.0]], [[0.0], [1.0]], 1.0),
        (g34, lam12, g34, lam12.reshape(1, 12), 2.0),
        (np.ascontiguousarray(g6), lam25, g6, lam25, 1.5),
        (g15, lam51, g15, lam51, 1e6),
        (strided_g43[::2, ::3], lam43, g43, lam43, 0.0),
        (g5, g5.astype(np.float64) ** 2 + 0.5, g5.astype(np.float64).reshape(5, 1),
         (g5.astype(np.float64) ** 2 + 0.5).reshape(5, 1), 0.5),
        (np.zeros(0), np.zeros(0), np.zeros((0, 1)), np.zeros((0, 0)), 1.0),
    ]


BALLSTEP_CASES = ballstep_cases()


@pytest.fixture(scope="module")
def ballstep_expected(modules):
    return modules([("ballstep", 1, [np.asarray(g, float), np.asarray(lam, float), delta])
                    for _, _, g, lam, delta in BALLSTEP_CASES])


@pytest.mark.parametrize("k", range(len(BALLSTEP_CASES)))
def test_ballstep_bits(k, ballstep_expected, capsys):
    g, lam, _, _, delta = BALLSTEP_CASES[k]
    expected = ballstep_expected[k]
    assert not expected.raised
    x = pixtv.ballstep(g, lam, delta)
    assert x.shape == np.shape(g) and x.dtype == np.float64
    assert same_bits(x.ravel(order="F"), expected.outputs[0].ravel(order="F"))
    # The console text, here on sys.stderr.
    assert capsys.readouterr().err == expected.text


@pytest.mark.parametrize("layout, channel_axis, copies", [
    ("F", None, 0), ("transposed", None, 0), ("C", None, 1), ("strided", None, 1),
    ("F", -1, 0), ("C", -1, 1), ("C", 0, 1), ("F", 0, 1), ("reversed", 1, 1)])
def test_copies_of_the_image(layout, channel_axis, copies):
    """The solvers read an image in column order as it is (with channels,
    M x N x C); any other is copied once. What NumPy allocates during the
    call is the result and those copies (the work storage is not NumPy's)."""
    if channel_axis is None:
        f = laid_out(make_image(256, 192, seed=3), layout)
    else:
        f = with_channels_at(make_colour(128, 96, 3, seed=3), channel_axis, layout)
    tracemalloc.start()
    try:
        pixtv.calmpix(f, 10.0, max_iter=3, channel_axis=channel_axis)
        _, peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    assert (1 + copies) * f.size * 8 <= peak < (1.1 + copies) * f.size * 8
