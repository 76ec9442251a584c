// The fast solvers obtain no more work storage than the plain ones: 5 n + 2
// doubles for denoising, n + 4 n_region + 2 n_data + 2 for inpainting with
// fixed data and 4 n + n_region + 2 n_data + 2 with two balls; 2 n + 2 M N
// for denoising a volume of M N P voxels. This
// executable links the recording work storage of
// tests/support/counting_storage.h.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/counting_storage.h"
#include "tests/support/images.h"
#include "tv/denoise_constant.h"
#include "tv/solve_denoise.h"
#include "tv/solve_denoise3.h"
#include "tv/solve_inpaint_balls.h"
#include "tv/solve_inpaint_fixed.h"

namespace {

// Bounds the peak work storage of the solvers by formulas in the image size and, for inpainting,
// in the lengths of the pixel lists. Each measurement follows one order: reset the recorded peak,
// run a solve capped at two iterations, compare the peak with the bound in bytes, then check that
// no work storage is still held. The shapes include single pixels, single rows and columns and
// very thin images, where storage that does not shrink with the image would break the bound first.
TEST(FastVsReferenceStorage, NeverMoreThanThePlainSolver)
{
    struct Shape { std::int32_t M, N; };
    const double neg_inf = -std::numeric_limits<double>::infinity();
    for (const Shape s : {Shape{1, 1}, Shape{2, 2}, Shape{1, 300}, Shape{300, 1}, Shape{127, 2},
                          Shape{128, 2}, Shape{96, 2}, Shape{512, 2}, Shape{512, 3},
                          Shape{1000, 7}, Shape{3, 1000}, Shape{256, 256}}) {
        const std::vector<double> f = noisy_scene(s.M, s.N, 0.1, 3);
        std::vector<double> u(f.size());
        double iterations = 0.0, gap = 0.0;
        // A ball that holds the mean image needs no storage: 1x1 alone here.
        const double alpha = 0.05;
        double mean;
        const bool constant = constant_in_ball(f.data(), s.M * s.N, alpha, mean);
        // A single pixel equals its own mean, so it lies in the ball whatever alpha is; the larger
        // scenes must not, or their solves would skip the storage being measured.
        EXPECT_EQ(constant, s.M * s.N == 1) << s.M << "x" << s.N;
        // Reset after constant_in_ball, so the peak belongs to the solve alone.
        reset_work_peak();
        ASSERT_EQ(solve_denoise(u.data(), f.data(), alpha, neg_inf, 8.0, 1e-2, s.M, s.N, 2,
                                iterations, gap, schedule_quadratic),
                  solve_ok);
        const std::size_t n = static_cast<std::size_t>(s.M) * static_cast<std::size_t>(s.N);
        // For 2x2 this allows 5 * 4 + 2 = 22 doubles, which leaves almost no room for padding or a
        // fixed-size buffer.
        EXPECT_LE(work_peak_bytes(), (5 * n + 2) * sizeof(double)) << s.M << "x" << s.N;
        // Guards the bound above against passing for nothing: a peak of 0 is accepted only for the
        // constant image.
        EXPECT_EQ(work_peak_bytes() > 0u, !constant) << s.M << "x" << s.N;
        EXPECT_EQ(work_live_bytes(), 0u);
    }
}

TEST(FastVsReferenceStorage, VolumeDenoisingKeepsToTwoVolumesAndTwoSlices)
{
    struct Shape { std::int32_t M, N, P; };
    const double neg_inf = -std::numeric_limits<double>::infinity();
    const double spacing[3] = {1.0, 1.0, 1.0};
    for (const Shape s : {Shape{1, 1, 2}, Shape{2, 2, 2}, Shape{128, 1, 3}, Shape{512, 1, 2},
                          Shape{1, 1, 300}, Shape{300, 1, 1}, Shape{128, 2, 2}, Shape{512, 3, 1},
                          Shape{130, 7, 5}, Shape{3, 1000, 2}, Shape{64, 64, 64}}) {
        const std::vector<double> f = noisy_volume(s.M, s.N, s.P, 0.1, 3);
        std::vector<double> u(f.size());
        double iterations = 0.0, gap = 0.0;
        reset_work_peak();
        // alpha below the distance to the mean: the solve iterates.
        ASSERT_EQ(solve_denoise3(u.data(), f.data(), 1e-3, neg_inf, 12.0, 1e-2, s.M, s.N, s.P,
                                 spacing, 2, iterations, gap, schedule_quadratic),
                  solve_ok);
        const std::size_t slice = static_cast<std::size_t>(s.M) * static_cast<std::size_t>(s.N);
        const std::size_t n = slice * static_cast<std::size_t>(s.P);
        // The slice term depends on the orientation: 1x1x300 may use 2 * 300 + 2 * 1 = 602
        // doubles, but 300x1x1, with as many voxels in one slice, 1200.
        EXPECT_LE(work_peak_bytes(), (2 * n + 2 * slice) * sizeof(double))
            << s.M << "x" << s.N << "x" << s.P;
        EXPECT_GT(work_peak_bytes(), 0u);
        EXPECT_EQ(work_live_bytes(), 0u);
    }
}

// Region and data lists that cover the image: a centred block, a
// checkerboard (no two listed pixels in a run), one pixel, every pixel.
struct Lists {
    std::vector<std::int32_t> region, data;
};

// Puts each pixel offset k + j * M into exactly one of the two lists, so their lengths add up to M
// * N. The scan runs with k innermost, which leaves both lists in ascending order.
Lists lists_of_pattern(std::int32_t M, std::int32_t N, int pattern)
{
    Lists l;
    for (std::int32_t j = 0; j < N; ++j)
        for (std::int32_t k = 0; k < M; ++k) {
            const std::int32_t p = k + j * M;
            bool in_region = false;
            switch (pattern) {
            case 0:
                // Multiplying by 4 avoids rounding a quarter of the size: M = 64 takes k from 16
                // to 47, and M = 3 takes k = 1 and 2. For M = 1 no k passes, so the region is
                // empty.
                in_region = 4 * k >= M && 4 * k < 3 * M && 4 * j >= N && 4 * j < 3 * N;
                break;
            case 1:
                in_region = (k + j) % 2 == 0;
                break;
            case 2:
                in_region = p == 0;
                break;
            default:
                in_region = true;
                break;
            }
            (in_region ? l.region : l.data).push_back(p);
        }
    return l;
}

TEST(FastVsReferenceStorage, InpaintingNeverMoreThanThePlainSolvers)
{
    struct Shape { std::int32_t M, N; };
    const double neg_inf = -std::numeric_limits<double>::infinity();
    for (const Shape s : {Shape{1, 1}, Shape{2, 2}, Shape{3, 5}, Shape{5, 4}, Shape{64, 48},
                          Shape{130, 9}, Shape{1, 40}}) {
        const std::vector<double> f = noisy_scene(s.M, s.N, 0.1, 5);
        const std::size_t n = f.size();
        // Either list can be empty: pattern 3 leaves no data pixels, and pattern 0 leaves no
        // region on 1x1 and 1x40. The solvers must return solve_ok for these too, with a count of
        // 0 and a data() pointer that may be null.
        for (int pattern = 0; pattern < 4; ++pattern) {
            const Lists l = lists_of_pattern(s.M, s.N, pattern);
            const std::size_t n_region = l.region.size(), n_data = l.data.size();
            const auto count = [](const std::vector<std::int32_t>& v) {
                return static_cast<std::int32_t>(v.size());
            };
            std::vector<double> u(n);
            double iterations = 0.0, gap = 0.0;
            reset_work_peak();
            ASSERT_EQ(solve_inpaint_fixed(u.data(), f.data(), l.region.data(), l.data.data(),
                                          0.5, 0.4, neg_inf, 8.0, 1e-2, s.M, s.N,
                                          count(l.region), count(l.data), 2, iterations, gap),
                      solve_ok);
            // With pattern 0 on 64x48 the region has 32 * 24 = 768 pixels and the data 2304, so
            // the bound is 3072 + 3072 + 4608 + 2 = 10754 doubles.
            EXPECT_LE(work_peak_bytes(), (n + 4 * n_region + 2 * n_data + 2) * sizeof(double))
                << "fixed " << s.M << "x" << s.N << " pattern " << pattern;
            EXPECT_EQ(work_live_bytes(), 0u);
            // Without this second reset the peak of the fixed solve would carry over into the
            // check of the balls solve.
            reset_work_peak();
            ASSERT_EQ(solve_inpaint_balls(u.data(), f.data(), l.region.data(), l.data.data(),
                                          0.3, 0.5, 0.4, neg_inf, 8.0, 1e-2, s.M, s.N,
                                          count(l.region), count(l.data), 2, iterations, gap),
                      solve_ok);
            // The same 64x48 block gives 12288 + 768 + 4608 + 2 = 17666 doubles here.
            EXPECT_LE(work_peak_bytes(), (4 * n + n_region + 2 * n_data + 2) * sizeof(double))
                << "balls " << s.M << "x" << s.N << " pattern " << pattern;
            EXPECT_EQ(work_live_bytes(), 0u);
        }
    }
}

} // namespace
