// Weighted trust-region projection.
//
// Moves x0 onto the set {x : ||d.*x - b|| <= radius}. When x0 already lies
// strictly inside, x = x0 and mu = 0. Otherwise
//   x[i] = (b[i] + w[i]/(lam[i] + m))/d[i],  w[i] = x0[i]/d[i] - b[i]*lam[i],
// where m >= mu_lo is found by safeguarded Newton steps on
// ||w./(lam + m)||^2 = radius^2, warm-started from the multiplier passed in
// and stopped once that equation holds within a tolerance or after 30 steps.
// With lam[i] = 1/d[i]^2 the result is the point of the ball nearest to x0.
#pragma once

#include <cstdint>

// x0, d, lam, b: n entries, read; d must be nonzero.
// mu_lo: lower bound of the multiplier. radius: radius of the ball (not
//     squared).
// mu: on entry the warm start (used when it exceeds mu_lo + 1); on return
//     the multiplier, or still its entry value when the residual norm
//     exceeds radius by more than sqrt(tol), reported as
//     "Inaccurate TRP solution. Proceed with care. \n".
// res, w2, w: n doubles of work storage each; on return res holds
//     d.*x - b of the returned x, w holds x0./d - b.*lam and w2 holds w.^2.
// tol_scale_a, tol_scale_b: tol = 1e-4*tol_scale_a*tol_scale_b, at least
//     1e-12; the steps stop once |sum of res^2 - radius^2| < tol (never
//     when tol is NaN).
// x: n entries, receives the result on every path.
// x holding a NaN although x0, d, lam, b, mu_lo and radius are all finite
//     is reported with the same message (mu then receives the multiplier).
// Reaching 30 steps prints "Max number of iteration in trp reached. \n".
// Each message is flushed at once. The arrays must be distinct. With n = 0
// no array entry is read or written.
void trp_solve_weighted(const double* x0, const double* d, const double* lam,
                        double mu_lo, const double* b, double radius, double& mu,
                        double* res, double* w2, double* w, std::int32_t n,
                        double tol_scale_a, double tol_scale_b, double* x);
