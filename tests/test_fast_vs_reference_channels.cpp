// The multichannel solvers against their references, bit for bit, once per
// kernel set: a seeded table of sizes, channel counts (one channel is the
// grey solvers), special values, both inpainting modes and lists of
// several orders.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/reference/ref_solve_channels.h"
#include "tests/reference/ref_tv_pass_channels.h"
#include "tests/support/images.h"
#include "tests/support/kernel_sets.h"
#include "tests/support/solve_compare.h"
#include "tv/channel_kernels.h"
#include "tv/solve_channels.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan_value = std::numeric_limits<double>::quiet_NaN();

struct Size { std::int32_t M, N; };
// Both sides of length one and unequal sides are covered, so a pass that mixes up M and N, or
// assumes a neighbour exists in either direction, meets a size that shows it.
const Size sizes[] = {{1, 1}, {1, 7}, {7, 1}, {2, 2}, {5, 3}, {9, 9}, {13, 17}, {33, 6}, {4, 21}};
const std::int32_t channel_counts[] = {1, 2, 3, 5};

// C channels of a noisy scene, each its own draw; kind 1 puts a NaN into
// one channel, kind 2 +-Inf into two.
std::vector<double> colour_image(std::int32_t M, std::int32_t N, std::int32_t C, int kind,
                                 std::uint64_t seed)
{
    // The planes lie one after another, so pixel p of channel c is at c * M * N + p. That is the
    // layout which the solvers and the copy loop in TvPass index.
    std::vector<double> f;
    for (std::int32_t c = 0; c < C; ++c) {
        // The seed moves by 17 per channel, so with seed 3 the channels are drawn from 3, 20, 37
        // and so on. Equal planes would hide a solver that reads the wrong channel.
        const std::vector<double> channel = noisy_scene(M, N, 0.2, seed + 17 * c);
        f.insert(f.end(), channel.begin(), channel.end());
    }
    // n counts the entries of all channels together and must not be 0, since the positions below
    // are taken modulo n. Every size and channel count in the tables is at least 1.
    const std::size_t n = f.size();
    if (kind == 1)
        f[(seed * 7) % n] = nan_value;
    if (kind == 2) {
        // The positions depend on the seed and n alone, so a failing case can be repeated from its
        // label and the test's seed. For 5x3x2 and seed 3, n is 30: +Inf goes to 15, the first
        // pixel of channel 1, and -Inf to 36 % 30 = 6, in channel 0. When both positions meet, as
        // for 7x1x1 where each is 1, the -Inf written last stays.
        f[(seed * 5) % n] = inf;
        f[(seed * 11 + 3) % n] = -inf;
    }
    return f;
}

std::string label_of(const char* what, Size s, std::int32_t C, int kind)
{
    return std::string(what) + " " + std::to_string(s.M) + "x" + std::to_string(s.N) + "x" +
           std::to_string(C) + " kind " + std::to_string(kind);
}

// The parameter is the name of one kernel set, so each test body below runs once per set and
// solves the reference anew each time.
class FastVsReferenceChannels : public each_kernel_set {
protected:
    // Looks the case's set up by name, so the tests can hand it straight to the _using solvers
    // whichever set the plain solvers would take.
    const channel_kernels& kernels() const
    {
        return set_named(channel_kernel_table(), GetParam()).kernels;
    }
};

