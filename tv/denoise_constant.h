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

// The same for an image of C channels of `plane` entries each (channel c at
// c * plane), whose TV is 0 when each channel is constant: each channel's
// constant is its own mean, summed in index order within the channel, and r
// the norm over all C * plane entries in index order. means: C doubles,
// written either way. With C = 1 it is constant_in_ball.
bool channel_means_in_ball(const double* f, std::int64_t plane, std::int32_t C, double alpha,
                           double* means);
