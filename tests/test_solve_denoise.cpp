/*
 * Runs solve_denoise on small seeded scenes and checks its image, iteration count and gap, mostly
 * bit for bit. The tests go through denoise(), which also checks the status and that the input
 * stays unwritten, and gap_of() recomputes the gap of a given image to show which iterate a
 * reported gap belongs to. A tolerance of -inf can never be met, so the cap alone ends such a run,
 * and runs with neighbouring caps expose successive iterates. The last test judges the result as a
 * restoration instead.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "core/vec_kernels.h"
#include "tests/support/bits.h"
#include "tests/support/images.h"
#include "tv/ball_scale.h"
#include "tv/solve_denoise.h"
#include "tv/tv_pass.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();

struct Result {
    std::vector<double> u;
    double iterations;
    double gap;
};

Result denoise(const std::vector<double>& f, std::int32_t M, std::int32_t N, double alpha,
               double tol, double L, double eps, std::int32_t max_iter,
               weight_schedule schedule)
{
    // Start values the solver has to replace; an output it left alone would fail the comparisons
    // that follow.
    Result r{std::vector<double>(f.size(), -99.0), -1.0, -1.0};
    const std::vector<double> f_before = f;
    EXPECT_EQ(solve_denoise(r.u.data(), f.data(), alpha, tol, L, eps, M, N, max_iter,
                            r.iterations, r.gap, schedule),
              solve_ok);
    EXPECT_TRUE(same_bits(f, f_before)) << "f was written";
    return r;
}

// tv - dual of an iterate, evaluated as the solver's stopping test does.
double gap_of(const std::vector<double>& u, const std::vector<double>& f, std::int32_t M,
              std::int32_t N, double alpha, double eps)
{
    const std::int32_t n = M * N, one = 1;
    std::vector<double> grad(u.size());
    double scratch[2];
    const double tv = tv_pass(u.data(), M, N, eps, grad.data(), scratch);
    const double inner = vec_dot(n, grad.data(), one, f.data(), one);
    const double norm = vec_norm2(n, grad.data(), one);
    // The bracket is the least value of the inner product of grad with any image within alpha of
    // f. Keep the grouping as it is: the tests compare this result with the solver's gap by bits.
    return tv - (inner - alpha * norm);
}

const weight_schedule both_schedules[] = {schedule_linear, schedule_quadratic};

TEST(SolveDenoise, NoIterationWhenTheCapIsNotPositive)
{
    const std::vector<double> f = noisy_scene(5, 4, 0.1, 1);
    // The smallest 32-bit integer is among the caps because subtracting one from it would
    // overflow. Each cap must give back f itself, with a count and a gap of exactly +0.0.
    for (weight_schedule schedule : both_schedules)
        for (std::int32_t max_iter : {0, -7, std::numeric_limits<std::int32_t>::min()}) {
            const Result r = denoise(f, 5, 4, 0.3, 1e-9, 8.0, 1e-3, max_iter, schedule);
            EXPECT_TRUE(same_bits(r.u, f));
            EXPECT_TRUE(same_bits(r.iterations, 0.0));
            EXPECT_TRUE(same_bits(r.gap, 0.0));
        }
}

TEST(SolveDenoise, StopsInIterationZeroWithoutTerms)
{
    // A constant image, a single row and a single column all give tv = dual = 0.
    // The ball (alpha 0.05) holds no constant image but the first, which is
    // its own mean: that one returns before the first test, with the same
    // results.
    struct Case { std::int32_t M, N; bool constant; };
    for (const Case c : {Case{4, 6, true}, Case{1, 7, false}, Case{7, 1, false}}) {
        std::vector<double> f = noisy_scene(c.M, c.N, 0.2, 3);
        // 0.625 is exact in binary and so is its sum, 24 x 0.625 = 15, so the mean comes out as
        // exactly 0.625 again.
        if (c.constant)
            f.assign(f.size(), 0.625);
        const Result r = denoise(f, c.M, c.N, 0.05, 1e-6, 8.0, 1e-2, 100, schedule_quadratic);
        EXPECT_TRUE(same_bits(r.u, f));
        EXPECT_EQ(r.iterations, 0.0);
        EXPECT_EQ(r.gap, 0.0);
    }
}

TEST(SolveDenoise, FirstIterationBlendsTheSameTwoPointsByTheScheduleTau)
{
    const std::int32_t M = 4, N = 3, n = M * N, one = 1;
    const std::vector<double> f = noisy_scene(M, N, 0.3, 5);
    const double alpha = 0.2, L = 8.0, eps = 1e-2;

    // y and z of iteration 0, formed step by step from the start u = f.
    std::vector<double> grad(f.size()), tmp(f.size()), y(f.size()), z(f.size()), acc(f.size());
    double scratch[2];
    tv_pass(f.data(), M, N, eps, grad.data(), scratch);
    tmp = grad;
    const double neg_L = -L;
    // Subtracting L*f and adding it back is not the same as leaving grad alone: each step rounds,
    // and the expected bits include those roundings.
    vec_axpy(n, neg_L, f.data(), one, tmp.data(), one);
    vec_axpy(n, L, f.data(), one, tmp.data(), one);
    // The negative sign turns the step against the direction in tmp; ball_scale sets its length
    // from alpha and L.
    const double s_y = -ball_scale(tmp.data(), n, alpha, L);
    y = f;
    vec_axpy(n, s_y, tmp.data(), one, y.data(), one);
    acc.assign(f.size(), 0.0);
    // The first gradient enters the accumulated sum with weight one half under both schedules, so
    // y and z are formed once and only tau differs below.
    const double half = 0.5;
    vec_axpy(n, half, grad.data(), one, acc.data(), one);
    const double s_z = -ball_scale(acc.data(), n, alpha, L);
    z = f;
    vec_axpy(n, s_z, acc.data(), one, z.data(), one);

    for (weight_schedule schedule : both_schedules) {
        // The linear schedule gives y/3 + 2z/3, the quadratic one 0.2y + 0.8z.
        const double tau = schedule == schedule_quadratic ? 0.8 : 2.0 / 3.0;
        const Result r = denoise(f, M, N, alpha, -inf, L, eps, 1, schedule);
        EXPECT_EQ(r.iterations, 1.0);
        for (std::int32_t p = 0; p < n; ++p) {
            // Written as two products and a sum on purpose: y + tau * (z - y) is equal on paper
            // but rounds differently.
            const double expected = (1.0 - tau) * y[p] + tau * z[p];
            EXPECT_TRUE(same_bits(r.u[p], expected)) << "pixel " << p;
        }
    }
    const Result lin = denoise(f, M, N, alpha, -inf, L, eps, 1, schedule_linear);
    const Result quad = denoise(f, M, N, alpha, -inf, L, eps, 1, schedule_quadratic);
    // Without this, a scene on which y and z coincide would let a solver that ignores the schedule
    // pass.
    EXPECT_FALSE(same_bits(lin.u, quad.u));
}

TEST(SolveDenoise, CapReportsTheGapOfTheIterateBeforeTheLastBlend)
{
    const std::int32_t M = 9, N = 7;
    const std::vector<double> f = noisy_scene(M, N, 0.2, 11);
    const double alpha = 0.8, L = 8.0, eps = 1e-3;
    for (weight_schedule schedule : both_schedules) {
        // A cap of 4 returns iterate 4. The run with cap 5 measures the gap of that same iterate,
        // then blends once more and returns iterate 5, so its gap belongs to before.u and not to
        // last.u.
        const Result before = denoise(f, M, N, alpha, -inf, L, eps, 4, schedule);
        const Result last = denoise(f, M, N, alpha, -inf, L, eps, 5, schedule);
        EXPECT_EQ(last.iterations, 5.0);
        EXPECT_TRUE(same_bits(last.gap, gap_of(before.u, f, M, N, alpha, eps)));
        EXPECT_FALSE(same_bits(last.u, before.u));
    }
}

TEST(SolveDenoise, StopTestFiringReturnsTheEvaluatedIterate)
{
    const std::int32_t M = 9, N = 7;
    const std::vector<double> f = noisy_scene(M, N, 0.2, 13);
    const double alpha = 0.8, L = 8.0, eps = 1e-3;
    // The cap of 6 returns iterate 6 itself, and the cap of 7 reports the gap of that iterate.
    const Result capped = denoise(f, M, N, alpha, -inf, L, eps, 6, schedule_linear);
    const Result six = denoise(f, M, N, alpha, -inf, L, eps, 7, schedule_linear);
    // A tolerance just above the gap of iterate 6 stops exactly there.
    const double gap6 = six.gap;
    // The next double above the gap is the smallest tolerance that a strict comparison lets it
    // pass.
    const double tol = std::nextafter(gap6, inf);
    const Result stopped = denoise(f, M, N, alpha, tol, L, eps, 1000, schedule_linear);
    // The gap need not fall at every iteration, so an earlier iterate may already meet the
    // tolerance. The comparison with iterate 6 is made only when the run did stop there.
    ASSERT_LE(stopped.iterations, 6.0);
    if (stopped.iterations == 6.0) {
        EXPECT_TRUE(same_bits(stopped.u, capped.u));
        EXPECT_TRUE(same_bits(stopped.gap, gap6));
    }
    // Holds wherever the run stopped: unlike at the cap, the gap reported here is that of the
    // returned image.
    EXPECT_TRUE(same_bits(stopped.gap, gap_of(stopped.u, f, M, N, alpha, eps)));
    EXPECT_LT(stopped.gap, tol);
}

TEST(SolveDenoise, RestoresANoisyImageWithinTheBall)
{
    const std::int32_t M = 48, N = 40, n = M * N, one = 1;
    const std::vector<double> f = noisy_scene(M, N, 0.1, 17);
    // The radius allows a root-mean-square change of 0.05 per pixel, half the noise level: 0.05 x
    // sqrt(1920) is about 2.19.
    const double alpha = 0.05 * std::sqrt(static_cast<double>(n));
    // L at the Lipschitz constant 8/eps of the smoothed gradient.
    const double eps = 1e-2;
    const Result r = denoise(f, M, N, alpha, 1e-2, 8.0 / eps, eps, 3000, schedule_quadratic);

    std::vector<double> diff(f.size());
    for (std::int32_t p = 0; p < n; ++p)
        diff[static_cast<std::size_t>(p)] = r.u[static_cast<std::size_t>(p)] - f[static_cast<std::size_t>(p)];
    // The small factor leaves room for rounding when the solution lies on the edge of the ball.
    EXPECT_LE(vec_norm2(n, diff.data(), one), alpha * (1.0 + 1e-9));

    std::vector<double> grad(f.size());
    double scratch[2];
    const double tv_f = tv_pass(f.data(), M, N, eps, grad.data(), scratch);
    // Overwrites grad from the call before; only the returned values matter here.
    const double tv_u = tv_pass(r.u.data(), M, N, eps, grad.data(), scratch);
    EXPECT_LT(tv_u, 0.5 * tv_f);
    EXPECT_GT(r.iterations, 0.0);
    // Measured against the gap of the starting image f, so the check has a meaning whether the
    // tolerance or the cap ended the run.
    EXPECT_LT(r.gap, 0.05 * gap_of(f, f, M, N, alpha, eps));
}

} // namespace
