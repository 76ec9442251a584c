"""estimate_sigma and choose_alpha: what they return for images, channels
and volumes, that calmpix without alpha is calmpix at the chosen one bit for
bit, that the choice is reproducible, and their errors."""

import numpy as np
import pytest

import pixtv
from layouts import LAYOUTS, laid_out, same_bits


def scene(M, N, sigma, seed):
    """Four flat squares with seeded Gaussian noise."""
    g = np.kron([[0.2, 0.8], [0.8, 0.2]], np.ones((M // 2 + 1, N // 2 + 1)))[:M, :N]
    return g + sigma * np.random.default_rng(seed).standard_normal((M, N))


@pytest.mark.parametrize("layout", LAYOUTS)
def test_estimate_sigma_is_the_same_in_every_layout(layout):
    f = scene(40, 33, 0.1, 1).astype(np.float32).astype(np.float64)
    expected = pixtv.estimate_sigma(f)
    assert abs(expected / 0.1 - 1) < 0.15
    assert same_bits(pixtv.estimate_sigma(laid_out(f, layout)), expected)


def test_channels_and_volumes():
    planes = [scene(48, 40, s, k) for k, s in enumerate([0.05, 0.1, 0.2])]
    # One per channel, along any axis, equal to each channel alone.
    alone = [pixtv.estimate_sigma(p) for p in planes]
    for axis in (0, 1, 2, -1):
        stacked = np.stack(planes, axis=axis)
        got = pixtv.estimate_sigma(stacked, channel_axis=axis)
        assert isinstance(got, list) and len(got) == 3
        assert all(same_bits(a, b) for a, b in zip(got, alone)), axis
    # Without channel_axis a 3-D array is one volume: one estimate, between
    # the slices' own.
    volume = pixtv.estimate_sigma(np.stack(planes, axis=-1))
    assert isinstance(volume, float) and alone[0] < volume < alone[2]
    # A volume with channels: one estimate per channel of 4-D input.
    four = np.stack([np.stack(planes, axis=-1)] * 2, axis=0)
    got = pixtv.estimate_sigma(four, channel_axis=0)
    assert len(got) == 2 and same_bits(got[0], volume) and same_bits(got[1], volume)


def test_estimate_sigma_of_a_constant_image_is_zero():
    assert same_bits(pixtv.estimate_sigma(np.full((30, 30), 0.3)), 0.0)


@pytest.mark.parametrize("args, kwargs, exception, pattern", [
    ((np.zeros((26, 26)),), {}, ValueError,
     r"estimate_sigma: f, of shape \(26, 26\), is too small to estimate the noise from: it "
     r"gives 49 patches of 6x6 pixels on a grid of step 3, and the estimate needs at least "
     r"50, which a square image has from 27x27 pixels"),
    ((np.zeros((40, 40, 3)),), {"channel_axis": 0}, ValueError,
     r"channel 0 of f, of shape \(40, 3\), is too small"),
    ((np.zeros((40, 40), np.uint8),), {}, TypeError, r"f must be an array of real floating"),
    ((np.zeros(40),), {}, ValueError, r"f must be 2-D \(an image\) or 3-D \(a volume\)"),
    ((np.zeros((4, 40, 40, 3)),), {}, ValueError, r"f must be 2-D"),
    ((np.zeros((40, 40, 3)),), {"channel_axis": 3}, ValueError,
     r"channel_axis 3 is not an axis of f, of shape \(40, 40, 3\)"),
    ((np.zeros((40, 40, 3)),), {"channel_axis": 1.0}, TypeError,
     r"channel_axis must be an integer or None, got float"),
    ((np.zeros((40, 40, 3)),), {"channel_axis": True}, TypeError, r"got bool"),
    ((np.full((40, 40), np.nan),), {}, ValueError, r"f must be finite, got nan at pixel"),
])
def test_estimate_sigma_errors(args, kwargs, exception, pattern):
    with pytest.raises(exception, match=pattern):
        pixtv.estimate_sigma(*args, **kwargs)


def test_calmpix_without_alpha_is_calmpix_at_the_chosen_alpha():
    f = scene(64, 50, 0.1, 3)
    sigma = pixtv.estimate_sigma(f)
    alpha = pixtv.choose_alpha(f)
    assert same_bits(alpha, pixtv.choose_alpha(f, sigma))
    expected = pixtv.calmpix(f, alpha)
    for got in (pixtv.calmpix(f), pixtv.calmpix(f, None), pixtv.calmpix(f, sigma=sigma)):
        assert same_bits(got.u, expected.u)
        assert got.iterations == expected.iterations and same_bits(got.gap, expected.gap)
    # With other parameters, the alpha for those parameters.
    kwargs = dict(eps=0.02, schedule="linear", max_iter=50)
    alpha = pixtv.choose_alpha(f, 0.1, **kwargs)
    assert same_bits(pixtv.calmpix(f, sigma=0.1, **kwargs).u,
                     pixtv.calmpix(f, alpha, **kwargs).u)


def test_choose_alpha_is_reproducible_and_follows_its_seed_and_bracket():
    f = scene(60, 60, 0.08, 4)
    first = pixtv.choose_alpha(f, 0.08)
    assert same_bits(pixtv.choose_alpha(f, 0.08), first)
    assert same_bits(pixtv.choose_alpha(f, 0.08, seed=1), first)
    assert not same_bits(pixtv.choose_alpha(f, 0.08, seed=2, points=1), first)
    scale = 0.08 * np.sqrt(f.size)
    assert 0.55 <= first / scale <= 1.05
    # A bracket of one factor gives that factor; one point the first golden
    # section point.
    assert same_bits(pixtv.choose_alpha(f, 0.08, bracket=(0.9, 0.9)), 0.9 * scale)
    r = 0.6180339887498949
    assert same_bits(pixtv.choose_alpha(f, 0.08, bracket=(0.5, 1.0), points=1),
                     (1.0 - r * (1.0 - 0.5)) * scale)


@pytest.mark.parametrize("kwargs, exception, pattern", [
    ({"sigma": 0.0}, ValueError, r"choose_alpha: sigma must be a finite number > 0, got 0.0"),
    ({"sigma": np.nan}, ValueError, r"sigma must be a finite number > 0, got nan"),
    ({"sigma": "0.1"}, TypeError, r"sigma must be a real number, got str"),
    ({"sigma": 0.1, "bracket": 0.5}, TypeError, r"bracket must be a pair \(low, high\)"),
    ({"sigma": 0.1, "bracket": (1.0, 0.5)}, ValueError, r"bracket must have low <= high"),
    ({"sigma": 0.1, "bracket": (0.0, 0.5)}, ValueError, r"bracket\[0\] must be a finite"),
    ({"sigma": 0.1, "points": 0}, ValueError, r"points must be an integer from 1 to 16, got 0"),
    ({"sigma": 0.1, "points": 2.0}, TypeError, r"points must be an integer, got float"),
    ({"sigma": 0.1, "seed": -1}, ValueError, r"seed must be an integer from 0 to"),
    ({"sigma": 0.1, "max_iter": -1}, ValueError, r"max_iter must be an integer from 0"),
    ({}, ValueError, r"choose_alpha: the noise estimate of f is 0.0, so there is no noise"),
])
def test_choose_alpha_errors(kwargs, exception, pattern):
    f = np.full((30, 30), 0.5)
    with pytest.raises(exception, match=pattern):
        pixtv.choose_alpha(f, **kwargs)


def recorded_image():
    """The image of tests/octave/test_choice.m, by the same exact steps."""
    k = np.arange(1600).reshape(40, 40, order="F")
    base = np.kron([[0.2, 0.8], [0.8, 0.2]], np.ones((20, 20)))
    return base + 0.1 * (((k * k * 7919) % 1009) / 1009 - 0.5)


def test_the_bits_recorded_for_the_modules():
    """The records that the modules give on the embedded host and in
    Octave (tests/modules/test_choice_modules.cpp, tests/octave/test_choice.m)."""
    g = recorded_image()
    sigma = pixtv.estimate_sigma(g)
    assert np.float64(sigma).view(np.uint64) == 0x3f9cac231849eac9
    alpha = pixtv.choose_alpha(g)
    assert np.float64(alpha).view(np.uint64) == 0x3ff0b379535caeb8
