// Constrained TV denoising: among the images within distance alpha of f,
// one of least total variation.
#pragma once

#include <cstdint>

#include "tv/solve_frame.h"
#include "tv/solve_status.h"

// u and f hold M*N doubles, column-major; f is only read. On solve_ok, u
// holds the last iterate, iterations the number of completed updates and gap
// the last duality gap. On solve_no_memory nothing is written.
//
// When max_iter >= 1 and alpha is at least the distance from f to its mean c
// (tv/denoise_constant.h), the ball holds the constant image c: u = c
// everywhere, iterations = 0 and gap = 0 at once, without work storage. An
// empty image (M*N = 0) never takes this path.
solve_status solve_denoise(double* u, const double* f, double alpha, double tol,
                           double L, double eps, std::int32_t M, std::int32_t N,
                           std::int32_t max_iter, double& iterations, double& gap,
                           weight_schedule schedule);
