// One TV term in scalar code, and the gradient chain of one pixel, for the
// fused kernels (see tv_terms_each_set.h for why the chain equals the four
// updates of the plain sweep).
#pragma once

#include <cmath>

// The term based at u_col[0], with u_next the next column: its magnitude,
// and d_row and d_col divided by the clamped magnitude.
inline void tv_term_at(const double* u_col, const double* u_next, double eps, double& mag,
                       double& r, double& c)
{
    const double d_row = u_col[1] - u_col[0];
    const double d_col = u_next[0] - u_col[0];
    mag = std::sqrt(d_row * d_row + d_col * d_col);
    const double den = (mag < eps) ? eps : mag;
    r = d_row / den;
    c = d_col / den;
}

// left is 0.0 + the d_col of the term one column to the left (0.0 if none),
// above the d_row of the term one row up (0.0 if none), r and c the pixel's
// own (0.0 if it is not a term base).
inline double tv_gradient_at(double left, double above, double r, double c)
{
    return ((left + above) - r) - c;
}