TEST_P(FastVsReferenceChannels, TvPass)
{
    for (const Size s : sizes)
        for (const std::int32_t C : channel_counts)
            for (int kind = 0; kind < 3; ++kind) {
                const std::vector<double> u = colour_image(s.M, s.N, C, kind, 3);
                // The two fills differ in sign on purpose: an entry that neither pass writes
                // compares as 5.0 against -5.0 and fails, where equal fills would let it pass.
                std::vector<double> ref(u.size(), 5.0), fast(u.size(), -5.0);
                // The kernel takes one entry per channel here. The reference has no such argument,
                // so these values are not compared.
                std::vector<double> r_last(static_cast<std::size_t>(C));
                const double ref_tv = ref_tv_pass_channels(u.data(), s.M, s.N, C, 0.05, ref.data());
                // grad's planes as the solvers keep them: apart by more
                // than the image's planes.
                const std::ptrdiff_t plane = static_cast<std::ptrdiff_t>(s.M) * s.N;
                const channel_shape shape{s.M, s.N, C, plane, channel_grad_plane(plane, C)};
                // Sized by the wider spacing, not by M * N, because channel c starts at c *
                // grad_plane. The -5.0 fill reaches fast through the copy below, so an entry the
                // kernel skipped still shows.
                std::vector<double> spread(static_cast<std::size_t>(shape.grad_plane * C), -5.0);
                const double tv = kernels().tv_pass(u.data(), shape, 0.05, spread.data(),
                                                    r_last.data());
                // Packs the spread planes into the reference's layout so that the two vectors can
                // be compared whole. For 5x3 the plane is 15, so channel 1 is read from grad_plane
                // onwards and lands at 15 to 29. What lies between the planes is dropped.
                for (std::int32_t c = 0; c < C; ++c)
                    for (std::ptrdiff_t p = 0; p < plane; ++p)
                        fast[c * plane + p] = spread[c * shape.grad_plane + p];
                const std::string label = label_of("tv_pass", s, C, kind);
                EXPECT_TRUE(same_result(ref_tv, tv)) << label;
                EXPECT_TRUE(same_result(ref, fast)) << label;
            }
}

TEST_P(FastVsReferenceChannels, Denoise)
{
    // The plain solver chooses its own set. Comparing it in the case of the set it takes is
    // enough, as in the other cases it would only repeat the same run.
    const bool taken = taken_now(channel_kernel_table(), GetParam());
    for (const Size s : sizes)
        for (const std::int32_t C : channel_counts)
            for (int kind = 0; kind < 3; ++kind)
                for (const weight_schedule schedule : {schedule_linear, schedule_quadratic})
                    // A ball that the iterations work against, and one that
                    // holds the channels' means.
                    for (const double alpha : {0.05, 1e3}) {
                        const std::vector<double> f = colour_image(s.M, s.N, C, kind, 9);
                        const std::string label = label_of("denoise", s, C, kind) +
                                                  " alpha " + std::to_string(alpha);
                        solve_outcome ref{solve_ok, std::vector<double>(f.size()), 0, 0};
                        // The copies are taken before the reference runs, so they start from
                        // zeros. Copied afterwards, they would already hold the expected answer
                        // and a solver that wrote nothing would pass.
                        solve_outcome fast = ref, chosen = ref;
                        ref.status = ref_solve_denoise_channels(
                            ref.u.data(), f.data(), alpha, 1e-6, 80.0, 0.1, s.M, s.N, C, 30,
                            ref.iterations, ref.gap, schedule);
                        // With one channel only the plain entry point is compared, so the set is
                        // passed explicitly from two channels up.
                        if (C > 1) {
                            fast.status = solve_denoise_channels_using(
                                kernels(), fast.u.data(), f.data(), alpha, 1e-6, 80.0, 0.1,
                                s.M, s.N, C, 30, fast.iterations, fast.gap, schedule);
                            expect_same_outcome(ref, fast, label + " [" + GetParam() + "]");
                        }
                        // One channel is checked in every set's case, whichever set is taken,
                        // since no _using call covers it here.
                        if (C == 1 || taken) {
                            chosen.status = solve_denoise_channels(
                                chosen.u.data(), f.data(), alpha, 1e-6, 80.0, 0.1, s.M, s.N, C,
                                30, chosen.iterations, chosen.gap, schedule);
                            expect_same_outcome(ref, chosen, label + " [solver]");
                        }
                    }
}

// The lists of an M x N image: a band of rows as the region, listed from
// the last pixel back, and the data: every pixel with `overlap`, else the
// pixels outside the band (so that every pixel is listed, as the balls
// solver needs).
void make_lists(Size s, bool overlap, std::vector<std::int32_t>& region,
                std::vector<std::int32_t>& data)
{
    // Pixels are numbered down the columns: p % M is the row and p / M the column. The region is
    // the rows 1, 4, 7 and so on. For 5x3 it lists 14, 11, 9, 6, 4, 1, and without overlap the
    // data are the other nine pixels in rising order. With M = 1 there is no row 1, so the region
    // is empty and the data hold every pixel. Both vectors are appended to, so they must come in
    // empty.
    const std::int32_t n = s.M * s.N;
    for (std::int32_t p = n - 1; p >= 0; --p)
        if ((p % s.M) % 3 == 1)
            region.push_back(p);
    for (std::int32_t p = 0; p < n; ++p)
        if (overlap || (p % s.M) % 3 != 1)
            data.push_back(p);
}

