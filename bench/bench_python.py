"""The Python package's calls, timed beside the Octave module's and beside
scikit-image's TV denoiser. scripts/run-bench-python builds what it needs
and runs this; the figures go into docs/benchmarks.md.

    bench_python.py --octave-modules DIR [--octave octave-cli] [--side 1024]
                    [--rounds 5] [--skimage-sides 512 1024]
                    [--skimage-volume-side 128]

1. pixtv.calmpix against the Octave module on one noisy side x side test
   scene, at the user guide's settings and for a fixed 20 iterations, the
   image in column order (read in place) and in row order (copied once).
   Octave runs in its own process; the rounds alternate between the two,
   and each figure is the fastest call of all rounds. The two results are
   checked to be the same bits.
2. Four side x side images restored by four threads at once against one
   thread doing them in turn (the fastest of the rounds, interleaved).
3. Time to the same PSNR as skimage.restoration.denoise_tv_chambolle at its
   best weight, on photographs of scikit-image's data (when it is installed).
4. For volumes: pixtv.calmpix3 against denoise_tv_chambolle on the demo's
   side^3 test volume, both to the same PSNR (--skimage-volume-side, 0 to
   leave it out).
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np

import pixtv

SIGMA = 0.08
EPS = 0.01


def test_scene(n):
    """The demo's piecewise-smooth n-by-n scene in 0..1 (pixtv_demo.m)."""
    c = (np.arange(n) + 0.5) / n
    x, y = np.meshgrid(c, c)  # x across columns, y down rows
    g = 0.25 + 0.35 * x
    g[(x - 0.30)**2 + (y - 0.30)**2 < 0.19**2] = 0.85
    box = (x > 0.56) & (x < 0.92) & (y > 0.10) & (y < 0.46)
    g[box] = 0.10 + 0.75 * ((x[box] - 0.56) / 0.36) * ((y[box] - 0.10) / 0.36)
    triangle = (y > 0.58) & (y < 0.92) & (np.abs(x - 0.30) < 0.6 * (y - 0.58))
    g[triangle] = 0.05
    bars = (x > 0.56) & (x < 0.92) & (y > 0.58) & (y < 0.92)
    widths = np.array([8, 6, 4, 3, 2]) / 256
    edges = 0.56 + np.concatenate([[0], np.cumsum(4 * widths)])
    stripe = np.zeros_like(x)
    for k, w in enumerate(widths):
        inside = (x >= edges[k]) & (x < edges[k + 1])
        stripe[inside] = np.floor((x[inside] - edges[k]) / w) % 2
    g[bars] = 0.2 + 0.6 * stripe[bars]
    return g


def test_volume(n):
    """The demo's piecewise-smooth n^3 test volume in 0..1 (pixtv_demo.m):
    a shaded background, a bright and a dark ball, a shaded box and four
    rods about 2.4 voxels thick at several angles."""
    c = (np.arange(n) + 0.5) / n
    x, y, z = np.meshgrid(c, c, c, indexing="ij")  # rows, columns, slices
    g = 0.2 + 0.25 * z + 0.1 * x
    g[(x - 0.32)**2 + (y - 0.35)**2 + (z - 0.38)**2 < 0.2**2] = 0.85
    g[(x - 0.7)**2 + (y - 0.66)**2 + (z - 0.62)**2 < 0.14**2] = 0.1
    box = (x > 0.56) & (x < 0.9) & (y > 0.1) & (y < 0.45) & (z > 0.12) & (z < 0.52)
    g[box] = 0.15 + 0.7 * (y[box] - 0.1) / 0.35
    rods = [((0.5, 0.5, 0.5), (1, 1, 0.2)), ((0.5, 0.5, 0.5), (1, 0, 1)),
            ((0.25, 0.75, 0.5), (1, -1, 1)), ((0.8, 0.3, 0.5), (0, 1, 2))]
    for point, direction in rods:
        d = np.array(direction, dtype=float) / np.linalg.norm(direction)
        vx, vy, vz = x - point[0], y - point[1], z - point[2]
        along = vx * d[0] + vy * d[1] + vz * d[2]
        g[vx**2 + vy**2 + vz**2 - along**2 < (1.2 / n)**2] = 0.95
    return np.asfortranarray(g)


