"""The noise estimate and the choice of alpha, measured on scikit-image's
grey data images (Debian's python3-skimage). The figures go into
docs/benchmarks.md.

    PYTHONPATH=build/python/site /usr/bin/python3 bench/bench_choice.py [--part methods|targets|all]

Images: camera, moon, coins, brick, text, grass, gravel (skimage.data,
scaled to 0..1), each with Gaussian noise of sigma 0.05, 0.1 and 0.2 from
numpy.random.default_rng(1000*i + j), i the index of sigma and j of the
image in these lists.

methods  the noise estimates against the true sigma: the median absolute
         deviation of the finest diagonal wavelet coefficients
         (skimage.restoration.estimate_sigma), a Laplacian mask (the mean
         absolute response, and its median), the smallest eigenvalue of
         the covariance of all 7x7 patches, and pixtv.estimate_sigma (the
         flattest patches); mean and largest relative error per sigma, and
         the time of one call at 512x512.
targets  calmpix at the README's defaults (eps 0.01, L 8/eps, tol
         n*eps/4, quadratic): the best factor alpha/(sigma*sqrt(n)) of a
         grid 0.5, 0.525, ..., 1.05 with the true sigma; the rule 0.95 with
         the true sigma, with pixtv's estimate and with scikit-image's;
         pixtv.choose_alpha with the true sigma; pixtv.calmpix(f) with
         nothing given. Mean losses in dB, and the time of choose_alpha
         against one solve (at the rule's alpha) and against
         skimage.restoration.denoise_tv_chambolle (weight 0.1).
"""

import argparse
import time

import numpy as np
from numpy.lib.stride_tricks import sliding_window_view
from skimage import data
from skimage.restoration import denoise_tv_chambolle, estimate_sigma

import pixtv

NAMES = ["camera", "moon", "coins", "brick", "text", "grass", "gravel"]
SIGMAS = [0.05, 0.1, 0.2]
GRID = np.round(np.arange(0.5, 1.0501, 0.025), 3)
Q75 = 0.6744897501960817  # the 0.75 quantile of the standard normal


def images():
    return {name: getattr(data, name)().astype(np.float64) / 255 for name in NAMES}


def cases(clean):
    for i, sigma in enumerate(SIGMAS):
        for j, name in enumerate(NAMES):
            g = clean[name]
            rng = np.random.default_rng(1000 * i + j)
            yield sigma, name, g, g + sigma * rng.standard_normal(g.shape)


def laplacian(f):
    return (f[:-2, :-2] - 2 * f[1:-1, :-2] + f[2:, :-2] - 2 * f[:-2, 1:-1] + 4 * f[1:-1, 1:-1]
            - 2 * f[2:, 1:-1] + f[:-2, 2:] - 2 * f[1:-1, 2:] + f[2:, 2:])


def laplacian_mean(f):
    """Immerkaer's estimate: the mean absolute response of the mask, whose
    weights have a sum of squares of 36."""
    return np.sqrt(np.pi / 2) * np.mean(np.abs(laplacian(f))) / 6


def laplacian_median(f):
    return np.median(np.abs(laplacian(f))) / Q75 / 6


def smallest_eigenvalue(f, p=7):
    patches = sliding_window_view(f, (p, p)).reshape(-1, p * p)
    return np.sqrt(max(np.linalg.eigvalsh(np.cov(patches.T))[0], 0.0))


METHODS = {
    "wavelet MAD (skimage estimate_sigma)": estimate_sigma,
    "Laplacian mask, mean": laplacian_mean,
    "Laplacian mask, median": laplacian_median,
    "smallest eigenvalue, all 7x7 patches": smallest_eigenvalue,
    "flattest patches (pixtv.estimate_sigma)": pixtv.estimate_sigma,
}


def fastest(call, rounds=5):
    best = np.inf
    for _ in range(rounds):
        t = time.perf_counter()
        call()
        best = min(best, time.perf_counter() - t)
    return best


def methods(clean):
    errors = {m: {s: [] for s in SIGMAS} for m in METHODS}
    for sigma, name, _, f in cases(clean):
        for m, estimate in METHODS.items():
            errors[m][sigma].append(estimate(f) / sigma - 1)
    f = next(cases(clean))[3]
    print("| method | " + " | ".join(f"sigma {s}: mean, largest error" for s in SIGMAS)
          + " | ms at 512x512 |")
    print("|---|" + "---|" * (len(SIGMAS) + 1))
    for m, estimate in METHODS.items():
        cells = []
        for s in SIGMAS:
            e = np.array(errors[m][s])
            worst = e[np.argmax(np.abs(e))]
            cells.append(f"{100 * np.mean(np.abs(e)):.1f} %, {100 * worst:+.1f} %")
        print(f"| {m} | " + " | ".join(cells) + f" | {1e3 * fastest(lambda: estimate(f)):.1f} |")
    print()
    print("Errors of pixtv.estimate_sigma per image [%]:")
    for s in SIGMAS:
        print(f"  sigma {s}: " + ", ".join(
            f"{n} {100 * e:+.1f}" for n, e in zip(NAMES, errors[METHODS_LAST][s])))