TEST_P(FastVsReferenceChannels, Inpaint)
{
    for (const Size s : sizes)
        for (const std::int32_t C : channel_counts)
            for (int kind = 0; kind < 3; ++kind)
                for (const bool balls : {false, true}) {
                    const std::vector<double> f = colour_image(s.M, s.N, C, kind, 21);
                    std::vector<std::int32_t> region, data;
                    // Only the two-ball runs on ordinary images get overlapping lists. In the
                    // others each pixel is in exactly one list, which still meets the balls
                    // solver's need that all be listed.
                    make_lists(s, balls && kind == 0, region, data);
                    const std::int32_t nr = static_cast<std::int32_t>(region.size());
                    const std::int32_t nd = static_cast<std::int32_t>(data.size());
                    std::vector<double> centre;
                    // One centre per channel, 0.3, 0.4, 0.5 and on, all different so that a centre
                    // taken from the wrong channel changes the result.
                    for (std::int32_t c = 0; c < C; ++c)
                        centre.push_back(0.3 + 0.1 * c);
                    solve_outcome ref{solve_ok, std::vector<double>(f.size()), 0, 0};
                    solve_outcome fast = ref, chosen = ref;
                    const bool taken = taken_now(channel_kernel_table(), GetParam());
                    if (balls) {
                        // The argument list must stay the same in all three calls of a branch, or
                        // the comparison would be between different problems. The 80.0 is 8 / 0.1,
                        // the relation between L and eps that the grey inpainting test also uses
                        // for its realistic cases.
                        ref.status = ref_solve_inpaint_balls_channels(
                            ref.u.data(), f.data(), region.data(), data.data(), 0.2, 0.5,
                            centre.data(), 1e-6, 80.0, 0.1, s.M, s.N, C, nr, nd, 30,
                            ref.iterations, ref.gap);
                        if (C > 1)
                            fast.status = solve_inpaint_balls_channels_using(
                                kernels(), fast.u.data(), f.data(), region.data(), data.data(),
                                0.2, 0.5, centre.data(), 1e-6, 80.0, 0.1, s.M, s.N, C, nr, nd,
                                30, fast.iterations, fast.gap);
                        if (C == 1 || taken)
                            chosen.status = solve_inpaint_balls_channels(
                                chosen.u.data(), f.data(), region.data(), data.data(), 0.2,
                                0.5, centre.data(), 1e-6, 80.0, 0.1, s.M, s.N, C, nr, nd, 30,
                                chosen.iterations, chosen.gap);
                    } else {
                        ref.status = ref_solve_inpaint_fixed_channels(
                            ref.u.data(), f.data(), region.data(), data.data(), 0.5,
                            centre.data(), 1e-6, 80.0, 0.1, s.M, s.N, C, nr, nd, 30,
                            ref.iterations, ref.gap);
                        if (C > 1)
                            fast.status = solve_inpaint_fixed_channels_using(
                                kernels(), fast.u.data(), f.data(), region.data(), data.data(),
                                0.5, centre.data(), 1e-6, 80.0, 0.1, s.M, s.N, C, nr, nd, 30,
                                fast.iterations, fast.gap);
                        if (C == 1 || taken)
                            chosen.status = solve_inpaint_fixed_channels(
                                chosen.u.data(), f.data(), region.data(), data.data(), 0.5,
                                centre.data(), 1e-6, 80.0, 0.1, s.M, s.N, C, nr, nd, 30,
                                chosen.iterations, chosen.gap);
                    }
                    const std::string label = label_of(balls ? "balls" : "fixed", s, C, kind);
                    // These conditions must match those around the solves above: an outcome whose
                    // solver was not called still holds its starting zeros and would fail against
                    // the reference.
                    if (C > 1)
                        expect_same_outcome(ref, fast, label + " [" + GetParam() + "]");
                    if (C == 1 || taken)
                        expect_same_outcome(ref, chosen, label + " [solver]");
                }
}

// Lists of other orders, which the fast solvers walk differently: both in
// pixel order (whose first channel is taken inside the TV pass), with every
// pixel listed twice in a row, an empty region, and the data backwards.
// The region is a band of rows; the data every other pixel (fixed data) or
// every pixel (two balls).
enum list_order { in_pixel_order, repeated, empty_region, data_backwards };

