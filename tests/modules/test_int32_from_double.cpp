/*
 * Checks int32_from_double against a table: a value whose truncation toward zero fits in 32 bits
 * gives that integer, and the rest, infinities and NaN included, give INT32_MIN.
 */
#include "host_shared/int32_from_double.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct conversion_case {
    double x;
    std::int32_t expected;
};

const double inf = std::numeric_limits<double>::infinity();

// Truncation comes before the range decision: 2147483647.9 still gives 2147483647, while
// -2147483648.9 truncates to INT32_MIN itself, so that result alone does not mark an input as out
// of range.
const conversion_case conversion_cases[] = {
    {3.9, 3},
    {-0.7, 0},
    {-3.9, -3},
    {0.0, 0},
    {-0.0, 0},
    {1.0, 1},
    {0.999, 0},
    {1.999, 1},
    {2147483647.0, 2147483647},
    {2147483647.9, 2147483647},
    {2147483648.0, INT32_MIN},
    {-2147483648.0, INT32_MIN},
    {-2147483648.9, INT32_MIN},
    {-2147483647.9, -2147483647},
    {-2147483649.0, INT32_MIN},
    {1e300, INT32_MIN},
    {-1e300, INT32_MIN},
    {inf, INT32_MIN},
    {-inf, INT32_MIN},
    {std::nan(""), INT32_MIN},
    {std::numeric_limits<double>::denorm_min(), 0},
};

}  // namespace

TEST(Int32FromDouble, TruncatesTowardZeroAndMapsTheRestToMin)
{
    for (const conversion_case& c : conversion_cases)
        EXPECT_EQ(int32_from_double(c.x), c.expected) << "x = " << c.x;
}
