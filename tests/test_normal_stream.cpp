// The seeded normal numbers and the small dense eigenvalue solver: exact
// operations only, so they must give the same bits everywhere.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/normal_stream.h"
#include "core/symmetric_eigen.h"
#include "tests/support/bits.h"

namespace {

TEST(PlainLog, WithinTwoUnitsInTheLastPlaceOfTheLibraryLog)
{
    // Across the range the polar method feeds it, (0, 1), and beyond.
    std::vector<double> xs = {1.0, 2.0, 0.5, 0.7071067811865476, 1.4142135623730951,
                              1e-300, 4.9e-324, 1e300, 0.999999999, 1.000000001};
    for (int k = 1; k < 4000; ++k)
        xs.push_back(k / 4000.0);
    for (double x : xs) {
        const double ours = plain_log(x);
        const double theirs = std::log(x);
        EXPECT_LE(std::fabs(ours - theirs), 2.0 * std::fabs(std::nextafter(theirs, 0.0) - theirs) +
                                                (theirs == 0.0 ? 1e-300 : 0.0))
            << "x = " << x;
    }
    EXPECT_TRUE(same_bits(plain_log(1.0), 0.0));
}

TEST(NormalFill, SameNumbersOnEveryPlatformAndForEveryLength)
{
    std::vector<double> z(1001);
    normal_fill(z.data(), z.size(), 1);
    // The record: made once, the same on every platform and build.
    EXPECT_EQ(fnv1a_of(z), 0x2c435e68ef096b73ULL) << std::hex << fnv1a_of(z);
    // A shorter stream is the start of a longer one; another seed differs.
    std::vector<double> head(10);
    normal_fill(head.data(), head.size(), 1);
    EXPECT_TRUE(same_bits(head.data(), z.data(), head.size()));
    normal_fill(head.data(), head.size(), 2);
    EXPECT_FALSE(same_bits(head.data(), z.data(), head.size()));
}

TEST(NormalFill, HasTheMomentsOfAStandardNormal)
{
    const std::size_t n = 400000;
    std::vector<double> z(n);
    normal_fill(z.data(), n, 7);
    double s1 = 0, s2 = 0, s4 = 0, below = 0;
    for (double x : z) {
        s1 += x;
        s2 += x * x;
        s4 += x * x * x * x;
        below += x < -1.0 ? 1 : 0;
    }
    // Sampling errors: sd of the mean 1/sqrt(n), of the variance sqrt(2/n),
    // of the fourth moment sqrt(96/n); P(x < -1) = 0.158655.
    EXPECT_NEAR(s1 / n, 0.0, 5 / std::sqrt(n));
    EXPECT_NEAR(s2 / n, 1.0, 5 * std::sqrt(2.0 / n));
    EXPECT_NEAR(s4 / n, 3.0, 5 * std::sqrt(96.0 / n));
    EXPECT_NEAR(below / n, 0.158655, 5 * std::sqrt(0.158655 * 0.841345 / n));
}

TEST(SymmetricEigenvalues, OfTheSecondDifferenceMatrix)
{
    // tridiag(-1, 2, -1) of size d: eigenvalues 2 - 2cos(k*pi/(d + 1)).
    for (std::int32_t d : {1, 2, 5, 36}) {
        std::vector<double> a(static_cast<std::size_t>(d) * d, 0.0);
        for (std::int32_t i = 0; i < d; ++i) {
            a[i * d + i] = 2.0;
            if (i + 1 < d)
                a[i * d + i + 1] = a[(i + 1) * d + i] = -1.0;
        }
        symmetric_eigenvalues(a.data(), d);
        std::vector<double> got, want;
        for (std::int32_t i = 0; i < d; ++i) {
            got.push_back(a[i * d + i]);
            want.push_back(2.0 - 2.0 * std::cos((i + 1) * 3.141592653589793 / (d + 1)));
        }
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        for (std::int32_t i = 0; i < d; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-13) << "d = " << d << ", eigenvalue " << i;
        for (std::int32_t i = 0; i < d; ++i)
            for (std::int32_t j = 0; j < d; ++j)
                if (i != j) {
                    EXPECT_EQ(a[i * d + j], 0.0);
                }
    }
}

TEST(SymmetricEigenvalues, ANonFiniteEntryEndsWithoutHanging)
{
    std::vector<double> a = {1.0, NAN, NAN, 2.0};
    symmetric_eigenvalues(a.data(), 2);
    EXPECT_FALSE(std::isfinite(a[0]) && std::isfinite(a[3]));
}

}  // namespace