METHODS_LAST = list(METHODS)[-1]


def search_factors(f, sigma):
    """The factors alpha/(sigma*sqrt(n)) that choose_alpha tried."""
    n = f.size
    result = pixtv._solvers.choose_alpha(
        np.asfortranarray(f), sigma, n * 0.01 / 4, 800.0, 0.01, 2000.0, True,
        pixtv._solvers.alpha_low, pixtv._solvers.alpha_high, pixtv._solvers.alpha_points,
        pixtv._solvers.alpha_seed)
    return result[5]


def psnr(u, g):
    return 10 * np.log10(1.0 / np.mean((u - g) ** 2))


def targets(clean):
    rows = []
    for sigma, name, g, f in cases(clean):
        scale = sigma * np.sqrt(f.size)
        grid = [psnr(pixtv.calmpix(f, c * scale).u, g) for c in GRID]
        best = max(grid)
        rule = grid[list(GRID).index(0.95)]
        s_ours = pixtv.estimate_sigma(f)
        s_skimage = estimate_sigma(f)
        rule_ours = psnr(pixtv.calmpix(f, 0.95 * s_ours * np.sqrt(f.size)).u, g)
        rule_skimage = psnr(pixtv.calmpix(f, 0.95 * s_skimage * np.sqrt(f.size)).u, g)
        alpha = pixtv.choose_alpha(f, sigma)
        chosen = psnr(pixtv.calmpix(f, alpha).u, g)
        automatic = psnr(pixtv.calmpix(f).u, g)
        # The solves of the search, counted in iterations: each point solves
        # from f and once more for as many iterations.
        factors = search_factors(f, sigma)
        searched = sum(2 * pixtv.calmpix(f, c * scale).iterations for c in factors)
        solve_iterations = pixtv.calmpix(f, 0.95 * scale).iterations
        t_solve = fastest(lambda: pixtv.calmpix(f, 0.95 * scale), 3)
        t_choose = fastest(lambda: pixtv.choose_alpha(f, sigma), 3)
        t_chambolle = fastest(lambda: denoise_tv_chambolle(f, weight=0.1), 3)
        rows.append(dict(sigma=sigma, name=name, best_factor=GRID[int(np.argmax(grid))],
                         factor=alpha / scale, rule=best - rule, chosen=best - chosen,
                         rule_ours=rule - rule_ours, rule_skimage=rule - rule_skimage,
                         automatic=best - automatic, t_solve=t_solve, t_choose=t_choose,
                         t_chambolle=t_chambolle,
                         iterations=searched / solve_iterations))
        r = rows[-1]
        print(f"  {sigma} {name:7s} grid best {r['best_factor']:.3f} chosen {r['factor']:.3f}: "
              f"loss rule {r['rule']:.3f}, chosen {r['chosen']:.3f}, nothing given "
              f"{r['automatic']:.3f}; rule with sigma estimated {r['rule_ours']:.3f} (pixtv), "
              f"{r['rule_skimage']:.3f} (skimage); choose {1e3 * t_choose:.0f} ms = "
              f"{t_choose / t_solve:.1f} solves ({r['iterations']:.1f} in iterations), "
              f"Chambolle {1e3 * t_chambolle:.0f} ms",
              flush=True)
    print()
    print("| sigma | rule, true sigma | chosen, true sigma | rule, pixtv sigma | "
          "rule, skimage sigma | nothing given | choose_alpha / one solve, time (largest) | "
          "the same in iterations (largest) | choose_alpha / Chambolle |")
    print("|---|---|---|---|---|---|---|---|---|")
    for s in SIGMAS:
        rs = [r for r in rows if r["sigma"] == s]
        mean = lambda key: np.mean([r[key] for r in rs])
        ratio = [r["t_choose"] / r["t_solve"] for r in rs]
        cham = [r["t_choose"] / r["t_chambolle"] for r in rs]
        its = [r["iterations"] for r in rs]
        print(f"| {s} | {mean('rule'):.3f} | {mean('chosen'):.3f} | {mean('rule_ours'):.3f} | "
              f"{mean('rule_skimage'):.3f} | {mean('automatic'):.3f} | "
              f"{np.mean(ratio):.1f} ({max(ratio):.1f}) | {np.mean(its):.1f} ({max(its):.1f}) | "
              f"{np.mean(cham):.1f} |")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--part", choices=["methods", "targets", "all"], default="all")
    args = parser.parse_args()
    clean = images()
    if args.part in ("methods", "all"):
        methods(clean)
    if args.part in ("targets", "all"):
        targets(clean)


if __name__ == "__main__":
    main()