def noisy(g, seed):
    return g + SIGMA * np.random.default_rng(seed).standard_normal(g.shape)


def psnr(u, truth):
    return 10 * np.log10(1 / np.mean((u - truth)**2))


def alpha_of(f):
    return 0.95 * SIGMA * np.sqrt(f.size)


def seconds(call):
    start = time.perf_counter()
    result = call()
    return time.perf_counter() - start, result


# ---- 1. against the Octave module ----

OCTAVE_ROUND = r"""
fid = fopen('{image}', 'r'); f = reshape(fread(fid, Inf, 'double'), {side}, {side}); fclose(fid);
n = numel(f); alpha = 0.95 * {sigma} * sqrt(n); eps = {eps};
best = [Inf Inf];
for r = 1:{repetitions}
  tic; [u, it] = calmpix(f, alpha, n * eps / 4, 8 / eps, eps, 2000, 1); t = toc;
  best(1) = min(best(1), t);
  tic; u20 = calmpix(f, alpha, 0, 8 / eps, eps, 20, 1); t = toc;
  best(2) = min(best(2), t);
end
fid = fopen('{result}', 'w'); fwrite(fid, u, 'double'); fclose(fid);
printf('%.9f %.9f %d\n', best(1), best(2), it);
"""


def against_octave(octave, modules, side, rounds, repetitions=3):
    g = test_scene(side)
    f = noisy(g, seed=1)
    alpha = alpha_of(f)
    fortran, rows = np.asfortranarray(f), np.ascontiguousarray(f)
    calls = {
        "guide, column order": lambda: pixtv.calmpix(fortran, alpha),
        "guide, row order": lambda: pixtv.calmpix(rows, alpha),
        "20 iterations, column order": lambda: pixtv.calmpix(fortran, alpha, tol=0,
                                                             max_iter=20),
        "20 iterations, row order": lambda: pixtv.calmpix(rows, alpha, tol=0, max_iter=20),
    }
    best = {name: np.inf for name in calls}
    octave_best = [np.inf, np.inf]
    with tempfile.TemporaryDirectory() as folder:
        image = os.path.join(folder, "f.bin")
        result = os.path.join(folder, "u.bin")
        f.ravel(order="F").astype("=f8").tofile(image)
        script = OCTAVE_ROUND.format(image=image, result=result, side=side, sigma=SIGMA,
                                     eps=EPS, repetitions=repetitions)
        for _ in range(rounds):
            out = subprocess.run([octave, "--no-gui", "--norc", "--quiet", "--path", modules,
                                  "--eval", script], check=True, capture_output=True,
                                 text=True).stdout.split()
            octave_best = [min(octave_best[0], float(out[0])), min(octave_best[1], float(out[1]))]
            iterations = int(out[2])
            for _ in range(repetitions):
                for name, call in calls.items():
                    t, r = seconds(call)
                    best[name] = min(best[name], t)
        u_octave = np.fromfile(result, dtype="=f8").reshape((side, side), order="F")
    r = pixtv.calmpix(f, alpha)
    same = np.array_equal(r.u.view(np.uint64), np.asfortranarray(u_octave).view(np.uint64))
    print(f"\n1. calmpix on the {side}x{side} test scene (sigma {SIGMA}), milliseconds, "
          f"fastest of {rounds * repetitions}")
    print(f"   user guide's settings: {r.iterations} iterations (Octave {iterations}); "
          f"results {'the same bits' if same else 'DIFFERENT'}")
    print("| call | pixtv (Python) | calmpix (Octave) | Python / Octave |")
    print("|---|---:|---:|---:|")
    for name in calls:
        o = octave_best[0] if name.startswith("guide") else octave_best[1]
        print(f"| {name} | {1e3 * best[name]:.1f} | {1e3 * o:.1f} | {best[name] / o:.2f} |")


# ---- 2. four threads ----

