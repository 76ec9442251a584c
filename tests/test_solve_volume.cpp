// What the volume solvers promise beyond matching their reference forms:
// spacing weighs the axes as it says, the constant image is taken at once
// when the ball holds it, no iteration leaves f as it is.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/bits.h"
#include "tests/support/images.h"
#include "tv/solve_denoise3.h"
#include "tv/solve_inpaint_balls3.h"
#include "tv/solve_inpaint_fixed3.h"
#include "tv/tv_pass3.h"
#include "tv/volume.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();

// u is sized by the caller before the solve, because the solvers write through a raw pointer.
// Tests that care prefill it with -1 to show up voxels that were not written.
struct Result {
    std::vector<double> u;
    double iterations, gap;
};

// The TV of one P = 1 volume (a slice), as the solvers measure it.
double slice_tv(const double* u, std::int32_t M, std::int32_t N, const double spacing[3])
{
    std::vector<double> grad(static_cast<std::size_t>(M) * N);
    return tv_pass3(u, M, N, 1, weights_of_spacing(spacing), 1e-2, grad.data());
}

// Euclidean distance of two arrays of count values. It is the norm in which the denoising radius
// is measured, so the result can be passed straight on as alpha.
double distance(const double* a, const double* b, std::size_t count)
{
    double s = 0.0;
    for (std::size_t p = 0; p < count; ++p)
        s += (a[p] - b[p]) * (a[p] - b[p]);
    return std::sqrt(s);
}

// Slices 1e6 apart barely interact: the volume's result is, slice by slice,
// the result of the solver on that slice alone. The balls are shared by all
// slices, so each slice alone gets the radius that the volume's result
// takes in it; its part of the volume's result is then feasible for the
// slice's problem, and optimal up to the volume's gap. So its TV lies
// within the two gaps of the slice's own result (the coupling of the
// slices adds at most 1e-6 times their differences).
TEST(SolveVolume, SlicesFarApartAreSolvedAlone)
{
    const std::int32_t M = 19, N = 14, P = 3;
    const std::size_t slice = static_cast<std::size_t>(M) * N;
    // The weight of an axis goes with the inverse square of its spacing: 1, 1/2.25 and 1e-12 here.
    // The same three terms make up the sum in L, which comes to about 57778 and has to change
    // along with spacing or eps.
    const double spacing[3] = {1.0, 1.5, 1e6};
    const double eps = 1e-4;
    const double L = 4.0 * (1.0 + 1.0 / 2.25 + 1e-12) / eps;
    const double tol = 0.05;
    const std::vector<double> f = noisy_volume(M, N, P, 0.15, 7);

    // Denoising.
    Result vol{std::vector<double>(f.size()), 0.0, 0.0};
    // The radius grows with the square root of the voxel count, so 0.08 is a root mean square
    // change per voxel. For 19 * 14 * 3 = 798 voxels alpha is about 2.26.
    const double alpha = 0.08 * std::sqrt(static_cast<double>(f.size()));
    ASSERT_EQ(solve_denoise3(vol.u.data(), f.data(), alpha, tol, L, eps, M, N, P, spacing,
                             100000, vol.iterations, vol.gap, schedule_linear),
              solve_ok);
    // The bound used below holds only for gaps that were really reached, so a solve that ran into
    // its cap must fail here.
    ASSERT_LT(vol.gap, tol);
    for (std::int32_t l = 0; l < P; ++l) {
        const double* f_l = f.data() + l * slice;
        const double* v_l = vol.u.data() + l * slice;
        Result alone{std::vector<double>(slice), 0.0, 0.0};
        // The radius is the distance this slice moved within the volume's result, not a third of
        // alpha: the solver may spend the shared radius unevenly over the slices.
        ASSERT_EQ(solve_denoise3(alone.u.data(), f_l, distance(v_l, f_l, slice), tol, L, eps, M,
                                 N, 1, spacing, 100000, alone.iterations, alone.gap,
                                 schedule_linear),
                  solve_ok);
        ASSERT_LT(alone.gap, tol);
        // TV values are compared instead of voxels because a gap bounds how far the objective is
        // from its optimum, not how far two images are apart. With both gaps below 0.05, the
        // tolerance stays under 0.1001.
        EXPECT_NEAR(slice_tv(v_l, M, N, spacing), slice_tv(alone.u.data(), M, N, spacing),
                    vol.gap + alone.gap + 1e-4)
            << "slice " << l;
    }

    // Inpainting with fixed data: every second row of each slice is missing.
    std::vector<std::int32_t> region, data;
    // p % M is the row, so the odd rows 1, 3, ..., 17 are missing: 9 rows of 14 pixels, 126 per
    // slice and 378 in the volume.
    for (std::int32_t p = 0; p < static_cast<std::int32_t>(f.size()); ++p)
        (p % M % 2 == 1 ? region : data).push_back(p);
    const double centre = 0.4;
    const double radius = 0.3 * std::sqrt(static_cast<double>(region.size()));
    ASSERT_EQ(solve_inpaint_fixed3(vol.u.data(), f.data(), region.data(), data.data(), radius,
                                   centre, tol, L, eps, M, N, P, spacing,
                                   static_cast<std::int32_t>(region.size()),
                                   static_cast<std::int32_t>(data.size()), 100000,
                                   vol.iterations, vol.gap),
              solve_ok);
    ASSERT_LT(vol.gap, tol);
    for (std::int32_t l = 0; l < P; ++l) {
        std::vector<std::int32_t> region_l, data_l;
        double sq = 0.0;
        // p counts within the slice here, because the solver gets f shifted to the start of the
        // slice. A slice is a whole number of columns, so the row test picks the same pixels as it
        // did in the volume.
        for (std::int32_t p = 0; p < static_cast<std::int32_t>(slice); ++p) {
            const bool in_region = p % M % 2 == 1;
            (in_region ? region_l : data_l).push_back(p);
            if (in_region) {
                // The sum of squares over the missing pixels gives the part of the region radius
                // that the volume's result uses in this slice, the counterpart of distance in the
                // denoising half.
                const double d = vol.u[l * slice + p] - centre;
                sq += d * d;
            }
        }
        Result alone{std::vector<double>(slice), 0.0, 0.0};
        ASSERT_EQ(solve_inpaint_fixed3(alone.u.data(), f.data() + l * slice, region_l.data(),
                                       data_l.data(), std::sqrt(sq), centre, tol, L, eps, M, N,
                                       1, spacing, static_cast<std::int32_t>(region_l.size()),
                                       static_cast<std::int32_t>(data_l.size()), 100000,
                                       alone.iterations, alone.gap),
                  solve_ok);
        ASSERT_LT(alone.gap, tol);
        EXPECT_NEAR(slice_tv(vol.u.data() + l * slice, M, N, spacing),
                    slice_tv(alone.u.data(), M, N, spacing), vol.gap + alone.gap + 1e-4)
            << "slice " << l;
    }
}

