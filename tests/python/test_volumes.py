"""calmpix3 and fillpix3: the package's results equal the MEX modules' on the
embedded host for the same inputs, bit for bit, whatever the memory layout,
also with the defaults of the help files; bad arguments raise TypeError or
ValueError naming the argument."""

import doctest
import math

import numpy as np
import pytest

import pixtv
from embedded import module_list
from layouts import laid_out, make_image, make_volume, same_bits

NAN = math.nan


def observed(M, N, P, seed):
    """A volume of M x N x P, or with P None an M x N image."""
    return make_image(M, N, seed) if P is None else make_volume(M, N, P, seed)


# M, N, P (None: a 2-D f), alpha, tol, L, eps, max_iter, schedule (package,
# module), spacing (package; the module gets none for None), layout
CALMPIX3_CASES = [
    (9, 8, 7, 2.0, 1e-9, 12.0, 0.05, 60, "quadratic", 1, None, "C"),
    (9, 8, 7, 2.0, 1e-9, 12.0, 0.05, 60, "linear", 0, (1.0, 1.0, 2.5), "F"),
    (5, 11, 6, 1.5, 1e-6, 24.0, 0.05, 3, 1.999, 1.999, [0.5, 1, 1e3], "strided"),
    (6, 7, 8, 1.5, 1e-9, 12.0, 0.05, 40, 2, 2, np.array([2.0, 1.0, 1.0]), "reversed"),
    (6, 7, 8, 1.5, 1e-9, 12.0, 0.05, 40, "quadratic", 1, None, "transposed"),
    (7, 5, 4, 1.0, 0.0, 12.0, 0.1, 25, NAN, NAN, (1, 2, 3), "float32"),
    (7, 5, 4, 1.0, 1e-9, 12.0, 0.05, 0, 1, 1, None, "big-endian"),
    (6, 5, 1, 1.0, 1e-9, 12.0, 0.05, 30, 1, 1, None, "C"),
    (12, 9, None, 2.0, 1e-9, 8.0, 0.05, 60, "quadratic", 1, (2.0, 1.0), "C"),
    (1, 30, None, 0.5, 1e-9, 4.0, 0.05, 60, "quadratic", 1, None, "strided"),
    (1, 1, 20, 0.5, 1e-9, 4.0, 0.05, 60, "linear", 0, None, "F"),
    (20, 18, 16, 3.0, 20 * 18 * 16 * 0.01 / 4, 1200.0, 0.01, 2000, "quadratic", 1, None, "C"),
]


def module_spacing(spacing):
    return [] if spacing is None else [np.asarray(spacing, float).reshape(1, -1)]


@pytest.fixture(scope="module")
def calmpix3_expected(modules):
    calls = []
    for k, (M, N, P, alpha, tol, L, eps, max_iter, _, schedule, spacing, _) in \
            enumerate(CALMPIX3_CASES):
        f = observed(M, N, P, seed=k)
        calls.append(("calmpix3", 3, [f, alpha, tol, L, eps, max_iter, schedule,
                                      *module_spacing(spacing)]))
    return modules(calls)


def expect_module_result(r, f, expected):
    assert not expected.raised
    assert r.u.shape == f.shape and r.u.dtype == np.float64
    assert same_bits(r.u.ravel(order="F"), expected.outputs[0].ravel(order="F"))
    assert r.iterations == expected.outputs[1][0, 0]
    assert same_bits(r.gap, expected.outputs[2][0, 0])


@pytest.mark.parametrize("k", range(len(CALMPIX3_CASES)))
def test_calmpix3_bits(k, calmpix3_expected):
    M, N, P, alpha, tol, L, eps, max_iter, schedule, _, spacing, layout = CALMPIX3_CASES[k]
    f = laid_out(observed(M, N, P, seed=k), layout)
    options = {} if spacing is None else {"spacing": spacing}
    r = pixtv.calmpix3(f, alpha, tol, L, eps, max_iter, schedule, **options)
    expect_module_result(r, f, calmpix3_expected[k])


