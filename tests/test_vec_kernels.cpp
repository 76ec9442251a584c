/*
 * Pins down the exact results of the vector kernels, including rounding, overflow, NaN, signed
 * zero and counts of zero or less. Each test passes small literal arrays to a kernel and compares
 * the outcome with a literal or with a second call of the same kernel. The tests share only
 * constants and a bitwise comparison, so they can run in any order.
 */
#include <cmath>
#include <cstring>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "core/vec_kernels.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan_value = std::numeric_limits<double>::quiet_NaN();

// Compares representations, not values: +0.0 and -0.0 differ, and a NaN matches itself when its
// bits agree. EXPECT_EQ would decide both cases the other way.
bool same_bits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(VecKernels, DotIsOneRunningSumInIndexOrder)
{
    // Doubles near 1e16 are 2 apart, so 1e16 + 1 rounds back to 1e16 and the sum in index order is
    // 0. Adding the two large entries first would give 1.
    const double x[] = {1e16, 1.0, -1e16};
    const double y[] = {1.0, 1.0, 1.0};
    const std::int32_t n = 3, one = 1;
    EXPECT_EQ(vec_dot(n, x, one, y, one), 0.0);
}

TEST(VecKernels, NormHasNoScaling)
{
    struct Case { double a, b, expected; };
    const Case cases[] = {
        {3.0, 4.0, 5.0},
        {1e200, 1.0, inf},     // the square overflows
        {1e-170, 1e-170, 0.0}, // the squares underflow
    };
    const std::int32_t n = 2, one = 1;
    for (const Case& c : cases) {
        const double x[] = {c.a, c.b};
        EXPECT_EQ(vec_norm2(n, x, one), c.expected) << c.a << ", " << c.b;
    }
}

TEST(VecKernels, AxpyAlwaysUpdates)
{
    const std::int32_t n = 2, one = 1;
    const double two = 2.0;
    const double x[] = {1.0, 2.0};
    double y[] = {10.0, 20.0};
    vec_axpy(n, two, x, one, y, one);
    EXPECT_EQ(y[0], 12.0);
    EXPECT_EQ(y[1], 24.0);

    const std::int32_t n1 = 1;
    // Zero times infinity is NaN, so a kernel that returned early for a zero factor would leave
    // 5.0 here and fail.
    const double zero = 0.0;
    const double xi[] = {inf};
    double yi[] = {5.0};
    vec_axpy(n1, zero, xi, one, yi, one);
    EXPECT_TRUE(std::isnan(yi[0]));
}

TEST(VecKernels, StridesAreNeverRead)
{
    const double x[] = {1.5, -2.0, 3.25};
    const double y[] = {4.0, 0.5, -1.0};
    const std::int32_t n = 3, one = 1;
    const double a = -0.75;
    // A stride of 2, if honoured, would reach index 4 of these three-entry arrays; 0 would repeat
    // the first entry.
    for (std::int32_t stride : {2, 0, -1}) {
        EXPECT_TRUE(same_bits(vec_dot(n, x, stride, y, stride), vec_dot(n, x, one, y, one)));
        EXPECT_TRUE(same_bits(vec_norm2(n, x, stride), vec_norm2(n, x, one)));
        double y1[] = {4.0, 0.5, -1.0};
        double y2[] = {4.0, 0.5, -1.0};
        vec_axpy(n, a, x, stride, y1, stride);
        vec_axpy(n, a, x, one, y2, one);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(same_bits(y1[i], y2[i])) << "stride " << stride;
    }
}

TEST(VecKernels, CountsOfZeroOrLessDoNothing)
{
    const double x[] = {1.0, 2.0};
    const std::int32_t one = 1;
    const double a = 3.0;
    for (std::int32_t n : {0, -3}) {
        const double dot = vec_dot(n, x, one, x, one);
        const double norm = vec_norm2(n, x, one);
        // Bitwise, so an empty sum must be +0.0; -0.0 would fail.
        EXPECT_TRUE(same_bits(dot, 0.0));
        EXPECT_TRUE(same_bits(norm, 0.0));
        double y[] = {7.0, 8.0};
        vec_axpy(n, a, x, one, y, one);
        EXPECT_EQ(y[0], 7.0);
        EXPECT_EQ(y[1], 8.0);
    }
}

TEST(VecKernels, MinNanAndTieRules)
{
    struct Case { double x[3]; std::int32_t n; double expected; };
    const Case cases[] = {
        {{3.0, nan_value, 1.0}, 3, 1.0},       // a later NaN is passed over
        {{nan_value, 1.0, 2.0}, 3, nan_value}, // a NaN first entry stays
        {{0.0, -0.0, 0.0}, 2, 0.0},            // ties keep the earlier entry (+0)
        {{7.0, 1.0, 0.0}, 1, 7.0},
        {{7.0, 1.0, 0.0}, 0, 7.0},             // the first entry is read anyway
        {{7.0, 1.0, 0.0}, -1, 7.0},
    };
    // The expected NaN and the sign of a tied zero can only be checked by bits.
    for (const Case& c : cases)
        EXPECT_TRUE(same_bits(vec_min(c.x, c.n), c.expected)) << "n=" << c.n;
}

TEST(VecKernels, AllFiniteLooksAtTheFirstNEntries)
{
    struct Case { double x[3]; std::int32_t n; bool expected; };
    const Case cases[] = {
        {{1.0, -0.0, 1e308}, 3, true},      {{1.0, nan_value, 2.0}, 3, false},
        {{inf, 1.0, 2.0}, 3, false},        {{1.0, 2.0, -inf}, 3, false},
        {{1.0, 2.0, nan_value}, 2, true},   {{nan_value, 1.0, 2.0}, 0, true},
        {{nan_value, 1.0, 2.0}, -1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vec_all_finite(c.x, c.n), c.expected) << "n=" << c.n << " " << c.x[0];
}

} // namespace