def threads(side, rounds):
    images = [noisy(test_scene(side), seed=10 + k) for k in range(4)]
    alpha = alpha_of(images[0])

    def solve(f):
        return pixtv.calmpix(f, alpha, tol=0, max_iter=40)

    best_serial = best_parallel = np.inf
    with ThreadPoolExecutor(4) as pool:
        for _ in range(rounds):
            t, serial = seconds(lambda: [solve(f) for f in images])
            best_serial = min(best_serial, t)
            t, parallel = seconds(lambda: list(pool.map(solve, images)))
            best_parallel = min(best_parallel, t)
    same = all(np.array_equal(a.u, b.u) for a, b in zip(serial, parallel))
    print(f"\n2. four {side}x{side} images, calmpix for 40 iterations each, milliseconds, "
          f"fastest of {rounds}")
    print("| one thread in turn | four threads at once | ratio | results |")
    print("|---:|---:|---:|---|")
    print(f"| {1e3 * best_serial:.0f} | {1e3 * best_parallel:.0f} | "
          f"1/{best_serial / best_parallel:.2f} | {'the same bits' if same else 'DIFFERENT'} |")


# ---- 3. scikit-image ----

def photographs(sides):
    from skimage import color, data, transform
    images = {"camera": data.camera() / 255.0,
              "astronaut": color.rgb2gray(data.astronaut())}
    out = []
    for side in sides:
        for name, image in images.items():
            if image.shape[0] != side:
                image = np.clip(transform.resize(image, (side, side), order=3), 0, 1)
            out.append((f"{name} {side}x{side}", image))
    return out


def against_skimage(sides, repetitions=3):
    try:
        from skimage.restoration import denoise_tv_chambolle
    except ImportError:
        print("\n3. scikit-image is not installed: no comparison")
        return
    import skimage
    print(f"\n3. scikit-image {skimage.__version__}'s denoise_tv_chambolle and calmpix on "
          f"photographs with noise of sigma {SIGMA}. Each at its best parameter on a grid "
          f"(chambolle's weight, factors of 1.1; calmpix's alpha/(sigma*sqrt(n)), steps of "
          f"0.025, at the user guide's tol); then calmpix with tol 0 and the fewest "
          f"iterations that come within 0.1 dB of chambolle's best. Seconds, fastest of "
          f"{repetitions}.")
    print("| image | noisy dB | chambolle: best dB (weight), s | calmpix at tol n*eps/4: "
          "best dB (alpha factor, iterations), s | calmpix to chambolle's dB - 0.1: "
          "iterations, s | chambolle / calmpix |")
    print("|---|---:|---:|---:|---:|---:|")
    for name, g in photographs(sides):
        f = noisy(g, seed=2)
        scores = {w: psnr(denoise_tv_chambolle(f, weight=w), g)
                  for w in 0.02 * 1.1 ** np.arange(25)}
        weight = max(scores, key=scores.get)
        target = scores[weight] - 0.1
        t_chambolle = min(seconds(lambda: denoise_tv_chambolle(f, weight=weight))[0]
                          for _ in range(repetitions))

        unit = SIGMA * np.sqrt(f.size)
        guide = {a: pixtv.calmpix(f, a * unit) for a in np.arange(0.80, 1.0501, 0.025)}
        factor = max(guide, key=lambda a: psnr(guide[a].u, g))
        alpha = factor * unit
        t_guide = min(seconds(lambda: pixtv.calmpix(f, alpha))[0] for _ in range(repetitions))
        best = guide[factor]

        def reached(k):
            return psnr(pixtv.calmpix(f, alpha, tol=0, max_iter=k).u, g) >= target

        low, high = 0, 1
        while not reached(high) and high < 4096:
            low, high = high, 2 * high
        if reached(high):
            while high - low > 1:
                mid = (low + high) // 2
                low, high = (low, mid) if reached(mid) else (mid, high)
            t_same = min(seconds(lambda: pixtv.calmpix(f, alpha, tol=0, max_iter=high))[0]
                         for _ in range(repetitions))
            same = f"{high}, {t_same:.3f} | {t_chambolle / t_same:.1f}x"
        else:
            same = "not reached in 4096 | -"
        print(f"| {name} | {psnr(f, g):.2f} | {scores[weight]:.2f} ({weight:.3f}), "
              f"{t_chambolle:.3f} | {psnr(best.u, g):.2f} ({factor:.3f}, {best.iterations}), "
              f"{t_guide:.3f} | {same} |")


