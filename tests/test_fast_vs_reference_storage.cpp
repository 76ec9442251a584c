// The fast denoising solver obtains no more work storage than the plain
// one (5 M N + 2 doubles). This executable links the recording work storage
// of tests/support/counting_storage.h.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/counting_storage.h"
#include "tests/support/images.h"
#include "tv/solve_denoise.h"

namespace {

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
        reset_work_peak();
        ASSERT_EQ(solve_denoise(u.data(), f.data(), 0.5, neg_inf, 8.0, 1e-2, s.M, s.N, 2,
                                iterations, gap, schedule_quadratic),
                  solve_ok);
        const std::size_t n = static_cast<std::size_t>(s.M) * static_cast<std::size_t>(s.N);
        EXPECT_LE(work_peak_bytes(), (5 * n + 2) * sizeof(double)) << s.M << "x" << s.N;
        EXPECT_GT(work_peak_bytes(), 0u);
        EXPECT_EQ(work_live_bytes(), 0u);
    }
}

} // namespace
