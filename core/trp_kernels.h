// Element-wise passes of trp_solve. Entries are worked on two or four at a
// time, but every sum is still the one running sum in index order, so the
// results are those of the plain loops to the bit.
#pragma once

#include <cstdint>

#include "core/cpu_features.h"

// x[i] = g[i]/lam[i]; returns the sum of x[i]^2.
double trp_interior_point(const double* g, const double* lam, std::int32_t n, double* x);

// x[i] = g[i]/(lam[i] + m); returns the sum of x[i]^2.
double trp_shifted_point(const double* g, const double* lam, double m, std::int32_t n,
                         double* x);

// With d = lam[i] + m: s = sum of w2[i]/(d*d), t = sum of w2[i]/((d*d)*d).
// With fill set, w2[i] = g[i]*g[i] is stored on the way (the first step);
// otherwise g is not read.
void trp_newton_sums(const double* g, const double* lam, double* w2, bool fill, double m,
                     std::int32_t n, double& s, double& t);

// trp_newton_sums without AVX: two entries at a time with SSE2 where the
// compiler targets it, one at a time elsewhere.
void trp_newton_sums_portable(const double* g, const double* lam, double* w2, bool fill,
                              double m, std::int32_t n, double& s, double& t);

#if defined(PIXTV_HAVE_X86_KERNELS)
// Four entries at a time; only for a CPU that has AVX.
void trp_newton_sums_avx(const double* g, const double* lam, double* w2, bool fill, double m,
                         std::int32_t n, double& s, double& t);
#endif
