// The fast denoising solver obtains no more work storage than the plain
// one (5 M N + 2 doubles). This executable links its own work storage,
// which records the largest amount live at once.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "core/work_storage.h"
#include "tests/support/images.h"
#include "tv/solve_denoise.h"

namespace {

struct block {
    double* p;
    std::size_t count;
};
block live[16];
std::size_t live_count = 0;
std::size_t peak_count = 0;

} // namespace

double* work_alloc(std::size_t count)
{
    double* p = static_cast<double*>(std::malloc((count == 0 ? 1 : count) * sizeof(double)));
    for (block& b : live)
        if (p && !b.p) {
            b = block{p, count};
            live_count += count;
            peak_count = live_count > peak_count ? live_count : peak_count;
            return p;
        }
    std::free(p);
    return nullptr;
}

void work_release(double* p)
{
    for (block& b : live)
        if (p && b.p == p) {
            live_count -= b.count;
            b = block{nullptr, 0};
        }
    std::free(p);
}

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
        peak_count = 0;
        ASSERT_EQ(solve_denoise(u.data(), f.data(), 0.5, neg_inf, 8.0, 1e-2, s.M, s.N, 2,
                                iterations, gap, schedule_quadratic),
                  solve_ok);
        const std::size_t n = static_cast<std::size_t>(s.M) * static_cast<std::size_t>(s.N);
        EXPECT_LE(peak_count, 5 * n + 2) << s.M << "x" << s.N;
        EXPECT_GT(peak_count, 0u);
        EXPECT_EQ(live_count, 0u);
    }
}

} // namespace
