#include "core/trp_solve_weighted.h"

#include <cmath>

#include "core/host_hooks.h"
#include "core/trp_kernels.h"
#include "core/vec_kernels.h"

namespace {
constexpr double tol_factor = 1e-4;
constexpr double tol_floor = 1e-12;
constexpr int max_updates = 30;
constexpr double step_fraction = 0.5;
constexpr double derivative_factor = -2.0;
const std::int32_t unit_stride = 1;
}

void trp_solve_weighted(const double* x0, const double* d, const double* lam,
                        double mu_lo, const double* b, double radius, double& mu,
                        double* res, double* w2, double* w, std::int32_t n,
                        double tol_scale_a, double tol_scale_b, double* x)
{
    const trp_kernels& kernels = chosen_kernel_set(trp_kernel_table()).kernels;
    // A NaN tolerance stays NaN: it never meets the early exit below.
    double tol = (tol_factor * tol_scale_a) * tol_scale_b;
    if (tol < tol_floor)
        tol = tol_floor;

    for (std::int32_t i = 0; i < n; ++i) {
        res[i] = d[i] * x0[i] - b[i];
        w[i] = x0[i] / d[i] - b[i] * lam[i];
        w2[i] = w[i] * w[i];
    }

    if (radius > vec_norm2(n, res, unit_stride)) {
        for (std::int32_t i = 0; i < n; ++i)
            x[i] = x0[i];
        mu = 0.0;
        return;
    }

    // Warm start from the caller's multiplier when it is the larger one;
    // a NaN there is ignored.
    double m = mu_lo + 1.0;
    if (mu > m)
        m = mu;

    // Newton on phi(m) = sum w2[i]/(lam[i]+m)^2 - radius^2, each step halved
    // until it no longer lands strictly below mu_lo.
    int k = 0;
    do {
        double s;
        double t_sum;
        kernels.newton_sums(nullptr, lam, w2, false, m, n, s, t_sum);
        const double phi = s - radius * radius;
        const double dphi = derivative_factor * t_sum;
        if (tol > std::fabs(phi))
            break;
        const double step = -phi / dphi;
        double t = 1.0;
        while (mu_lo > m + t * step)
            t = step_fraction * t;
        m = m + t * step;
        ++k;
    } while (k != max_updates);

    // phi is not evaluated after the last update, so the cap is reported
    // even when that update met the tolerance.
    if (k == max_updates) {
        host_print("Max number of iteration in trp reached. \n");
        host_flush();
    }

    for (std::int32_t i = 0; i < n; ++i) {
        x[i] = (b[i] + w[i] / (lam[i] + m)) / d[i];
        res[i] = d[i] * x[i] - b[i];
    }

    // A residual clearly outside the ball is doubtful (one strictly inside
    // passes), and so is a NaN that a finite problem does not explain (an
    // infinity makes the norm infinite). Only the first leaves mu as it was.
    const double res_norm = vec_norm2(n, res, unit_stride);
    const bool outside = radius + std::sqrt(tol) < res_norm;
    const bool unexplained_nan =
        std::isnan(res_norm) && std::isfinite(mu_lo) && std::isfinite(radius) &&
        vec_all_finite(x0, n) && vec_all_finite(d, n) && vec_all_finite(lam, n) &&
        vec_all_finite(b, n);
    if (outside || unexplained_nan) {
        host_print("Inaccurate TRP solution. Proceed with care. \n");
        host_flush();
    }
    if (!outside)
        mu = m;
}
