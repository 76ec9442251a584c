// One voxel's TV term in scalar code, for the fast volume kernels: the
// lines of tv_pass3 (tv/tv_pass3.h) for a base voxel whose differences
// along rows, columns and slices are present or absent.
#pragma once

#include <cmath>

#include "tv/volume.h"

// The term of one voxel. An absent difference counts as 0.0: its square
// adds +0 to a sum of squares (no change, as the sum is never -0), and its
// g stays 0.0 (which the gradient chain adds or subtracts without change).
struct volume_term {
    double mag, r, c, s;  // the magnitude and g = (d / den) w per axis
};

// The term based at u[0]; `next_c` and `next_s` are the offsets of the
// next column and slice, read only where their difference is present.
inline volume_term volume_term_at(const double* u, std::ptrdiff_t next_c,
                                  std::ptrdiff_t next_s, bool has_r, bool has_c, bool has_s,
                                  const axis_weights& w, double eps)
{
    const double d_r = has_r ? (u[1] - u[0]) * w.r : 0.0;
    const double d_c = has_c ? (u[next_c] - u[0]) * w.c : 0.0;
    const double d_s = has_s ? (u[next_s] - u[0]) * w.s : 0.0;
    volume_term t;
    t.mag = std::sqrt((d_r * d_r + d_c * d_c) + d_s * d_s);
    const double den = (t.mag < eps) ? eps : t.mag;
    t.r = has_r ? (d_r / den) * w.r : 0.0;
    t.c = has_c ? (d_c / den) * w.c : 0.0;
    t.s = has_s ? (d_s / den) * w.s : 0.0;
    return t;
}

// The final gradient of a voxel: start is what it received from earlier
// columns and slices, (0.0 + the s of the term one slice back) + the c of
// the term one column to the left (each 0.0 if there is none), above the r
// of the term one row up (0.0 if none); then its own r, c and s go, in the
// order in which the plain pass applies them.
inline double volume_gradient_at(double start, double above, const volume_term& t)
{
    return (((start + above) - t.r) - t.c) - t.s;
}