// When the ball around f holds the constant image of the mean, that image has zero TV and cannot
// be improved, so the solver returns it with no iterations and a gap of 0. Smaller balls have to
// iterate.
TEST(SolveVolume, ConstantImageInTheBallIsTakenAtOnce)
{
    const std::int32_t M = 6, N = 5, P = 4;
    const std::vector<double> f = noisy_volume(M, N, P, 0.2, 3);
    // The sum and the squares are added up in storage order, since the mean is compared by bits
    // and another order could round differently.
    double sum = 0.0;
    for (double v : f)
        sum = sum + v;
    const double c = sum / static_cast<double>(f.size());
    double sq = 0.0;
    for (double v : f)
        sq = sq + (v - c) * (v - c);
    const double r = std::sqrt(sq);
    const double spacing[3] = {1.0, 1.0, 2.0};
    // Both schedules run through the same factors, as the shortcut must not depend on the weights.
    // Factor 1.0 puts the constant image exactly on the boundary, which counts as inside, and 0.99
    // and 1.01 bracket it closely.
    for (weight_schedule schedule : {schedule_linear, schedule_quadratic})
        for (double factor : {0.5, 0.99, 1.0, 1.01, 2.0, 1000.0}) {
            Result got{std::vector<double>(f.size(), -1.0), -1.0, -1.0};
            ASSERT_EQ(solve_denoise3(got.u.data(), f.data(), factor == 1.0 ? r : factor * r,
                                     1e-9, 1200.0, 1e-2, M, N, P, spacing, 50, got.iterations,
                                     got.gap, schedule),
                      solve_ok);
            if (factor >= 1.0) {
                EXPECT_TRUE(same_bits(got.u, std::vector<double>(f.size(), c))) << factor;
                EXPECT_TRUE(same_bits(got.iterations, 0.0)) << factor;
                EXPECT_TRUE(same_bits(got.gap, 0.0)) << factor;
            } else {
                EXPECT_GT(got.iterations, 0.0) << factor;
            }
        }
}

