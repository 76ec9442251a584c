"""calmpix on colour photographs, its channels coupled, against
scikit-image's denoise_tv_chambolle with channel_axis=-1, which denoises
each channel on its own. scripts/run-bench-colour builds what it needs and
runs this; the table goes into docs/benchmarks.md.

    bench_colour.py [--images astronaut coffee chelsea rocket]
                    [--sigmas 0.05 0.1 0.2] [--repetitions 3]

For each photograph of scikit-image's data (RGB, scaled to 0..1) and each
noise level sigma, with Gaussian noise from a seeded generator:

- calmpix with the README's rule: alpha = 0.95*sigma*sqrt(numel(f)),
  eps = 0.01, L = 8/eps, tol = numel(f)*eps/4 (pixtv.calmpix's defaults),
  channel_axis=-1; and, for comparison, calmpix once per channel with the
  same rule per channel;
- denoise_tv_chambolle at its best weight: the best PSNR over a geometric
  grid of weights (factors of 1.25 from 0.005 to 0.85, then factors of
  1.03 around the best of those), with its default stopping rule;
- the time calmpix takes to reach chambolle's best PSNR: the fewest
  iterations (tol = 0, the README's alpha) whose result is at least as
  good, and that call's time, against chambolle's time at its best weight.

Times are the fastest of the repetitions, on one thread. PSNR is
10*log10(1/mean squared error) against the clean photograph.
"""

import argparse
import os
import sys
import time

import numpy as np

import pixtv

PHOTOGRAPHS = ("astronaut", "coffee", "chelsea", "rocket")
SIGMAS = (0.05, 0.1, 0.2)
EPS = 0.01


def psnr(u, truth):
    return 10 * np.log10(1 / np.mean((u - truth)**2))


def fastest(call, repetitions):
    best = np.inf
    for _ in range(repetitions):
        start = time.perf_counter()
        call()
        best = min(best, time.perf_counter() - start)
    return best


def photographs(names):
    """The photographs that this scikit-image ships, as float64 RGB in
    0..1, and the names of those it lacks."""
    from skimage import data
    found, missing = [], []
    for name in names:
        try:
            image = getattr(data, name)()
        except (AttributeError, OSError, ValueError):
            missing.append(name)
            continue
        found.append((name, image[:, :, :3] / 255.0))
    return found, missing


def chambolle_best(f, g):
    """denoise_tv_chambolle's best weight on the grid, and its PSNR."""
    from skimage.restoration import denoise_tv_chambolle
    scores = {}

    def score(w):
        if w not in scores:
            scores[w] = psnr(denoise_tv_chambolle(f, weight=w, channel_axis=-1), g)
        return scores[w]

    coarse = max(0.005 * 1.25**np.arange(24), key=score)
    fine = max(coarse * 1.03**np.arange(-8, 9), key=score)
    return fine, scores[fine]


def iterations_to(f, alpha, g, target, cap=4096):
    """The fewest calmpix iterations (tol 0) whose PSNR reaches target, or
    None when cap iterations do not."""
    def reached(k):
        return psnr(pixtv.calmpix(f, alpha, tol=0, max_iter=k, channel_axis=-1).u, g) >= target

    low, high = 0, 1
    while not reached(high):
        if high >= cap:
            return None
        low, high = high, 2 * high
    while high - low > 1:
        mid = (low + high) // 2
        low, high = (low, mid) if reached(mid) else (mid, high)
    return high


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--images", nargs="*", default=list(PHOTOGRAPHS))
    parser.add_argument("--sigmas", type=float, nargs="*", default=list(SIGMAS))
    parser.add_argument("--repetitions", type=int, default=3)
    args = parser.parse_args()
    try:
        import skimage
        from skimage.restoration import denoise_tv_chambolle
    except ImportError:
        sys.exit("bench_colour: scikit-image is not installed (Debian: python3-skimage)")
    print(f"pixtv {pixtv.__version__} from {os.path.dirname(pixtv.__file__)}, "
          f"scikit-image {skimage.__version__}, Python {sys.version.split()[0]}, "
          f"NumPy {np.__version__}")
    if hasattr(os, "getloadavg"):
        print(f"{os.cpu_count()} processors, load average {os.getloadavg()[0]:.1f} at the start")
    images, missing = photographs(args.images)
    if missing:
        print(f"not in this scikit-image's data: {', '.join(missing)}")
    print(f"\nSeconds, fastest of {args.repetitions}; PSNR in dB.")
    print("| image | sigma | noisy | chambolle: best (weight), s | calmpix per channel | "
          "calmpix coupled (iterations), s | calmpix to chambolle's PSNR: iterations, s | "
          "chambolle / calmpix |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|")
    for k, (name, g) in enumerate(images):
        for j, sigma in enumerate(args.sigmas):
            rng = np.random.default_rng(1000 * k + j + 1)
            f = g + sigma * rng.standard_normal(g.shape)
            alpha = 0.95 * sigma * np.sqrt(f.size)

            weight, best = chambolle_best(f, g)
            t_chambolle = fastest(lambda: denoise_tv_chambolle(f, weight=weight,
                                                               channel_axis=-1),
                                  args.repetitions)

            r = pixtv.calmpix(f, alpha, channel_axis=-1)
            t_rule = fastest(lambda: pixtv.calmpix(f, alpha, channel_axis=-1),
                             args.repetitions)
            per_channel = np.stack(
                [pixtv.calmpix(f[:, :, c], 0.95 * sigma * np.sqrt(f[:, :, c].size)).u
                 for c in range(f.shape[2])], axis=-1)

            needed = iterations_to(f, alpha, g, best)
            if needed is None:
                reach = "not reached in 4096 | -"
            else:
                t_reach = fastest(lambda: pixtv.calmpix(f, alpha, tol=0, max_iter=needed,
                                                        channel_axis=-1), args.repetitions)
                reach = f"{needed}, {t_reach:.3f} | {t_chambolle / t_reach:.1f}x"
            print(f"| {name} {g.shape[0]}x{g.shape[1]} | {sigma:g} | {psnr(f, g):.2f} | "
                  f"{best:.2f} ({weight:.4f}), {t_chambolle:.3f} | {psnr(per_channel, g):.2f} | "
                  f"{psnr(r.u, g):.2f} ({r.iterations}), {t_rule:.3f} | {reach} |",
                  flush=True)


if __name__ == "__main__":
    main()
