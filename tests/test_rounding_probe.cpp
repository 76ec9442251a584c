// The numerical libraries' compiler flags keep IEEE rounding in the written
// order: each probe gives the correctly rounded result of its expression
// evaluated step by step. Each case names the options that break it (any
// of them in CMAKE_CXX_FLAGS, or a fused multiply-add the target allows).
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/bits.h"
#include "tests/support/rounding_probe.h"

namespace {

TEST(RoundingProbe, TheNumericalFlagsKeepIeeeRoundingInOrder)
{
    const double e = std::ldexp(1.0, -30);
    const double big = std::ldexp(1.0, 53);  // big + 1 rounds back to big
    std::vector<double> ones(16, 1.0);
    ones[0] = big;

    // (1 + e)(1 - e) = 1 - e², which rounds to 1: the sum is 0 unless fused.
    EXPECT_TRUE(same_bits(probe_multiply_add(1 + e, 1 - e, -1.0), 0.0))
        << "a*b + c was fused (-ffp-contract=fast or on, /fp:contract, fast-math)";
    EXPECT_TRUE(same_bits(probe_add_then_subtract(1.0, big), 0.0))
        << "(x + c) - c was simplified (-fassociative-math, -funsafe-math-optimizations, "
           "-ffast-math, -ffp-model=fast)";
    EXPECT_TRUE(same_bits(probe_divide_by_ten(3.0), 0.3))
        << "x / 10 became x * 0.1 (-freciprocal-math, -funsafe-math-optimizations, -ffast-math)";
    EXPECT_FALSE(std::signbit(probe_add_zero(-0.0)))
        << "-0 + 0 kept its sign (-fno-signed-zeros, -funsafe-math-optimizations, -ffast-math)";
    EXPECT_TRUE(probe_is_nan(std::numeric_limits<double>::quiet_NaN()))
        << "NaN compared equal to itself (-ffinite-math-only, -ffast-math)";
    EXPECT_TRUE(same_bits(probe_sum(ones.data(), static_cast<int>(ones.size())), big))
        << "the sum was not added in index order (-fassociative-math, -ffast-math)";
}

}  // namespace