void ordered_lists(Size s, list_order order, bool balls, std::vector<std::int32_t>& region,
                   std::vector<std::int32_t>& data)
{
    // For 2x2 the region rows hold pixels 1 and 3. With repeated and fixed data the region is 1,
    // 1, 3, 3 and the data 0, 0, 2, 2. With empty_region and fixed data the data are 0, 2, so 1
    // and 3 are in neither list, while two balls still list all four.
    const std::int32_t n = s.M * s.N;
    const int copies = order == repeated ? 2 : 1;
    for (std::int32_t p = 0; p < n; ++p)
        for (int k = 0; k < copies; ++k) {
            const bool in_band = (p % s.M) % 3 == 1;
            if (in_band && order != empty_region)
                region.push_back(p);
            if (balls || !in_band)
                data.push_back(p);
        }
    // Only the data are turned round; the region stays in pixel order, so the two lists run in
    // opposite directions.
    if (order == data_backwards)
        std::reverse(data.begin(), data.end());
}

TEST_P(FastVsReferenceChannels, InpaintListOrders)
{
    // Every M here is at least 2, so row 1 exists and the region is empty only when the order asks
    // for it.
    const Size list_sizes[] = {{2, 2}, {5, 3}, {9, 9}, {13, 17}, {33, 6}};
    for (const Size s : list_sizes)
        for (const std::int32_t C : {2, 3})
            for (const list_order order : {in_pixel_order, repeated, empty_region, data_backwards})
                for (const bool balls : {false, true}) {
                    const std::vector<double> f = colour_image(s.M, s.N, C, 0, 33);
                    std::vector<std::int32_t> region, data;
                    ordered_lists(s, order, balls, region, data);
                    const std::int32_t nr = static_cast<std::int32_t>(region.size());
                    const std::int32_t nd = static_cast<std::int32_t>(data.size());
                    // Holds three centres, enough for the largest channel count in the loop; a
                    // larger count needs more entries here.
                    const std::vector<double> centre{0.4, 0.6, 0.5};
                    solve_outcome ref{solve_ok, std::vector<double>(f.size()), 0, 0};
                    solve_outcome fast = ref;
                    if (balls) {
                        ref.status = ref_solve_inpaint_balls_channels(
                            ref.u.data(), f.data(), region.data(), data.data(), 0.2, 0.5,
                            centre.data(), 1e-6, 80.0, 0.1, s.M, s.N, C, nr, nd, 30,
                            ref.iterations, ref.gap);
                        // Both channel counts are above one, so the case's set is always passed
                        // explicitly and the solver's own choice plays no part in this test.
                        fast.status = solve_inpaint_balls_channels_using(
                            kernels(), fast.u.data(), f.data(), region.data(), data.data(), 0.2,
                            0.5, centre.data(), 1e-6, 80.0, 0.1, s.M, s.N, C, nr, nd, 30,
                            fast.iterations, fast.gap);
                    } else {
                        ref.status = ref_solve_inpaint_fixed_channels(
                            ref.u.data(), f.data(), region.data(), data.data(), 0.5,
                            centre.data(), 1e-6, 80.0, 0.1, s.M, s.N, C, nr, nd, 30,
                            ref.iterations, ref.gap);
                        fast.status = solve_inpaint_fixed_channels_using(
                            kernels(), fast.u.data(), f.data(), region.data(), data.data(), 0.5,
                            centre.data(), 1e-6, 80.0, 0.1, s.M, s.N, C, nr, nd, 30,
                            fast.iterations, fast.gap);
                    }
                    // The order appears as its enum number: 0 in pixel order, 1 repeated, 2 empty
                    // region, 3 data backwards. Reordering the enum changes what the labels mean.
                    const std::string label = label_of(balls ? "balls" : "fixed", s, C, 0) +
                                              " order " + std::to_string(order);
                    expect_same_outcome(ref, fast, label + " [" + GetParam() + "]");
                }
}

// Creates every TEST_P of the fixture once for each name in kernel_set_names(), so a test added to
// the fixture is run for all sets without further registration.
INSTANTIATE_TEST_SUITE_P(EachSet, FastVsReferenceChannels, ::testing::ValuesIn(kernel_set_names()),
                         kernel_set_test_name);

} // namespace
