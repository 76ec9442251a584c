// The denoising ball that holds a constant image.
//
// When alpha is at least the distance r from f to the constant image c, its
// mean, the least total variation in the ball is 0 and c attains it; the
// iteration is not needed (and, with the quadratic weights, would not
// settle there). c is the sum of f in index order divided by n, r the
// square root of the sum, in index order, of the squares of the rounded
// differences f[p] - c.
#pragma once

#include <cstdint>

// Whether alpha >= r (false when either is NaN or n is 0); c is written
// either way.
bool constant_in_ball(const double* f, std::int64_t n, double alpha, double& c);