def fewest(reached, cap=4096):
    """The fewest iterations k <= cap with reached(k), or None."""
    low, high = 0, 1
    while not reached(high) and high < cap:
        low, high = high, 2 * high
    if not reached(high):
        return None
    while high - low > 1:
        mid = (low + high) // 2
        low, high = (low, mid) if reached(mid) else (mid, high)
    return high


def against_skimage_volume(side, repetitions=3):
    if side <= 0:
        return
    try:
        from skimage.restoration import denoise_tv_chambolle
    except ImportError:
        print("\n4. scikit-image is not installed: no comparison")
        return
    print(f"\n4. The demo's {side}^3 test volume with noise of sigma {SIGMA}: "
          f"denoise_tv_chambolle in 3-D and calmpix3 (unit spacing), each at its best "
          f"parameter on the grids above (calmpix3 at the guide's tol); then each with the "
          f"fewest iterations that come within 0.1 dB of the lower of the two bests "
          f"(chambolle: max_num_iter at its eps; calmpix3: tol 0). Seconds, fastest of "
          f"{repetitions}.")
    print("| volume | noisy dB | chambolle: best dB (weight), s | calmpix3 at tol n*eps/4: "
          "best dB (alpha factor, iterations), s | target dB | chambolle to it: iterations, s "
          "| calmpix3 to it: iterations, s | chambolle / calmpix3 |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|")
    g = test_volume(side)
    f = np.asfortranarray(noisy(g, seed=3))
    scores = {w: psnr(denoise_tv_chambolle(f, weight=w), g)
              for w in 0.02 * 1.1 ** np.arange(25)}
    weight = max(scores, key=scores.get)
    t_chambolle = min(seconds(lambda: denoise_tv_chambolle(f, weight=weight))[0]
                      for _ in range(repetitions))

    unit = SIGMA * np.sqrt(f.size)
    guide = {a: pixtv.calmpix3(f, a * unit) for a in np.arange(0.80, 1.0501, 0.025)}
    factor = max(guide, key=lambda a: psnr(guide[a].u, g))
    alpha = factor * unit
    t_guide = min(seconds(lambda: pixtv.calmpix3(f, alpha))[0] for _ in range(repetitions))
    best = guide[factor]

    target = min(scores[weight], psnr(best.u, g)) - 0.1
    k_chambolle = fewest(lambda k: psnr(denoise_tv_chambolle(f, weight=weight, max_num_iter=k),
                                        g) >= target, cap=200)
    k_calmpix3 = fewest(lambda k: psnr(pixtv.calmpix3(f, alpha, tol=0, max_iter=k).u, g)
                        >= target)
    t_c = min(seconds(lambda: denoise_tv_chambolle(f, weight=weight, max_num_iter=k_chambolle))[0]
              for _ in range(repetitions))
    t_p = min(seconds(lambda: pixtv.calmpix3(f, alpha, tol=0, max_iter=k_calmpix3))[0]
              for _ in range(repetitions))
    print(f"| test volume {side}^3 | {psnr(f, g):.2f} | {scores[weight]:.2f} ({weight:.3f}), "
          f"{t_chambolle:.3f} | {psnr(best.u, g):.2f} ({factor:.3f}, {best.iterations}), "
          f"{t_guide:.3f} | {target:.2f} | {k_chambolle}, {t_c:.3f} | {k_calmpix3}, {t_p:.3f} "
          f"| {t_c / t_p:.1f}x |")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--octave-modules", required=True)
    parser.add_argument("--octave", default="octave-cli")
    parser.add_argument("--side", type=int, default=1024)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--skimage-sides", type=int, nargs="*", default=[512, 1024])
    parser.add_argument("--skimage-volume-side", type=int, default=128)
    args = parser.parse_args()
    print(f"pixtv {pixtv.__version__} from {os.path.dirname(pixtv.__file__)}, "
          f"Python {sys.version.split()[0]}, NumPy {np.__version__}")
    if hasattr(os, "getloadavg"):
        print(f"{os.cpu_count()} processors, load average {os.getloadavg()[0]:.1f} at the start")
    against_octave(args.octave, args.octave_modules, args.side, args.rounds)
    threads(args.side, args.rounds)
    against_skimage(args.skimage_sides)
    against_skimage_volume(args.skimage_volume_side)


if __name__ == "__main__":
    main()
