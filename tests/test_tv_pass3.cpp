// tv_pass3 on volumes small enough to follow by hand.
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/bits.h"
#include "tv/tv_pass3.h"
#include "tv/volume.h"

namespace {

TEST(TvPass3, TwoByTwoByTwoByHand)
{
    // Voxel (k, j, l) at k + 2 j + 4 l. Spacing (1, 0.5, 2): w = (1, 2, 0.5).
    const double u[] = {0.0, -3.0, -0.5, -3.5, -3.0, -1.5, -3.0, 7.0};
    const axis_weights w{1.0, 2.0, 0.5};
    // With eps = 4 the terms of magnitude below 4 divide by 4, the others
    // by their magnitude; every number below is exact.
    //   voxel  differences (r, c, s)        mag    den   g = (d / den) w
    //   0      (-3, -1, -1.5)               3.5    4     (-0.75, -0.5, -0.1875)
    //   1      (  ,  -1, 0.75)              1.25   4     (     , -0.5, 0.09375)
    //   2      (-3,    , -1.25)             3.25   4     (-0.75,     , -0.15625)
    //   3      (  ,    , 5.25)              5.25   5.25  (     ,     , 0.5)
    //   4      (1.5, 0,  )                  1.5    4     (0.375, 0,  )
    //   5      (  ,  17,  )                 17     17    (     , 2,   )
    //   6      (10,    ,  )                 10     10    (1,         )
    //   7      none                         +0
    // tv = 3.5 + 1.25 + 3.25 + 5.25 + 1.5 + 17 + 10 + 0 = 41.75.
    double grad[8];
    for (double& g : grad)
        g = 99.0;
    const double tv = tv_pass3(u, 2, 2, 2, w, 4.0, grad);
    EXPECT_TRUE(same_bits(tv, 41.75));
    // Each entry in loop order: what the terms based below it (one slice
    // back), to its left and above it give, then minus its own g's.
    const double expected[] = {
        ((0.0 - -0.75) - -0.5) - -0.1875,   // 1.4375
        ((0.0 + -0.75) - -0.5) - 0.09375,   // -0.34375
        ((0.0 + -0.5) - -0.75) - -0.15625,  // 0.40625
        ((0.0 + -0.5) + -0.75) - 0.5,       // -1.75
        ((0.0 + -0.1875) - 0.375) - 0.0,    // -0.5625
        ((0.0 + 0.09375) + 0.375) - 2.0,    // -1.53125
        ((0.0 + -0.15625) + 0.0) - 1.0,     // -1.15625
        ((0.0 + 0.5) + 2.0) + 1.0,          // 3.5
    };
    const double written[] = {1.4375, -0.34375, 0.40625, -1.75,
                              -0.5625, -1.53125, -1.15625, 3.5};
    for (int p = 0; p < 8; ++p) {
        EXPECT_TRUE(same_bits(grad[p], expected[p])) << p << ": " << grad[p];
        EXPECT_EQ(expected[p], written[p]) << p;
    }
}

TEST(TvPass3, OneVoxelHasNoTerm)
{
    const double u[] = {2.5};
    double grad[] = {7.0};
    EXPECT_TRUE(same_bits(tv_pass3(u, 1, 1, 1, axis_weights{1.0, 1.0, 1.0}, 1e-2, grad), 0.0));
    EXPECT_TRUE(same_bits(grad[0], 0.0));
}

TEST(TvPass3, EveryEdgeVoxelIsATermBase)
{
    // A 1 x 3 x 1 volume (one row): the terms run along the columns, and the
    // last voxel only receives. A 2-D pass has no term here at all.
    const double u[] = {0.0, 2.0, 3.0};
    double grad[3];
    const double tv = tv_pass3(u, 1, 3, 1, axis_weights{1.0, 1.0, 1.0}, 0.5, grad);
    EXPECT_EQ(tv, 3.0);
    EXPECT_TRUE(same_bits(grad[0], 0.0 - 1.0));
    EXPECT_TRUE(same_bits(grad[1], (0.0 + 1.0) - 1.0));
    EXPECT_TRUE(same_bits(grad[2], 0.0 + 1.0));
}

TEST(TvPass3, ConstantVolumeHasZeroGradient)
{
    const std::vector<double> u(3 * 4 * 5, -1.25);
    std::vector<double> grad(u.size(), 1.0);
    EXPECT_TRUE(same_bits(tv_pass3(u.data(), 3, 4, 5, axis_weights{1.0, 0.5, 3.0}, 1e-3,
                                   grad.data()),
                          0.0));
    for (double g : grad)
        EXPECT_TRUE(same_bits(g, 0.0));
}

TEST(TvPass3, ZeroDifferencesWithoutSmoothingGiveNaN)
{
    // eps = 0 and a voxel whose present differences are all 0: 0 / 0.
    // The last voxel has no term and divides nothing.
    const std::vector<double> u(2 * 1 * 2, 0.5);
    std::vector<double> grad(u.size(), 1.0);
    tv_pass3(u.data(), 2, 1, 2, axis_weights{1.0, 1.0, 1.0}, 0.0, grad.data());
    for (double g : grad)
        EXPECT_TRUE(g != g);
}

TEST(TvPass3, EmptyVolumes)
{
    double grad[] = {5.0};
    const double u[] = {1.0};
    for (const std::int32_t side : {0, -3}) {
        EXPECT_TRUE(same_bits(tv_pass3(u, side, 2, 2, axis_weights{1.0, 1.0, 1.0}, 1.0, grad),
                              0.0));
        EXPECT_TRUE(same_bits(tv_pass3(u, 2, 2, side, axis_weights{1.0, 1.0, 1.0}, 1.0, grad),
                              0.0));
    }
    EXPECT_EQ(grad[0], 5.0);
}

} // namespace
