// An interrupt at a chosen iteration stops the fast denoising solver exactly
// where it stops the reference (the hook of tests/support/interrupt_at_poll.h
// answers true at the k-th poll), once per kernel set of the build.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/reference/ref_solve_denoise.h"
#include "tests/support/bits.h"
#include "tests/support/images.h"
#include "tests/support/interrupt_at_poll.h"
#include "tests/support/kernel_sets.h"
#include "tv/denoise_sweep.h"
#include "tv/solve_denoise.h"

namespace {

// Runs the reference solver and then the fast one on the same image with the same poll number
// armed, and compares iteration count, gap and image bit for bit. interrupted_at arms the shared
// poll hook, runs one solve and disarms it, so an armed poll does not carry over into later work.
// The reference count is first checked against the one the poll number implies, so two solvers
// that agree on a wrong count still fail.
const double inf = std::numeric_limits<double>::infinity();

struct Outcome {
    std::vector<double> u;
    double iterations, gap;
};

template <typename Solve>
Outcome interrupted_at(int poll, std::size_t n, Solve solve)
{
    // No iteration count is negative, so a count that a solver never wrote shows up as -1 in the
    // checks.
    Outcome o{std::vector<double>(n, -1.0), -1.0, -1.0};
    interrupt_at_poll(poll);
    // EXPECT, not ASSERT: a fatal assertion needs a function that returns void, and this way the
    // hook is disarmed after a failure too. The status is solve_ok even where the poll stops the
    // solve.
    EXPECT_EQ(solve(o.u.data(), o.iterations, o.gap), solve_ok);
    interrupt_at_poll(0);
    return o;
}

class FastVsReferenceInterrupt : public each_kernel_set {};

TEST_P(FastVsReferenceInterrupt, StopsAtTheSameIteration)
{
    struct Shape { std::int32_t M, N; };
    const kernel_set<denoise_kernels>& set = set_named(denoise_kernel_table(), GetParam());
    // The solver itself in the case of the set it takes.
    const bool solver_takes_it = taken_now(denoise_kernel_table(), GetParam());
    for (const Shape s : {Shape{17, 13}, Shape{64, 48}, Shape{1, 9}, Shape{2, 2}}) {
        const std::vector<double> f = noisy_scene(s.M, s.N, 0.1, 41);
        // Grows with the square root of the pixel count: 17x13 gives 0.05 * sqrt(221), about
        // 0.743, and 2x2 gives 0.1.
        const double alpha = 0.05 * std::sqrt(static_cast<double>(s.M * s.N));
        for (weight_schedule schedule : {schedule_linear, schedule_quadratic})
            for (int poll : {1, 2, 3, 17, 60}) {
                const std::int32_t max_iter = 50;  // poll 60 is never reached
                auto ref = [&](double* u, double& it, double& gap) {
                    return ref_solve_denoise(u, f.data(), alpha, -inf, 100.0, 1e-2, s.M, s.N,
                                             max_iter, it, gap, schedule);
                };
                const Outcome expected = interrupted_at(poll, f.size(), ref);
                // The poll comes before the iteration it can stop, so poll 1 leaves 0 iterations
                // and poll 17 leaves 16; poll 60 lies past the cap, and all 50 run.
                EXPECT_EQ(expected.iterations, poll <= max_iter ? poll - 1.0 : max_iter);
                auto fast = [&](double* u, double& it, double& gap) {
                    return solve_denoise_using(set.kernels, u, f.data(), alpha, -inf, 100.0,
                                               1e-2, s.M, s.N, max_iter, it, gap, schedule);
                };
                const Outcome got = interrupted_at(poll, f.size(), fast);
                EXPECT_TRUE(same_bits(got.iterations, expected.iterations)) << poll;
                EXPECT_TRUE(same_bits(got.gap, expected.gap)) << poll;
                EXPECT_TRUE(same_bits(got.u, expected.u)) << s.M << "x" << s.N << " " << poll;
                if (!solver_takes_it)
                    continue;
                auto solver = [&](double* u, double& it, double& gap) {
                    return solve_denoise(u, f.data(), alpha, -inf, 100.0, 1e-2, s.M, s.N,
                                         max_iter, it, gap, schedule);
                };
                const Outcome by_solver = interrupted_at(poll, f.size(), solver);
                EXPECT_TRUE(same_bits(by_solver.u, expected.u));
                EXPECT_TRUE(same_bits(by_solver.iterations, expected.iterations));
            }
    }
}

INSTANTIATE_TEST_SUITE_P(EachSet, FastVsReferenceInterrupt,
                         ::testing::ValuesIn(kernel_set_names()), kernel_set_test_name);

} // namespace