TEST(SolveVolume, NoIterationLeavesF)
{
    // Also when the ball holds the mean (alpha 100): no cap, no early return.
    const std::int32_t M = 5, N = 4, P = 3;
    const std::vector<double> f = noisy_volume(M, N, P, 0.2, 11);
    const double spacing[3] = {1.0, 1.0, 1.0};
    std::vector<std::int32_t> region, data;
    for (std::int32_t p = 0; p < M * N * P; ++p)
        (p % 3 == 0 ? region : data).push_back(p);
    const std::int32_t n_region = static_cast<std::int32_t>(region.size());
    const std::int32_t n_data = static_cast<std::int32_t>(data.size());
    // Zero and a negative cap are treated alike: f comes back unchanged with status solve_ok, not
    // an error.
    for (std::int32_t max_iter : {0, -4}) {
        Result r{std::vector<double>(f.size(), -1.0), -1.0, -1.0};
        for (double alpha : {0.1, 100.0}) {
            ASSERT_EQ(solve_denoise3(r.u.data(), f.data(), alpha, 1e-9, 12.0, 1e-2, M, N, P,
                                     spacing, max_iter, r.iterations, r.gap, schedule_quadratic),
                      solve_ok);
            EXPECT_TRUE(same_bits(r.u, f));
            EXPECT_TRUE(same_bits(r.iterations, 0.0) && same_bits(r.gap, 0.0));
        }
        // The denoising solves left f in r.u, so without this refill an inpainting solver that
        // wrote nothing would still pass.
        r.u.assign(f.size(), -1.0);
        ASSERT_EQ(solve_inpaint_fixed3(r.u.data(), f.data(), region.data(), data.data(), 0.5,
                                       0.4, 1e-9, 1200.0, 1e-2, M, N, P, spacing, n_region,
                                       n_data, max_iter, r.iterations, r.gap),
                  solve_ok);
        EXPECT_TRUE(same_bits(r.u, f));
        r.u.assign(f.size(), -1.0);
        ASSERT_EQ(solve_inpaint_balls3(r.u.data(), f.data(), region.data(), data.data(), 0.2,
                                       0.5, 0.4, 1e-9, 1200.0, 1e-2, M, N, P, spacing, n_region,
                                       n_data, max_iter, r.iterations, r.gap),
                  solve_ok);
        EXPECT_TRUE(same_bits(r.u, f));
    }
}

// Of the 210 voxels, 53 are region, 105 are data and 52 are in neither list, and the last two
// groups both have to keep f. The uneven spacing makes the three axes weigh differently.
TEST(SolveVolume, FixedDataKeepsEveryVoxelOutsideTheRegion)
{
    const std::int32_t M = 7, N = 6, P = 5;
    std::vector<double> f = noisy_volume(M, N, P, 0.2, 13);
    // Voxel 3 is a data voxel, so the infinity has to come back as it is. An update of the form f
    // + (u - f) would turn it into NaN, which a test with finite values alone could miss.
    f[3] = inf;
    const double spacing[3] = {0.5, 1.0, 3.0};
    std::vector<std::int32_t> region, data;
    std::vector<bool> in_region(f.size(), false);
    for (std::int32_t p = 0; p < M * N * P; ++p) {
        if (p % 4 == 1) {
            region.push_back(p);
            in_region[static_cast<std::size_t>(p)] = true;
        } else if (p % 4 != 2) {
            data.push_back(p);
        }
    }
    Result r{std::vector<double>(f.size(), -1.0), -1.0, -1.0};
    ASSERT_EQ(solve_inpaint_fixed3(r.u.data(), f.data(), region.data(), data.data(), 2.0, 0.4,
                                   -inf, 2000.0, 1e-2, M, N, P, spacing,
                                   static_cast<std::int32_t>(region.size()),
                                   static_cast<std::int32_t>(data.size()), 30, r.iterations,
                                   r.gap),
              solve_ok);
    // With tol at minus infinity no gap can end the solve, so the voxels are checked after 30 full
    // iterations and not after an early return.
    EXPECT_EQ(r.iterations, 30.0);
    for (std::size_t p = 0; p < f.size(); ++p) {
        if (!in_region[p]) {
            EXPECT_TRUE(same_bits(r.u[p], f[p])) << p;
        }
    }
}

} // namespace
