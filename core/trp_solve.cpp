#include "core/trp_solve.h"

#include <cmath>

#include "core/host_hooks.h"
#include "core/trp_kernels.h"
#include "core/vec_kernels.h"

namespace {
constexpr int newton_steps = 30;
constexpr double step_fraction = 0.5;
constexpr double derivative_factor = -2.0;
constexpr double acceptance_slack = 1e-7;
}

void trp_solve(const double* g, const double* lam, double delta, double& mu,
               double* w2, std::int32_t n, double* x)
{
    // The smallest-entry rule reads lam[0], which an empty problem lacks.
    if (n <= 0) {
        mu = 0.0;
        return;
    }

    const trp_kernels& kernels = chosen_kernel_set(trp_kernel_table()).kernels;
    const double lam_min = vec_min(lam, n);

    // A positive definite quadratic whose free minimiser lies strictly
    // inside the bound needs no multiplier. A NaN lam_min skips this. The
    // squares are summed as x is formed: the same running sum, so the same
    // bits, as vec_norm2 of the finished x.
    if (0.0 < lam_min) {
        const double norm = std::sqrt(kernels.interior_point(g, lam, n, x));
        if (norm * norm < delta) {
            mu = 0.0;
            return;
        }
    }

    const double mu_lo = -lam_min;
    double m = mu_lo + 1.0;

    // Newton on phi(m) = sum w2[i]/(lam[i]+m)^2 - delta, a fixed number of
    // steps. Each step is halved until it no longer lands strictly below
    // mu_lo; a NaN trial point ends the halving and is taken. The first step
    // also fills w2 = g.*g.
    for (int k = 0; k < newton_steps; ++k) {
        double s;
        double t_sum;
        kernels.newton_sums(g, lam, w2, k == 0, m, n, s, t_sum);
        const double phi = s - delta;
        const double dphi = derivative_factor * t_sum;
        const double step = -phi / dphi;
        double t = 1.0;
        while (mu_lo > m + t * step)
            t = step_fraction * t;
        m = m + t * step;
    }

    // The result is doubtful when it falls clearly short of the bound, when
    // it lies clearly outside it (the fixed steps stopped short of the root
    // from below), or when it holds a NaN that finite inputs do not explain
    // (an infinity in x makes the norm infinite, and so lies outside). One
    // message whichever holds; only a shortfall leaves mu unwritten.
    const double norm = std::sqrt(kernels.shifted_point(g, lam, m, n, x));
    const double norm_sq = norm * norm;
    const bool short_of_bound = delta - norm_sq > acceptance_slack;
    const bool outside = norm_sq - delta > acceptance_slack * delta;
    const bool unexplained_nan = std::isnan(norm_sq) && std::isfinite(delta) &&
                                 vec_all_finite(g, n) && vec_all_finite(lam, n);
    if (short_of_bound || outside || unexplained_nan) {
        host_print("Inaccurate TRP solution. Proceed with care. \n");
        host_flush();
    }
    if (!short_of_bound)
        mu = m;
}
