/*
 * Checks the total variation pass, the ball scaling factor and the step helpers of the solvers
 * against results small enough to work out by hand. Results are compared bit by bit where the
 * order of operations or the sign of a zero matters, and by isnan where NaN is expected. The tests
 * share only two constants and can run in any order. Within the schedule test, however, the
 * running sum A passes from one iteration to the next.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/bits.h"
#include "tv/ball_scale.h"
#include "tv/solve_frame.h"
#include "tv/tv_pass.h"

namespace {

const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

TEST(TvPass, TwoByTwoHasOneTerm)
{
    // Only pixel 0 has both a next-row and a next-column neighbour. Its differences are 3 - 0 and
    // 4 - 0, so the magnitude is 5, above eps = 1, and the value 9 enters no term.
    const double u[] = {0.0, 3.0, 4.0, 9.0};
    // The nonzero start shows that the pass clears grad itself rather than adding to what it held.
    double grad[4] = {7, 7, 7, 7};
    double scratch[2];
    const double tv = tv_pass(u, 2, 2, 1.0, grad, scratch);
    EXPECT_EQ(tv, 5.0);
    // -3/5 - 4/5 at the base pixel, in the order of the four updates.
    EXPECT_TRUE(same_bits(grad[0], (0.0 - 0.6) - 0.8));
    EXPECT_EQ(grad[1], 0.6);
    EXPECT_EQ(grad[2], 0.8);
    EXPECT_TRUE(same_bits(grad[3], 0.0));
}

TEST(TvPass, NoTermsWithoutBothNeighbours)
{
    struct Case { std::int32_t M, N; };
    for (const Case c : {Case{1, 5}, Case{5, 1}, Case{1, 1}}) {
        std::vector<double> u{3.0, -1.0, 8.0, 2.5, 0.0};
        // Cuts the five values down to one for the 1x1 image; the other two shapes keep all five.
        u.resize(static_cast<std::size_t>(c.M * c.N));
        std::vector<double> grad(u.size(), 9.0);
        double scratch[2];
        EXPECT_EQ(tv_pass(u.data(), c.M, c.N, 1e-3, grad.data(), scratch), 0.0);
        for (double g : grad)
            EXPECT_TRUE(same_bits(g, 0.0)) << c.M << "x" << c.N;
    }
}

TEST(TvPass, ConstantImageHasZeroGradient)
{
    const std::vector<double> u(12, 4.25);
    std::vector<double> grad(12, 1.0);
    double scratch[2];
    EXPECT_EQ(tv_pass(u.data(), 3, 4, 0.5, grad.data(), scratch), 0.0);
    for (double g : grad)
        EXPECT_EQ(g, 0.0);
}

TEST(TvPass, FlatTermWithNonPositiveEpsGivesNaN)
{
    // The magnitude 0 is not below either eps, so it stays the divisor and gives 0/0. The sum adds
    // the magnitude itself and remains 0, and pixel 3 belongs to no term.
    for (double eps : {0.0, -1.0}) {
        const double u[] = {2.0, 2.0, 2.0, 2.0};
        double grad[4];
        double scratch[2];
        EXPECT_EQ(tv_pass(u, 2, 2, eps, grad, scratch), 0.0);
        EXPECT_TRUE(std::isnan(grad[0]));
        EXPECT_TRUE(std::isnan(grad[1]));
        EXPECT_TRUE(std::isnan(grad[2]));
        EXPECT_EQ(grad[3], 0.0);
    }
}

TEST(TvPass, GradientEntriesCollectInLoopOrder)
{
    // 3x3: pixel 4 (centre) receives from the term at its left (pixel 1),
    // then from the term above it (pixel 3), then its own two subtractions.
    const double u[] = {0.1, 0.7, 0.2, 0.9, 0.3, 0.8, 0.4, 0.6, 0.5};
    double grad[9];
    double scratch[2];
    const double eps = 0.05;
    tv_pass(u, 3, 3, eps, grad, scratch);
    // Recomputes the two normalised differences of the term based at pixel p. With three rows, p +
    // 1 is the pixel below and p + 3 the one to the right.
    auto term = [&](int p, double& dr, double& dc) {
        dr = u[p + 1] - u[p];
        dc = u[p + 3] - u[p];
        const double mag = std::sqrt(dr * dr + dc * dc);
        const double den = mag < eps ? eps : mag;
        dr = dr / den;
        dc = dc / den;
    };
    double r1, c1, r3, c3, r4, c4;
    term(1, r1, c1);
    term(3, r3, c3);
    term(4, r4, c4);
    // Added one at a time because floating-point sums depend on grouping; collecting the terms
    // differently could change the last bit.
    double expected = 0.0;
    expected = expected + c1;
    expected = expected + r3;
    expected = expected - r4;
    expected = expected - c4;
    EXPECT_TRUE(same_bits(grad[4], expected));
}

// With r = ||v|| / radius, the expected values follow 1 / (r < L ? L : r). A NaN in L makes the
// comparison false and r is used, while a NaN in r carries through to the result.
TEST(BallScale, Branches)
{
    struct Case { std::vector<double> v; double radius, L, expected; };
    const Case cases[] = {
        {{3.0, 4.0}, 10.0, 2.0, 1.0 / 2.0},   // r = 0.5 below L
        {{3.0, 4.0}, 1.0, 5.0, 1.0 / 5.0},    // r equal to L takes r
        {{3.0, 4.0}, 0.5, 2.0, 1.0 / 10.0},   // r above L
        {{0.0, 0.0}, 0.0, 2.0, nan_value},    // 0/0
        {{3.0, 4.0}, 0.0, 2.0, 0.0},          // r = +inf
        {{3.0, 4.0}, 1.0, nan_value, 1.0 / 5.0},
        {{nan_value, 1.0}, 1.0, 2.0, nan_value},
        {{inf, 0.0}, inf, 2.0, nan_value},
    };
    for (const Case& c : cases) {
        const double s = ball_scale(c.v.data(), static_cast<std::int32_t>(c.v.size()),
                                    c.radius, c.L);
        // NaN results are matched by kind only, since their sign and payload bits may differ.
        const bool ok = std::isnan(c.expected) ? std::isnan(s) : same_bits(s, c.expected);
        EXPECT_TRUE(ok) << "radius " << c.radius << " L " << c.L << " gave " << s;
    }
}

TEST(SolveFrame, WeightsAndTauOfBothSchedules)
{
    struct Case { weight_schedule schedule; double weights[3]; double taus[3]; };
    const Case cases[] = {
        {schedule_linear, {0.5, 1.0, 1.5}, {2.0 / 3.0, 0.5, 0.4}},
        {schedule_quadratic, {0.5, 2.0, 4.5}, {0.8, 9.0 / 14.0, 8.0 / 15.0}},
    };
    for (const Case& c : cases) {
        // 0.5 is the weight of iteration 0 in both schedules. Each advance adds the next weight to
        // A and sets tau to that weight over the new sum: linear gives 1 / 1.5, then 1.5 / 3, then
        // 2 / 5. The iterations must therefore run in order.
        double A = 0.5;
        for (std::int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(schedule_weight(c.schedule, i), c.weights[i]);
            double tau = -1.0;
            frame_advance(c.schedule, i, A, tau);
            EXPECT_TRUE(same_bits(tau, c.taus[i])) << "iteration " << i << " tau " << tau;
        }
    }
    // k + 1 never overflows the 32-bit index.
    EXPECT_EQ(schedule_weight(schedule_linear, 2147483647), 1073741824.0);
}

TEST(SolveFrame, BlendIsScaleThenAxpy)
{
    const double z[] = {1.0, -2.0, 0.3};
    const double y[] = {4.0, 0.1, -0.7};
    // Left unset, so the blend has to write each entry from z and y alone. For p = 0 that is 0.2 *
    // 4 + 0.8 * 1, about 1.6.
    double target[3];
    const double tau = 0.8;
    frame_blend(target, z, y, tau, 3);
    const double c = 1.0 - tau;
    for (int p = 0; p < 3; ++p)
        EXPECT_TRUE(same_bits(target[p], c * y[p] + tau * z[p]));
}

} // namespace
