// Pieces of the accelerated scheme shared by every TV solver: the interrupt
// set-up around a solve, its results, the stopping test, the weight rules
// and the blend.
#pragma once

#include <cstdint>

#include "tv/solve_status.h"

enum weight_schedule {
    schedule_linear,    // weight of iteration k: (k + 1) / 2
    schedule_quadratic  // weight of iteration k: (k + 1)^2 / 2
};

// The start of a solve: continue_flag and the SIGINT handler are set up
// (shared with any solve running at the same time, tv/interrupt.h).
void frame_start();

// The end of a solve: the SIGINT handler from before is put back once no
// other solve runs. True when a SIGINT came during the solve.
bool frame_finish();

// The end of a solve, once its storage is released: solve_no_memory
// without storage (nothing written), else iterations = completed and
// gap = tv - dual of the last evaluation, and solve_interrupted or solve_ok
// as frame_finish answered.
solve_status frame_results(bool had_storage, bool interrupted, std::int32_t completed,
                           double tv, double dual, double& iterations, double& gap);

// The stopping test: the gap fell below tol, or the user interrupted.
bool frame_should_stop(double tol, double tv, double dual);

// Weight of iteration k under the given rule, in double arithmetic.
double schedule_weight(weight_schedule schedule, std::int32_t k);

// After z of iteration i: a_next, A += a_next and tau = a_next / A.
void frame_advance(weight_schedule schedule, std::int32_t i, double& A, double& tau);

// u = f over the n pixels, bit for bit: the starting iterate. A memcpy,
// which the C library does with stores that bypass the cache when the
// image is large: a third less memory traffic than a loop of stores.
void frame_copy_image(double* u, const double* f, std::int64_t n);

// target = tau * z, then target += (1 - tau) * y, over count entries.
void frame_blend(double* target, const double* z, const double* y, double tau,
                 std::int32_t count);
