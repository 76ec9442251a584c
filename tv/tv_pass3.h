// One sweep over a volume: total variation of u and the gradient of its
// smoothed (Huber) form, with forward differences along rows, columns and
// slices, each scaled by its axis' weight.
#pragma once

#include <cstdint>

#include "tv/volume.h"

// Every voxel is the base of a term, slices outer, then columns, rows
// inner. Its differences d_r = (u[p + 1] - u[p]) w.r, d_c = (u[p + M] -
// u[p]) w.c and d_s = (u[p + M N] - u[p]) w.s are present where the
// neighbour exists (a difference across the volume's far edge is absent);
// mag is the square root of their squares summed in the order r, c, s
// (+0 for the last voxel, which has none), den = eps if mag < eps, else
// mag, and each present difference adds g = (d / den) w to its neighbour's
// gradient entry and takes it from the base's, in the order r, c, s. grad
// (voxels(M, N, P) doubles) is overwritten. Returns the sum of the
// unclamped magnitudes, in voxel order.
double tv_pass3(const double* u, std::int32_t M, std::int32_t N, std::int32_t P,
                const axis_weights& w, double eps, double* grad);
