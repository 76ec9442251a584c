// Comparison of a fast solve with its reference form: status, iteration
// count, gap and image, bit for bit.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/bits.h"
#include "tv/solve_status.h"

// A value with its bit pattern, for failure messages.
inline std::string bits_of(double x)
{
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    char text[64];
    std::snprintf(text, sizeof text, "%.17g [%016llx]", x, static_cast<unsigned long long>(b));
    return text;
}

// Equal bits, except that any two NaNs match: which operand's NaN an x86
// operation returns when both are NaN depends on the operand order the
// compiler picks for a commutative operation, so the sign of a NaN is not
// fixed by the source (the reference alone gives NaNs of other signs when
// built with -O0 instead of -O2). A NaN must still appear exactly where the
// reference has one.
inline bool same_result(double a, double b)
{
    return same_bits(a, b) || (std::isnan(a) && std::isnan(b));
}

inline bool same_result(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t p = 0; p < a.size(); ++p)
        if (!same_result(a[p], b[p]))
            return false;
    return true;
}

// What an image solve returns.
struct solve_outcome {
    solve_status status;
    std::vector<double> u;
    double iterations, gap;
};

inline void expect_same_outcome(const solve_outcome& ref, const solve_outcome& fast,
                                const std::string& label)
{
    EXPECT_EQ(ref.status, fast.status) << label;
    EXPECT_TRUE(same_bits(ref.iterations, fast.iterations))
        << label << ": iterations " << ref.iterations << " vs " << fast.iterations;
    EXPECT_TRUE(same_result(ref.gap, fast.gap))
        << label << ": gap " << bits_of(ref.gap) << " vs " << bits_of(fast.gap);
    EXPECT_EQ(ref.u.size(), fast.u.size()) << label;
    for (std::size_t p = 0; p < ref.u.size() && p < fast.u.size(); ++p)
        if (!same_result(ref.u[p], fast.u[p])) {
            ADD_FAILURE() << label << ": u differs first at pixel " << p << ": "
                          << bits_of(ref.u[p]) << " vs " << bits_of(fast.u[p]);
            break;
        }
}
