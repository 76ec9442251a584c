"""Test images and the memory layouts the package must accept."""

import numpy as np

LAYOUTS = ("C", "F", "strided", "reversed", "transposed", "float32", "big-endian")


def make_image(M, N, seed):
    """A ramp with seeded noise in about 0..1, exact in float32 (so that the
    float32 layout holds the same values)."""
    rng = np.random.default_rng(seed)
    rows, cols = np.meshgrid(np.arange(M), np.arange(N), indexing="ij")
    ramp = 0.2 + 0.6 * (rows + cols) / max(M + N - 2, 1)
    image = ramp + 0.1 * rng.standard_normal((M, N))
    return image.astype(np.float32).astype(np.float64)


def make_volume(M, N, P, seed):
    """make_image for an M x N x P volume: a ramp along all three axes."""
    rng = np.random.default_rng(seed)
    k, j, l = np.meshgrid(np.arange(M), np.arange(N), np.arange(P), indexing="ij")
    ramp = 0.2 + 0.6 * (k + j + l) / max(M + N + P - 3, 1)
    volume = ramp + 0.1 * rng.standard_normal((M, N, P))
    return volume.astype(np.float32).astype(np.float64)


def make_colour(M, N, C, seed):
    """make_image for an M x N image of C channels (channels last), each
    channel a ramp of its own."""
    rng = np.random.default_rng(seed)
    k, j, c = np.meshgrid(np.arange(M), np.arange(N), np.arange(C), indexing="ij")
    ramp = 0.2 + 0.6 * ((k + j) / max(M + N - 2, 1) + c / C) / 2
    image = ramp + 0.1 * rng.standard_normal((M, N, C))
    return image.astype(np.float32).astype(np.float64)


def laid_out(image, layout):
    """The same values as image (2-D or 3-D) in another memory layout or
    dtype."""
    if image.ndim == 3 and layout in ("strided", "reversed"):
        if layout == "strided":
            big = np.full(tuple(2 * s + 1 for s in image.shape), np.nan)
            big[1::2, 2::2, 1::2] = image
            return big[1::2, 2::2, 1::2]
        return image[::-1, ::-1, ::-1].copy()[::-1, ::-1, ::-1]
    M, N = image.shape[:2]
    if layout == "C":
        return np.ascontiguousarray(image)
    if layout == "F":
        return np.asfortranarray(image)
    if layout == "strided":
        big = np.full((2 * M + 1, 3 * N + 2), np.nan)
        big[1::2, 2::3] = image
        return big[1::2, 2::3]
    if layout == "reversed":
        return image[::-1, ::-1].copy()[::-1, ::-1]
    if layout == "transposed":
        return np.ascontiguousarray(image.T).T
    if layout == "float32":
        return image.astype(np.float32)
    if layout == "big-endian":
        return image.astype(">f8")
    raise ValueError(layout)


def same_bits(a, b):
    """Equal shapes and equal bits, NaN payloads and signed zeros included."""
    a = np.asarray(a, dtype=np.float64)
    b = np.asarray(b, dtype=np.float64)
    return a.shape == b.shape and np.array_equal(
        np.ascontiguousarray(a).view(np.uint64), np.ascontiguousarray(b).view(np.uint64))
