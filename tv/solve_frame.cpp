/*
 * Each solver keeps its own loop and passes A and tau in by reference. It brackets the loop with
 * frame_start and frame_finish, tests the gap after each sweep, and advances the weights only if
 * the solve goes on.
 */
#include "tv/solve_frame.h"

#include <cstddef>
#include <cstring>

#include "core/host_hooks.h"
#include "core/vec_kernels.h"
#include "tv/interrupt.h"

void frame_start()
{
    interrupt_watch_begin();
}

bool frame_finish()
{
    return interrupt_watch_end();
}

solve_status frame_results(bool had_storage, bool interrupted, std::int32_t completed,
                           double tv, double dual, double& iterations, double& gap)
{
    if (!had_storage)
        return solve_no_memory;
    iterations = static_cast<double>(completed);
    gap = tv - dual;
    return interrupted ? solve_interrupted : solve_ok;
}

bool frame_should_stop(double tol, double tv, double dual)
{
    // The comparison is strict and false for a NaN gap, so such a solve runs on to its cap unless
    // interrupted.
    if (tol > tv - dual)
        return true;
    if (continue_flag.load() == 0)
        return true;
    return host_interrupt_requested();
}

double schedule_weight(weight_schedule schedule, std::int32_t k)
{
    // k + 1 is formed in double: exact, and free of 32-bit overflow.
    const double k1 = static_cast<double>(k) + 1.0;
    if (schedule == schedule_quadratic)
        return (k1 * k1) / 2.0;
    return k1 / 2.0;
}

void frame_advance(weight_schedule schedule, std::int32_t i, double& A, double& tau)
{
    const double k1 = static_cast<double>(i) + 2.0;
    const double a_next = (schedule == schedule_quadratic) ? (k1 * k1) / 2.0 : k1 / 2.0;
    // A is the sum of the weights so far, from 0.5 for iteration 0: with i = 0, linear gives 1 /
    // 1.5, quadratic 2 / 2.5.
    A = A + a_next;
    tau = a_next / A;
}

void frame_copy_image(double* u, const double* f, std::int64_t n)
{
    if (n > 0)
        std::memcpy(u, f, static_cast<std::size_t>(n) * sizeof(double));
}

void frame_blend(double* target, const double* z, const double* y, double tau,
                 std::int32_t count)
{
    // This overwrites target before y is read, so y must not overlap target.
    for (std::int32_t p = 0; p < count; ++p)
        target[p] = tau * z[p];
    const double complement = 1.0 - tau;
    const std::int32_t one = 1;
    vec_axpy(count, complement, y, one, target, one);
}
