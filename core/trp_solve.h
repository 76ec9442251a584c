// Trust-region subproblem of a diagonal quadratic.
//
// Minimises 0.5*x'*diag(lam)*x - g'*x subject to ||x||^2 <= delta. The
// solution is x[i] = g[i]/(lam[i] + mu): mu = 0 when every lam[i] is
// positive and g./lam lies strictly inside the bound; otherwise mu is sought
// at or above -min(lam) by exactly 30 safeguarded Newton steps on
// ||x(mu)||^2 = delta.
#pragma once

#include <cstdint>

// g, lam: n entries, read. delta: bound on the squared norm of x.
// mu: receives the multiplier; it is left unwritten when the result falls
//     short of the bound by more than 1e-7.
// A doubtful result is reported once, as "Inaccurate TRP solution. Proceed
// with care. \n" (then flushed): ||x||^2 short of delta by more than 1e-7,
// above delta by more than 1e-7*delta, or x holding a NaN or an infinity
// although g, lam and delta are all finite. x is the same in every case.
// w2: n doubles of work storage; receives g[i]^2 whenever the Newton steps
//     run and is untouched when the interior point is taken.
// x: n entries, receives the solution on every path.
// The four arrays must be distinct. For n <= 0 no array entry is read or
// written and mu receives 0.0.
void trp_solve(const double* g, const double* lam, double delta, double& mu,
               double* w2, std::int32_t n, double* x);