def volume_masks(kind, shape, seed):
    """region and data masks: every second slice and a block of the others
    lost, or scattered voxels, as the module tests list them."""
    grids = np.meshgrid(*[np.arange(s) for s in shape], indexing="ij")
    if kind == "scattered":
        region = np.random.default_rng(seed).random(shape) < 0.3
        return region, ~region
    M, N = shape[:2]
    k, j = grids[:2]
    region = (k >= M // 4) & (k <= M // 2) & (j >= N // 4) & (j <= N // 2)
    if len(shape) == 3:
        region |= grids[2] % 2 == 1
    data = ~region
    if kind == "partial":  # every other observed voxel left out
        data &= (np.arange(region.size).reshape(shape, order="F") % 2) == 0
    return region, data


# M, N, P, masks, data_radius, region_radius, region_centre, tol, L, eps,
# max_iter, spacing, layout, class of the module's lists
FILLPIX3_CASES = [
    (9, 8, 7, "slices", 0.0, 8.0, 0.5, 1e-9, 12.0, 0.05, 60, None, "C", np.int32),
    (9, 8, 7, "slices", -0.0, 8.0, 0.5, 1e-9, 12.0, 0.05, 60, (1, 1, 3), "F", np.float64),
    (9, 8, 7, "slices", 0.25, 8.0, 0.5, 1e-9, 12.0, 0.05, 60, (1, 1, 3), "strided", np.int32),
    (9, 8, 7, "partial", 0.0, 8.0, 0.5, 1e-9, 12.0, 0.05, 60, None, "reversed", np.int32),
    (9, 8, 7, "slices", 0.5, 8.0, 0.5, 1e-9, 12.0, 0.05, 60, None, "transposed", np.float64),
    (7, 6, 5, "slices", 1e-300, 5.0, 0.5, 1e-9, 12.0, 0.05, 30, [0.5, 2, 1], "float32",
     np.int32),
    (7, 6, 5, "scattered", 0.0, 5.0, 0.5, 1e-6, 1200.0, 0.01, 300, None, "big-endian",
     np.int32),
    (12, 9, None, "slices", 0.0, 3.0, 0.5, 1e-9, 8.0, 0.05, 60, (2.0, 1.0), "C", np.int32),
    (12, 9, None, "scattered", 1.5, 3.0, 0.5, 0.0, 12.0, 0.05, 60, None, "F", np.float64),
    (6, 5, 4, "slices", 0.0, 3.0, 0.5, 1e-9, 12.0, 0.05, 3, None, "C", np.int32),
]


@pytest.fixture(scope="module")
def fillpix3_expected(modules):
    calls = []
    for k, case in enumerate(FILLPIX3_CASES):
        M, N, P, kind, data_radius, radius, centre, tol, L, eps, max_iter, spacing, _, cls = \
            case
        f = observed(M, N, P, seed=100 + k)
        region, data = volume_masks(kind, f.shape, seed=k)
        calls.append(("fillpix3", 3, [f, module_list(region, cls), module_list(data, cls),
                                      data_radius, radius, centre, tol, L, eps, max_iter,
                                      *module_spacing(spacing)]))
    return modules(calls)


@pytest.mark.parametrize("k", range(len(FILLPIX3_CASES)))
def test_fillpix3_bits(k, fillpix3_expected):
    M, N, P, kind, data_radius, radius, centre, tol, L, eps, max_iter, spacing, layout, _ = \
        FILLPIX3_CASES[k]
    f = laid_out(observed(M, N, P, seed=100 + k), layout)
    region, data = volume_masks(kind, f.shape, seed=k)
    # The masks in another layout than the volume.
    region, data = np.asfortranarray(region), np.ascontiguousarray(data)
    options = {} if spacing is None else {"spacing": spacing}
    r = pixtv.fillpix3(f, region, data, data_radius, radius, centre, tol, L, eps, max_iter,
                       **options)
    expect_module_result(r, f, fillpix3_expected[k])
    if kind != "partial":
        # data_mask=None stands for ~region_mask.
        again = pixtv.fillpix3(f, region, None, data_radius, radius, centre, tol, L, eps,
                               max_iter, **options)
        assert same_bits(again.u, r.u)


SPACING = (1.0, 2.0, 0.5)


def default_L(eps, spacing):
    weights = 0.0
    for h in spacing:
        weights += 1.0 / (h * h)
    return 4 * weights / eps


def test_calmpix3_defaults(modules):
    """tol = f.size*eps/4, L = 4*sum(1/h**2)/eps over f's axes, eps 0.01,
    max_iter 2000, the quadratic weights, spacing (1, 1, 1)."""
    f = make_volume(12, 10, 8, seed=7)
    image = make_image(15, 11, seed=8)
    eps = 0.01
    [unit, spaced, flat] = modules([
        ("calmpix3", 3, [f, 3.0, f.size * eps / 4, default_L(eps, (1, 1, 1)), eps, 2000, 1]),
        ("calmpix3", 3, [f, 3.0, f.size * eps / 4, default_L(eps, SPACING), eps, 2000, 1,
                         np.array([SPACING])]),
        ("calmpix3", 3, [image, 3.0, image.size * eps / 4, default_L(eps, SPACING[:2]), eps,
                         2000, 1, np.array([SPACING])])])
    expect_module_result(pixtv.calmpix3(f, 3.0), f, unit)
    expect_module_result(pixtv.calmpix3(f, 3.0, spacing=SPACING), f, spaced)
    expect_module_result(pixtv.calmpix3(image, 3.0, spacing=SPACING), image, flat)


def smoothing_floor(f, eps, spacing):
    """The help's floor, term by term in column order."""
    floor = 0.0
    shape = f.shape
    for p in range(f.size - 1):
        at = np.unravel_index(p, shape, order="F")
        s = 0.0
        for axis in range(f.ndim):
            if at[axis] + 1 < shape[axis]:
                ahead = list(at)
                ahead[axis] += 1
                d = (f[tuple(ahead)] - f[at]) * (1.0 / spacing[axis])
                s += d * d
        m = math.sqrt(s)
        floor += m - m * m / max(m, eps)
    return floor


@pytest.mark.parametrize("data_radius", [0.0, 0.3])
def test_fillpix3_defaults(modules, data_radius):
    """region_centre c the mean of the observed voxels (summed in column
    order), region_radius sqrt(n_region)*max(c, 1 - c), tol the smoothing
    floor of f plus (1 + f.ndim)*n_region*eps/4 with fixed data and 0
    otherwise, L = 4*sum(1/h**2)/eps, eps 0.01, max_iter 2000 with fixed
    data and 500 otherwise."""
    f = make_volume(10, 9, 6, seed=6)
    eps = 0.01
    region, data = volume_masks("scattered", f.shape, seed=5)
    values = f.ravel(order="F")[data.ravel(order="F")]
    c = 0.0
    for v in values:
        c += float(v)
    c /= values.size
    radius = math.sqrt(region.sum()) * max(c, 1 - c)
    if data_radius == 0:
        tol = smoothing_floor(f, eps, SPACING) + 4 * int(region.sum()) * eps / 4
        max_iter = 2000
    else:
        tol, max_iter = 0.0, 500
    [expected] = modules([("fillpix3", 3, [f, module_list(region, np.int32),
                                           module_list(data, np.int32), data_radius, radius, c,
                                           tol, default_L(eps, SPACING), eps, max_iter,
                                           np.array([SPACING])])])
    r = pixtv.fillpix3(f, region, data_radius=data_radius, spacing=SPACING)
    expect_module_result(r, f, expected)


V = make_volume(5, 4, 3, seed=1)
REGION = np.zeros(V.shape, bool)
REGION[1:3, 1:3, 1] = True

# function, arguments, keyword arguments, exception, message pattern
BAD_CALLS = [
    (pixtv.calmpix3, (V.astype(np.int64), 1.0), {}, TypeError,
     r"calmpix3: f must be a 2-D or 3-D array of real floating type .*got an int64 array"),
    (pixtv.calmpix3, (V + 0j, 1.0), {}, TypeError, r"f must be .*complex128"),
    (pixtv.calmpix3, (np.zeros((2, 2, 2, 2)), 1.0), {}, ValueError,
     r"f must be a 2-D or 3-D array.*shape \(2, 2, 2, 2\)"),
    (pixtv.calmpix3, (np.zeros(7), 1.0), {}, ValueError, r"f must be a 2-D or 3-D.*\(7,\)"),
    (pixtv.calmpix3, (np.zeros((3, 0, 2)), 1.0), {}, ValueError,
     r"f must have at least one voxel, got shape \(3, 0, 2\)"),
    (pixtv.calmpix3, (np.broadcast_to(np.zeros(1), (2**11, 2**10, 2**10)), 1.0), {},
     ValueError, r"at most 2147483647 rows, columns, slices and voxels"),
    (pixtv.calmpix3, (V, "1"), {}, TypeError, r"calmpix3: alpha must be a real number"),
    (pixtv.calmpix3, (V, 1.0), {"spacing": (1, 1)}, ValueError,
     r"calmpix3: spacing must be a sequence of 3 positive finite numbers .* for a 3-D f, "
     r"got an? int64 array of shape \(2,\)"),
    (pixtv.calmpix3, (V[:, :, 0], 1.0), {"spacing": (1, 1, 1, 1)}, ValueError,
     r"spacing must be a sequence of 2 or 3 .* for a 2-D f"),
    (pixtv.calmpix3, (V, 1.0), {"spacing": [[1, 1, 1]]}, ValueError, r"spacing must be"),
    (pixtv.calmpix3, (V, 1.0), {"spacing": 1.0}, ValueError, r"spacing must be"),
    (pixtv.calmpix3, (V, 1.0), {"spacing": "111"}, TypeError, r"spacing must be .*got str"),
    (pixtv.calmpix3, (V, 1.0), {"spacing": (1, None, 1)}, TypeError, r"spacing must be"),
    (pixtv.calmpix3, (V, 1.0), {"spacing": (1, 1j, 1)}, TypeError, r"spacing must be"),
    (pixtv.calmpix3, (V, 1.0), {"spacing": (1, 0, 1)}, ValueError,
     r"calmpix3: spacing\[1\] is 0.0, but voxel sizes must be positive and finite"),
    (pixtv.calmpix3, (V, 1.0), {"spacing": (1, 1, -2)}, ValueError, r"spacing\[2\] is -2.0"),
    (pixtv.calmpix3, (V, 1.0), {"spacing": (NAN, 1, 1)}, ValueError, r"spacing\[0\] is nan"),
    (pixtv.calmpix3, (V, 1.0), {"spacing": (1, math.inf, 1)}, ValueError, r"spacing\[1\] is inf"),
    (pixtv.calmpix3, (V, 1.0), {"eps": 0}, ValueError, r"eps must be a finite number > 0"),
    (pixtv.calmpix3, (V, 1.0), {"eps": 1e-320, "spacing": (1, 1, 1e-160)}, ValueError,
     r"the default L = 4\*sum\(1/spacing\*\*2\)/eps is inf"),
    (pixtv.calmpix3, (np.where(np.arange(60).reshape(V.shape) == 7, np.nan, V), 1.0), {},
     ValueError, r"calmpix3: f must be finite, got nan at voxel \(0, 2, 1\)"),
    (pixtv.calmpix3, (V, -1.0), {}, ValueError, r"alpha must be a finite number >= 0"),
    (pixtv.calmpix3, (V, 1.0), {"max_iter": 10.0}, TypeError, r"max_iter must be an integer"),
    (pixtv.calmpix3, (V, 1.0), {"schedule": "cubic"}, ValueError, r"schedule must be"),
    (pixtv.fillpix3, (V, REGION.astype(np.uint8)), {}, TypeError,
     r"fillpix3: region_mask must be a boolean array of f's shape \(5, 4, 3\)"),
    (pixtv.fillpix3, (V, REGION[:, :, 0]), {}, ValueError,
     r"region_mask must be a boolean array .*got shape \(5, 4\)"),
    (pixtv.fillpix3, (V, REGION, ~REGION & (np.arange(60).reshape(V.shape, order="F") != 57)),
     {"data_radius": 0.5}, ValueError,
     r"fillpix3: voxel \(2, 3, 2\) is in neither region_mask nor data_mask, but with a "
     r"nonzero data_radius every voxel must be in at least one of them"),
    (pixtv.fillpix3, (V, REGION, np.ones(V.shape, bool)), {}, ValueError,
     r"fillpix3: voxel \(1, 1, 1\) is in both region_mask and data_mask"),
    (pixtv.fillpix3, (V, REGION, np.zeros(V.shape, bool)), {}, ValueError,
     r"data_mask has no voxel.*give region_centre"),
    (pixtv.fillpix3, (V, REGION), {"spacing": (1, 1)}, ValueError, r"fillpix3: spacing must"),
    (pixtv.fillpix3, (V, REGION), {"spacing": (1, 1, 0)}, ValueError,
     r"fillpix3: spacing\[2\] is 0.0"),
    (pixtv.fillpix3, (V, REGION), {"region_radius": "r"}, TypeError, r"region_radius must be"),
]


@pytest.mark.parametrize("function, args, kwargs, exception, pattern", BAD_CALLS)
def test_bad_arguments(function, args, kwargs, exception, pattern):
    before = V.copy(), REGION.copy()
    with pytest.raises(exception, match=pattern):
        function(*args, **kwargs)
    assert same_bits(V, before[0]) and np.array_equal(REGION, before[1])


def test_a_c_order_volume_is_copied_once():
    """The solvers read a volume in column order as it is; one in row order
    (NumPy's default) is copied once, in blocks."""
    import tracemalloc
    f = np.ascontiguousarray(make_volume(64, 48, 40, seed=3))
    for volume, copies in ((np.asfortranarray(f), 0), (f, 1)):
        tracemalloc.start()
        try:
            pixtv.calmpix3(volume, 10.0, max_iter=3)
            _, peak = tracemalloc.get_traced_memory()
        finally:
            tracemalloc.stop()
        assert (1 + copies) * f.size * 8 <= peak < (1.1 + copies) * f.size * 8


@pytest.mark.parametrize("function", [pixtv.calmpix3, pixtv.fillpix3])
def test_docstrings(function):
    """help() gives the reference of the help files, and its example runs
    as written."""
    doc = " ".join(function.__doc__.split())
    for word in ["spacing", "4*sum(1/h**2)/eps", "every voxel", "Ctrl-C", "bit for bit",
                 "Raises", "TypeError", "ValueError", "MemoryError", "Examples"]:
        assert word in doc, word
    runner = doctest.DocTestRunner()
    for test in doctest.DocTestFinder().find(function):
        runner.run(test)
    assert runner.summarize(verbose=False).failed == 0
