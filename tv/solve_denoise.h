// Constrained TV denoising: among the images within distance alpha of f,
// one of least total variation.
#pragma once

#include <cstdint>

#include "tv/solve_frame.h"
#include "tv/solve_status.h"

// u and f hold M*N doubles, column-major; f is only read. On solve_ok, u
// holds the last iterate, iterations the number of completed updates and gap
// the last duality gap. On solve_no_memory nothing is written.
solve_status solve_denoise(double* u, const double* f, double alpha, double tol,
                           double L, double eps, std::int32_t M, std::int32_t N,
                           std::int32_t max_iter, double& iterations, double& gap,
                           weight_schedule schedule);
