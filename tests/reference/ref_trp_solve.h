// Reference trust-region subproblem solver: the plain form of trp_solve,
// kept to check it bit for bit (x, mu and messages) and to measure it.
#pragma once

#include <cstdint>

// Same contract as trp_solve.
void ref_trp_solve(const double* g, const double* lam, double delta, double& mu,
                   double* w2, std::int32_t n, double* x);
