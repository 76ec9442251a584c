// Element-wise passes of the trust-region solvers. Entries are worked on
// four at a time, but every sum is still the one running sum in index
// order, so the results are those of the plain loops to the bit. One
// source (core/trp_kernels_each_set.h) is compiled for each kernel set.
#pragma once

#include <cstdint>

#include "core/kernel_sets.h"

// The kernels of a trust-region solve; each solve takes its set from
// trp_kernel_table() once.
struct trp_kernels {
    // x[i] = g[i]/lam[i]; returns the sum of x[i]^2.
    double (*interior_point)(const double* g, const double* lam, std::int32_t n, double* x);
    // x[i] = g[i]/(lam[i] + m); returns the sum of x[i]^2.
    double (*shifted_point)(const double* g, const double* lam, double m, std::int32_t n,
                            double* x);
    // The Newton sums: with d = lam[i] + m, s = sum of w2[i]/(d*d) and t =
    // sum of w2[i]/((d*d)*d). With fill set, w2[i] = g[i]*g[i] is stored on
    // the way (the first step); otherwise g is not read.
    void (*newton_sums)(const double* g, const double* lam, double* w2, bool fill, double m,
                        std::int32_t n, double& s, double& t);
};

// The trust-region solvers' kernel sets ("avx2", "portable").
kernel_table<trp_kernels> trp_kernel_table();

// The plain loop of the Newton sums over entries i .. n - 1, one at a time,
// continuing the running sums s and t: the tail of every set's kernel.
inline void trp_newton_sums_from(const double* g, const double* lam, double* w2, bool fill,
                                 double m, std::int32_t i, std::int32_t n, double& s, double& t)
{
    for (; i < n; ++i) {
        if (fill)
            w2[i] = g[i] * g[i];
        const double d = lam[i] + m;
        const double d2 = d * d;
        s = s + w2[i] / d2;
        t = t + w2[i] / (d2 * d);
    }
}
