#include "tests/reference/ref_trp_solve.h"

#include <cmath>

#include "core/host_hooks.h"
#include "core/vec_kernels.h"

namespace {
constexpr int newton_steps = 30;
constexpr double step_fraction = 0.5;
constexpr double derivative_factor = -2.0;
constexpr double acceptance_slack = 1e-7;
const std::int32_t unit_stride = 1;
}

void ref_trp_solve(const double* g, const double* lam, double delta, double& mu,
                   double* w2, std::int32_t n, double* x)
{
    // The smallest-entry rule reads lam[0], which an empty problem lacks.
    if (n <= 0) {
        mu = 0.0;
        return;
    }

    const double lam_min = vec_min(lam, n);

    // A positive definite quadratic whose free minimiser lies strictly
    // inside the bound needs no multiplier. A NaN lam_min skips this.
    if (0.0 < lam_min) {
        for (std::int32_t i = 0; i < n; ++i)
            x[i] = g[i] / lam[i];
        const double norm = vec_norm2(n, x, unit_stride);
        if (norm * norm < delta) {
            mu = 0.0;
            return;
        }
    }

    for (std::int32_t i = 0; i < n; ++i)
        w2[i] = g[i] * g[i];
    const double mu_lo = -lam_min;
    double m = mu_lo + 1.0;

    // Newton on phi(m) = sum w2[i]/(lam[i]+m)^2 - delta, a fixed number of
    // steps. Each step is halved until it no longer lands strictly below
    // mu_lo; a NaN trial point ends the halving and is taken.
    for (int k = 0; k < newton_steps; ++k) {
        double s = 0.0;
        double t_sum = 0.0;
        for (std::int32_t i = 0; i < n; ++i) {
            const double d = lam[i] + m;
            const double d2 = d * d;
            s = s + w2[i] / d2;
            t_sum = t_sum + w2[i] / (d2 * d);
        }
        const double phi = s - delta;
        const double dphi = derivative_factor * t_sum;
        const double step = -phi / dphi;
        double t = 1.0;
        while (mu_lo > m + t * step)
            t = step_fraction * t;
        m = m + t * step;
    }

    for (std::int32_t i = 0; i < n; ++i)
        x[i] = g[i] / (lam[i] + m);

    // Doubtful: clearly short of the bound, clearly outside it, or not
    // finite although the problem is. One message; a shortfall leaves mu
    // unwritten.
    const double norm = vec_norm2(n, x, unit_stride);
    const bool short_of_bound = delta - norm * norm > acceptance_slack;
    const bool outside = norm * norm - delta > acceptance_slack * delta;
    bool finite_problem = std::isfinite(delta);
    bool finite_x = true;
    for (std::int32_t i = 0; i < n; ++i) {
        finite_problem = finite_problem && std::isfinite(g[i]) && std::isfinite(lam[i]);
        finite_x = finite_x && std::isfinite(x[i]);
    }
    if (short_of_bound || outside || (finite_problem && !finite_x)) {
        host_print("Inaccurate TRP solution. Proceed with care. \n");
        host_flush();
    }
    if (!short_of_bound)
        mu = m;
}
