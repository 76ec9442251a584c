// When work storage cannot be had, every solver releases what it obtained,
// puts back the SIGINT disposition, writes no result and says so.
#include <csignal>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/bits.h"
#include "tests/support/failing_storage.h"
#include "tests/support/images.h"
#include "tests/support/sigint.h"
#include "tv/solve_denoise.h"
#include "tv/solve_inpaint_balls.h"
#include "tv/solve_inpaint_fixed.h"

namespace {

// Does nothing when called. Its address is what counts, since the checks below compare the
// installed SIGINT handler with it.
extern "C" void marker_handler(int) {}

using solve_call = std::function<solve_status(double* u, double& iterations, double& gap)>;

// Repeats the solve with storage failing from request 1, then from request 2, and so on until it
// succeeds. A solver that makes three requests fails for nth 1 to 3 and ends the loop at nth 4.
void expect_clean_failures(const char* name, const solve_call& solve, std::size_t n)
{
#if PIXTV_POSIX_SIGNALS
    struct sigaction mine{};
    mine.sa_handler = marker_handler;
    sigemptyset(&mine.sa_mask);
    struct sigaction saved{};
    // ASSERT leaves only this function, so the test still goes on to the next solver.
    ASSERT_EQ(sigaction(SIGINT, &mine, &saved), 0);
#else
    const sigint_handler saved = std::signal(SIGINT, marker_handler);
    ASSERT_NE(saved, SIG_ERR);
#endif

    int failures = 0;
    // The bound keeps a solver that never returns solve_ok from looping forever.
    for (int nth = 1; nth < 100; ++nth) {
        // The outputs get fresh marker values in each round, so even a partial write by a failed
        // solve shows up.
        std::vector<double> u(n, -7.5);
        double iterations = -3.0, gap = -4.0;
        fail_work_alloc_from(nth);
        const solve_status status = solve(u.data(), iterations, gap);
        fail_work_alloc_from(0);
        // These two checks stand before the break, so the successful solve must also release its
        // buffers and restore the handler.
        EXPECT_EQ(live_work_buffers(), 0) << name << ": failing request " << nth;
        EXPECT_EQ(sigint_handler_now(), marker_handler) << name << ": failing request " << nth;
        if (status == solve_ok)
            break;
        ++failures;
        EXPECT_EQ(status, solve_no_memory);
        EXPECT_TRUE(same_bits(u, std::vector<double>(n, -7.5))) << name;
        EXPECT_EQ(iterations, -3.0) << name;
        EXPECT_EQ(gap, -4.0) << name;
    }
    // Without this, a solver that never asked for work storage would succeed at nth 1 and pass
    // untested.
    EXPECT_GT(failures, 0) << name << " obtained no storage";
#if PIXTV_POSIX_SIGNALS
    sigaction(SIGINT, &saved, nullptr);
#else
    std::signal(SIGINT, saved);
#endif
}

TEST(StorageFailure, EverySolverFailsCleanly)
{
    const std::int32_t M = 6, N = 5;
    const std::size_t n = 30;
    const std::vector<double> f = noisy_scene(M, N, 0.1, 31);
    std::vector<std::int32_t> region, data;
    // Every fourth pixel goes to region: 0, 4, ..., 28 makes 8 entries, which leaves 22 for data.
    for (std::int32_t p = 0; p < M * N; ++p)
        (p % 4 == 0 ? region : data).push_back(p);
    const auto n_region = static_cast<std::int32_t>(region.size());
    const auto n_data = static_cast<std::int32_t>(data.size());

    expect_clean_failures("solve_denoise", [&](double* u, double& it, double& gap) {
        return solve_denoise(u, f.data(), 0.3, 1e-9, 8.0, 1e-2, M, N, 5, it, gap,
                             schedule_quadratic);
    }, n);
    expect_clean_failures("solve_inpaint_fixed", [&](double* u, double& it, double& gap) {
        return solve_inpaint_fixed(u, f.data(), region.data(), data.data(), 1.0, 0.5, 1e-9,
                                   8.0, 1e-2, M, N, n_region, n_data, 5, it, gap);
    }, n);
    expect_clean_failures("solve_inpaint_balls", [&](double* u, double& it, double& gap) {
        return solve_inpaint_balls(u, f.data(), region.data(), data.data(), 0.2, 1.0, 0.5,
                                   1e-9, 8.0, 1e-2, M, N, n_region, n_data, 5, it, gap);
    }, n);
}

} // namespace
