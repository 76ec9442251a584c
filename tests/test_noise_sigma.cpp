// The noise estimate: its accuracy on seeded noise, its limits, and the
// fast form against the reference bit for bit.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "core/noise_sigma.h"
#include "core/normal_stream.h"
#include "tests/reference/ref_noise_sigma.h"
#include "tests/support/bits.h"
#include "tests/support/scenes.h"

namespace {

// Takes the image by value, so the caller's copy stays clean. The noise is one stream over the
// whole array, and the same seed gives the same noise again.
std::vector<double> with_noise(std::vector<double> g, double sigma, std::uint64_t seed)
{
    std::vector<double> z(g.size());
    normal_fill(z.data(), z.size(), seed);
    for (std::size_t k = 0; k < g.size(); ++k)
        g[k] += sigma * z[k];
    return g;
}

double estimate(const std::vector<double>& f, std::int32_t M, std::int32_t N,
                std::int32_t P = 1)
{
    // Returned as it is if the call fails without writing sigma. The check is an EXPECT because a
    // fatal ASSERT cannot be used in a function that returns a value.
    double sigma = -1.0;
    EXPECT_EQ(noise_sigma(f.data(), M, N, P, sigma), noise_ok);
    return sigma;
}

struct accuracy_case {
    const char* scene;
    std::vector<double> clean;
    double tolerance;  // relative
};

TEST(NoiseSigma, WithinItsToleranceOnFlatDemoAndTexturedScenes)
{
    const std::int32_t n = 256;
    const accuracy_case cases[] = {
        {"flat", std::vector<double>(static_cast<std::size_t>(n) * n, 0.5), 0.05},
        {"demo", demo_scene(n), 0.05},
        {"textured", textured_scene(n), 0.15},
    };
    // 3 scenes, 4 noise levels and 3 seeds make 36 estimates. Dividing by sigma makes the
    // tolerance relative: at sigma 0.01 a tolerance of 0.05 admits 0.0095 to 0.0105.
    for (const accuracy_case& c : cases)
        for (double sigma : {0.01, 0.05, 0.1, 0.2})
            for (std::uint64_t seed : {11u, 12u, 13u}) {
                const double got = estimate(with_noise(c.clean, sigma, seed), n, n);
                EXPECT_NEAR(got / sigma, 1.0, c.tolerance)
                    << c.scene << ", sigma " << sigma << ", seed " << seed << ": " << got;
            }
}

TEST(NoiseSigma, PoolsTheSlicesOfAVolume)
{
    // 40 slices of 30x30: 64 patches each; one sigma for all of them.
    const std::int32_t M = 30, N = 30, P = 40;
    // Slices lie one after another. They share the same clean scene, but their noise differs, as
    // with_noise draws a single stream for the whole volume.
    std::vector<double> clean;
    for (std::int32_t z = 0; z < P; ++z) {
        const std::vector<double> slice = demo_scene(M);
        clean.insert(clean.end(), slice.begin(), slice.end());
    }
    const double got = estimate(with_noise(clean, 0.1, 3), M, N, P);
    EXPECT_NEAR(got / 0.1, 1.0, 0.05) << got;
}

TEST(NoiseSigma, TooFewPatchesIsAnErrorThatLeavesSigmaAlone)
{
    // Most shapes stand in pairs on either side of the limit: 6x153 is enough and 6x152 is not.
    // Slices count together, so 12x12 passes with six of them and fails with five, while five rows
    // are too few even at 1000 columns.
    struct shape { std::int32_t M, N, P; bool enough; };
    const shape shapes[] = {
        {27, 27, 1, true}, {26, 26, 1, false}, {26, 27, 1, true}, {23, 27, 1, false},
        {5, 1000, 1, false}, {6, 153, 1, true}, {6, 152, 1, false}, {12, 12, 6, true},
        {12, 12, 5, false}, {0, 0, 1, false}, {27, 27, 0, false},
    };
    for (const shape s : shapes) {
        EXPECT_EQ(noise_patch_count(s.M, s.N, s.P) >= noise_min_patches, s.enough);
        // M is widened before the product is taken. For the shapes with a zero side the vector is
        // empty, and the call must still return noise_too_small.
        const std::vector<double> f =
            with_noise(std::vector<double>(static_cast<std::size_t>(s.M) * s.N * s.P, 0.5),
                       0.1, 1);
        // A value no estimate can take, so that any write on the error path shows up in the bits.
        double sigma = -7.0;
        EXPECT_EQ(noise_sigma(f.data(), s.M, s.N, s.P, sigma),
                  s.enough ? noise_ok : noise_too_small)
            << s.M << "x" << s.N << "x" << s.P;
        if (!s.enough) {
            EXPECT_TRUE(same_bits(sigma, -7.0));
        }
    }
    // The smallest square image is the one the constant names.
    EXPECT_GE(noise_patch_count(noise_min_square_side, noise_min_square_side, 1),
              noise_min_patches);
    // One less on the side must fail, which makes the constant the exact limit and not just a
    // sufficient size.
    EXPECT_LT(noise_patch_count(noise_min_square_side - 1, noise_min_square_side - 1, 1),
              noise_min_patches);
}

TEST(NoiseSigma, ConstantIsZeroAndScalesWithTheImage)
{
    const std::int32_t n = 64;
    // Exactly +0.0 is asked for, not merely something small: same_bits would reject -0.0 too.
    EXPECT_TRUE(same_bits(estimate(std::vector<double>(n * n, 3.25), n, n), 0.0));
    const std::vector<double> f = with_noise(demo_scene(n), 0.1, 5);
    std::vector<double> scaled = f;
    // A power of two changes only the exponents, so the rounding stays the same; a factor such as
    // 3 would round differently and could not be compared by bits.
    for (double& x : scaled)
        x *= 4.0;  // exact: every sum scales exactly
    EXPECT_TRUE(same_bits(estimate(scaled, n, n), 4.0 * estimate(f, n, n)));
}

TEST(NoiseSigma, LeavesOutPatchesWithNonFiniteValues)
{
    const std::int32_t n = 64;
    const std::vector<double> f = with_noise(std::vector<double>(n * n, 0.5), 0.1, 9);
    std::vector<double> spoilt = f;
    spoilt[10 + 20 * n] = std::numeric_limits<double>::quiet_NaN();
    spoilt[40 + 3 * n] = std::numeric_limits<double>::infinity();
    // The pixel itself is finite, so a test of the pixels alone would not find it: 1e200 squared
    // is 1e400, beyond the largest double of about 1.8e308.
    spoilt[50 + 50 * n] = 1e200;  // its squared differences overflow
    const double got = estimate(spoilt, n, n);
    EXPECT_NEAR(got / 0.1, 1.0, 0.1) << got;
    // All of them spoilt: no estimate.
    std::vector<double> all_nan(n * n, std::numeric_limits<double>::quiet_NaN());
    // estimate() expects noise_ok here as well: the shape has enough patches, but none is usable.
    // A caller therefore has to look for NaN in sigma besides checking the status.
    EXPECT_TRUE(std::isnan(estimate(all_nan, n, n)));
}

struct bits_case {
    const char* name;
    std::int32_t M, N, P;
    std::vector<double> f;
};

std::vector<bits_case> bits_cases()
{
    std::vector<bits_case> cases;
    cases.push_back({"flat 64x64", 64, 64, 1,
                     with_noise(std::vector<double>(64 * 64, 0.5), 0.05, 1)});
    cases.push_back({"demo 256x256", 256, 256, 1, with_noise(demo_scene(256), 0.08, 2)});
    cases.push_back({"textured 128x128", 128, 128, 1, with_noise(textured_scene(128), 0.05, 3)});
    cases.push_back({"smallest 27x27", 27, 27, 1,
                     with_noise(std::vector<double>(27 * 27, 0.5), 0.1, 4)});
    // 100 x 100 and 40 x 250 are both 10000 values, so the resize keeps them all and the same data
    // is read in another shape.
    std::vector<double> wide = with_noise(demo_scene(100), 0.2, 5);
    wide.resize(40 * 250);
    cases.push_back({"40x250", 40, 250, 1, wide});
    std::vector<double> volume;
    for (int z = 0; z < 5; ++z) {
        const std::vector<double> s = demo_scene(50);
        volume.insert(volume.end(), s.begin(), s.end());
    }
    cases.push_back({"volume 50x50x5", 50, 50, 5, with_noise(volume, 0.1, 6)});
    std::vector<double> spoilt = with_noise(demo_scene(80), 0.1, 7);
    spoilt[123] = std::numeric_limits<double>::quiet_NaN();
    cases.push_back({"with a NaN", 80, 80, 1, spoilt});
    // Many patches of equal energy: the ranking by position decides.
    std::vector<double> steps(96 * 96);
    // Integer division gives runs of seven equal values, 0, 1, 2 and again 0: k = 6 gives 0, k = 7
    // gives 1 and k = 21 gives 0. No noise is added, as it would break the ties.
    for (std::size_t k = 0; k < steps.size(); ++k)
        steps[k] = static_cast<double>((k / 7) % 3);
    cases.push_back({"ties", 96, 96, 1, steps});
    return cases;
}

TEST(NoiseSigma, FastFormEqualsTheReferenceBitForBit)
{
    // The estimates' bits, the same on every platform and build (a record
    // made once): FNV-1a over them in the table's order.
    std::uint64_t digest = fnv1a_basis;
    for (const bits_case& c : bits_cases()) {
        // The two start values differ, so two calls that wrote nothing could not pass as equal.
        double fast = -1.0, ref = -2.0;
        ASSERT_EQ(noise_sigma(c.f.data(), c.M, c.N, c.P, fast), noise_ok) << c.name;
        ASSERT_EQ(ref_noise_sigma(c.f.data(), c.M, c.N, c.P, ref), noise_ok) << c.name;
        EXPECT_TRUE(same_bits(fast, ref)) << c.name << ": " << fast << " against " << ref;
        digest = fnv1a_add(digest, bit_pattern(fast));
    }
    // Catches a change made to both forms alike, which comparing them with each other cannot show.
    // Adding, dropping or reordering a case changes the digest, and the record with it.
    EXPECT_EQ(digest, 0xd511c5c082ed2c47ULL) << std::hex << digest;
}

}  // namespace
