// The multichannel references: a hand-computed term, and one channel giving
// the grey references' bits.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/reference/ref_solve_channels.h"
#include "tests/reference/ref_solve_denoise.h"
#include "tests/reference/ref_solve_inpaint_balls.h"
#include "tests/reference/ref_solve_inpaint_fixed.h"
#include "tests/reference/ref_tv_pass.h"
#include "tests/reference/ref_tv_pass_channels.h"
#include "tests/support/bits.h"
#include "tests/support/images.h"
#include "tests/support/solve_compare.h"

namespace {

// 2 x 2 pixels, 2 channels: the one term base is pixel (0, 0). Channel 0
// differs by 3 down and 4 across, channel 1 by 12 down and 0 across, so the
// coupled magnitude is sqrt(9 + 16 + 144 + 0) = 13, where the channels alone
// would give 5 and 12.
TEST(ChannelsReference, OneTermCouplesTheChannels)
{
    // With two rows per column, entry 1 lies below entry 0 and entry 2 lies across from it. The
    // last pixel of each channel (7 and 9) enters no term, so its value does not affect the
    // result.
    const std::vector<double> u = {0.0, 3.0, 4.0, 7.0,    // channel 0, column-major
                                   1.0, 13.0, 1.0, 9.0};  // channel 1
    // Filled with -1 so that an entry the pass should set to zero, but leaves untouched, shows up
    // in the comparison.
    std::vector<double> grad(8, -1.0);
    const double tv = ref_tv_pass_channels(u.data(), 2, 2, 2, 1e-3, grad.data());
    EXPECT_EQ(tv, 13.0);
    // The base pixel subtracts the down quotient first and then the across one. The grouping is
    // spelled out because the comparison is on bits, and another order could round differently.
    const std::vector<double> expected = {(0.0 - 3.0 / 13.0) - 4.0 / 13.0, 3.0 / 13.0,
                                          4.0 / 13.0, 0.0,
                                          (0.0 - 12.0 / 13.0) - 0.0, 12.0 / 13.0,
                                          0.0, 0.0};
    for (std::size_t p = 0; p < expected.size(); ++p)
        EXPECT_TRUE(same_bits(grad[p], expected[p])) << "entry " << p << ": " << grad[p];
}

// Below the smoothing floor the coupled term divides by eps.
TEST(ChannelsReference, SmallTermsDivideByEps)
{
    // The differences are 3e-4 down and 4e-4 across, so the magnitude is 5e-4, below the eps of
    // 1e-2. Entry 1 must then be 3e-4 / 1e-2 = 0.03, where division by the magnitude would give
    // 0.6.
    const std::vector<double> u = {0.0, 3e-4, 4e-4, 0.0};
    std::vector<double> grad(4);
    ref_tv_pass_channels(u.data(), 2, 2, 1, 1e-2, grad.data());
    EXPECT_TRUE(same_bits(grad[1], 3e-4 / 1e-2));
    EXPECT_TRUE(same_bits(grad[2], 4e-4 / 1e-2));
}

struct Size { std::int32_t M, N; };
const Size sizes[] = {{1, 1}, {1, 7}, {7, 1}, {2, 2}, {5, 3}, {9, 9}, {17, 13}};

// With a channel count of 1 the sum under the root holds just the grey differences, so value and
// gradient must agree in every bit, not merely closely.
TEST(ChannelsReference, OneChannelIsTheGreyPass)
{
    for (const Size s : sizes) {
        const std::vector<double> u = noisy_scene(s.M, s.N, 0.2, 11);
        std::vector<double> grey(u.size()), coupled(u.size());
        // Working space that the grey pass takes as an argument and the multichannel pass does
        // not.
        double scratch[2];
        const double tv_grey = ref_tv_pass(u.data(), s.M, s.N, 0.05, grey.data(), scratch);
        const double tv = ref_tv_pass_channels(u.data(), s.M, s.N, 1, 0.05, coupled.data());
        EXPECT_TRUE(same_bits(tv, tv_grey)) << s.M << "x" << s.N;
        EXPECT_TRUE(same_bits(coupled, grey)) << s.M << "x" << s.N;
    }
}

// Pixel lists of an M x N image: every third pixel in the region, the rest
// observed.
void split_pixels(std::int32_t n, std::vector<std::int32_t>& region,
                  std::vector<std::int32_t>& data)
{
    // Appends without clearing, so the caller passes empty lists. For n = 7 the region gets 1 and
    // 4 and the data 0, 2, 3, 5 and 6; for n = 1 the region stays empty.
    for (std::int32_t p = 0; p < n; ++p)
        (p % 3 == 1 ? region : data).push_back(p);
}

TEST(ChannelsReference, OneChannelIsTheGreySolvers)
{
    for (const Size s : sizes) {
        const std::int32_t n = s.M * s.N;
        const std::vector<double> f = noisy_scene(s.M, s.N, 0.2, 5);
        const std::string label = std::to_string(s.M) + "x" + std::to_string(s.N);
        for (const weight_schedule schedule : {schedule_linear, schedule_quadratic}) {
            solve_outcome grey{solve_ok, std::vector<double>(f.size()), 0, 0};
            // Copied before the grey solve runs, so that the multichannel solve starts from the
            // same zeros and not from the grey result.
            solve_outcome one = grey;
            // The 80.0 is 8 / eps for eps = 0.1, the same relation the digest cases use for
            // denoising.
            grey.status = ref_solve_denoise(grey.u.data(), f.data(), 0.01, 1e-9, 80.0, 0.1,
                                            s.M, s.N, 40, grey.iterations, grey.gap, schedule);
            one.status = ref_solve_denoise_channels(one.u.data(), f.data(), 0.01, 1e-9, 80.0,
                                                    0.1, s.M, s.N, 1, 40, one.iterations,
                                                    one.gap, schedule);
            expect_same_outcome(grey, one, "denoise " + label);
        }
        std::vector<std::int32_t> region, data;
        split_pixels(n, region, data);
        // Zero for the 1 x 1 image, which makes that size the empty-region case of both inpainting
        // modes.
        const std::int32_t nr = static_cast<std::int32_t>(region.size());
        const std::int32_t nd = static_cast<std::int32_t>(data.size());
        // A named variable because the multichannel solvers take a pointer to one centre per
        // channel; with one channel, its address serves as that array.
        const double centre = 0.4;
        {
            solve_outcome grey{solve_ok, std::vector<double>(f.size()), 0, 0};
            solve_outcome one = grey;
            grey.status = ref_solve_inpaint_fixed(grey.u.data(), f.data(), region.data(),
                                                  data.data(), 0.5, centre, 1e-9, 80.0, 0.1,
                                                  s.M, s.N, nr, nd, 40, grey.iterations,
                                                  grey.gap);
            one.status = ref_solve_inpaint_fixed_channels(
                one.u.data(), f.data(), region.data(), data.data(), 0.5, &centre, 1e-9, 80.0,
                0.1, s.M, s.N, 1, nr, nd, 40, one.iterations, one.gap);
            expect_same_outcome(grey, one, "fixed " + label);
        }
        {
            solve_outcome grey{solve_ok, std::vector<double>(f.size()), 0, 0};
            solve_outcome one = grey;
            // The data radius 0.1 comes before the region radius 0.5. Both are doubles, so the
            // compiler would not notice a swap.
            grey.status = ref_solve_inpaint_balls(grey.u.data(), f.data(), region.data(),
                                                  data.data(), 0.1, 0.5, centre, 1e-9, 80.0,
                                                  0.1, s.M, s.N, nr, nd, 40, grey.iterations,
                                                  grey.gap);
            one.status = ref_solve_inpaint_balls_channels(
                one.u.data(), f.data(), region.data(), data.data(), 0.1, 0.5, &centre, 1e-9,
                80.0, 0.1, s.M, s.N, 1, nr, nd, 40, one.iterations, one.gap);
            expect_same_outcome(grey, one, "balls " + label);
        }
    }
}

} // namespace
