// A real SIGINT during a solve: delivered by kill() to this process while a
// long solve runs on the test thread.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/images.h"
#include "tests/support/sigint.h"
#include "tv/choose_alpha.h"
#include "tv/interrupt.h"
#include "tv/solve_denoise.h"
#include "tv/solve_frame.h"

#if PIXTV_POSIX_SIGNALS
#include <sys/wait.h>
#endif

namespace {

std::atomic<int> test_handler_calls{0};
extern "C" void test_handler(int) { test_handler_calls.fetch_add(1); }

#if PIXTV_POSIX_SIGNALS
// Sends SIGINT once the solve has installed its handler.
std::thread interrupt_when_solving()
{
    return std::thread([] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (sigint_handler_now() != on_interrupt &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(getpid(), SIGINT);
    });
}
#endif

TEST(Interrupt, SigintEndsALongSolveAndTheNextRunsNormally)
{
#if !PIXTV_POSIX_SIGNALS
    GTEST_SKIP() << PIXTV_NO_POSIX_SIGNALS;
#else
    const std::int32_t M = 64, N = 64;
    const std::vector<double> f = noisy_scene(M, N, 0.1, 23);
    const double neg_inf = -std::numeric_limits<double>::infinity();
    const std::int32_t cap = 2000000000;

    struct sigaction mine{};
    mine.sa_handler = test_handler;
    sigemptyset(&mine.sa_mask);
    mine.sa_flags = SA_RESTART;
    struct sigaction saved{};
    ASSERT_EQ(sigaction(SIGINT, &mine, &saved), 0);

    std::vector<double> u(f.size());
    double iterations = -1, gap = -1;
    std::thread sender = interrupt_when_solving();
    const solve_status status = solve_denoise(u.data(), f.data(), 0.5, neg_inf, 8.0, 1e-3, M, N,
                                              cap, iterations, gap, schedule_quadratic);
    sender.join();
    EXPECT_EQ(status, solve_interrupted);
    EXPECT_GT(iterations, 0.0);
    EXPECT_LT(iterations, static_cast<double>(cap));
    EXPECT_TRUE(std::isfinite(gap));
    EXPECT_EQ(test_handler_calls.load(), 0) << "SIGINT reached the old handler during the solve";

    // The disposition from before the solve is back, flags included.
    struct sigaction after{};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, test_handler);
    EXPECT_TRUE(after.sa_flags & SA_RESTART);

    // The flag is left at 0, but the next solve starts afresh.
    EXPECT_EQ(continue_flag.load(), 0);
    std::vector<double> u2(f.size());
    double iterations2 = -1, gap2 = -1;
    EXPECT_EQ(solve_denoise(u2.data(), f.data(), 0.5, neg_inf, 8.0, 1e-3, M, N, 25, iterations2,
                            gap2, schedule_quadratic),
              solve_ok);
    EXPECT_EQ(iterations2, 25.0);

    sigaction(SIGINT, &saved, nullptr);
#endif
}

// A real SIGINT during the choice of alpha ends the search, whose solves
// report it, and the choice is still made (of the points so far).
TEST(Interrupt, SigintEndsTheChoiceOfAlpha)
{
#if !PIXTV_POSIX_SIGNALS
    GTEST_SKIP() << PIXTV_NO_POSIX_SIGNALS;
#else
    struct sigaction mine{};
    mine.sa_handler = test_handler;
    sigemptyset(&mine.sa_mask);
    struct sigaction saved{};
    ASSERT_EQ(sigaction(SIGINT, &mine, &saved), 0);

    const std::int32_t M = 48, N = 48;
    const std::vector<double> f = noisy_scene(M, N, 0.1, 43);
    std::vector<double> u(f.size());
    alpha_choice choice;
    std::thread sender = interrupt_when_solving();
    const alpha_status status =
        choose_alpha(u.data(), f.data(), 0.1, -std::numeric_limits<double>::infinity(), 800.0,
                     0.01, M, N, 2000000000, schedule_quadratic, alpha_search{}, choice);
    sender.join();
    EXPECT_EQ(status, alpha_ok);
    EXPECT_TRUE(choice.interrupted);
    EXPECT_GE(choice.points, 1);
    EXPECT_LT(choice.iterations, 2000000000.0);
    EXPECT_EQ(sigint_handler_now(), test_handler);
    sigaction(SIGINT, &saved, nullptr);
#endif
}

// Overlapping solves share one handler: installed by the first to start, put
// back by the last to end; a later start does not undo an interrupt that the
// running solves have yet to see. Where sigaction exists the handler's
// flags come back too.
TEST(Interrupt, OverlappingSolvesShareOneHandler)
{
#if PIXTV_POSIX_SIGNALS
    struct sigaction mine{};
    mine.sa_handler = test_handler;
    sigemptyset(&mine.sa_mask);
    mine.sa_flags = SA_RESTART;
    struct sigaction saved{};
    ASSERT_EQ(sigaction(SIGINT, &mine, &saved), 0);
#else
    const sigint_handler saved = std::signal(SIGINT, test_handler);
    ASSERT_NE(saved, SIG_ERR);
#endif

    continue_flag.store(0);
    frame_start();
    EXPECT_EQ(continue_flag.load(), 1);
    EXPECT_EQ(sigint_handler_now(), on_interrupt);

    on_interrupt(SIGINT);
    frame_start();
    EXPECT_EQ(continue_flag.load(), 0) << "a second solve cleared a pending interrupt";
    EXPECT_TRUE(frame_finish()) << "the interrupt was not reported";
    EXPECT_EQ(sigint_handler_now(), on_interrupt) << "put back while a solve still runs";
    EXPECT_TRUE(frame_finish()) << "the interrupt was not reported";

    EXPECT_EQ(sigint_handler_now(), test_handler);
#if PIXTV_POSIX_SIGNALS
    struct sigaction after{};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_TRUE(after.sa_flags & SA_RESTART);

    sigaction(SIGINT, &saved, nullptr);
#else
    std::signal(SIGINT, saved);
#endif
}

// A real SIGINT ends every solve running on any thread.
TEST(Interrupt, SigintEndsSolvesOnSeveralThreads)
{
#if !PIXTV_POSIX_SIGNALS
    GTEST_SKIP() << PIXTV_NO_POSIX_SIGNALS;
#else
    struct sigaction original{};
    sigaction(SIGINT, nullptr, &original);
    // Signals sent after the last solve has ended must not end the process.
    std::signal(SIGINT, on_interrupt);

    const std::int32_t M = 48, N = 48;
    const std::vector<double> f = noisy_scene(M, N, 0.1, 5);
    const double neg_inf = -std::numeric_limits<double>::infinity();
    const std::int32_t cap = 2000000000;
    const int threads = 3;
    std::vector<double> iterations(threads, -1.0);
    std::atomic<int> finished{0};
    std::vector<std::thread> solvers;
    for (int t = 0; t < threads; ++t)
        solvers.emplace_back([&, t] {
            std::vector<double> u(f.size());
            double gap = 0;
            solve_denoise(u.data(), f.data(), 0.5, neg_inf, 8.0, 1e-3, M, N, cap,
                          iterations[t], gap, schedule_quadratic);
            finished.fetch_add(1);
        });
    std::thread sender([&] {
        while (finished.load() < threads) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            kill(getpid(), SIGINT);
        }
    });
    for (std::thread& solver : solvers)
        solver.join();
    sender.join();
    // A solve that starts while an interrupted one still runs stops at its
    // first test, so 0 iterations is an ended solve too.
    for (int t = 0; t < threads; ++t) {
        EXPECT_GE(iterations[t], 0.0) << "thread " << t;
        EXPECT_LT(iterations[t], static_cast<double>(cap)) << "thread " << t;
    }
    sigaction(SIGINT, &original, nullptr);
#endif
}

// A process that ignores SIGINT keeps ignoring it through a group of
// solves, and a SIGINT ends none of them: they run to their cap.
TEST(Interrupt, IgnoredSigintStaysIgnoredAndEndsNoSolve)
{
    const sigint_handler saved = std::signal(SIGINT, SIG_IGN);
    ASSERT_NE(saved, SIG_ERR);

    const std::int32_t M = 64, N = 64;
    const std::vector<double> f = noisy_scene(M, N, 0.1, 29);
    const double neg_inf = -std::numeric_limits<double>::infinity();
    const std::int32_t cap = 3000;
    std::atomic<bool> done{false};
    std::atomic<int> replaced{0};  // the handler was seen not ignored during a solve
#if PIXTV_POSIX_SIGNALS
    std::thread sender([&] {
        while (!done.load()) {
            if (sigint_handler_now() != SIG_IGN)
                replaced.fetch_add(1);
            kill(getpid(), SIGINT);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
#endif
    for (int solve = 0; solve < 3; ++solve) {
        std::vector<double> u(f.size());
        double iterations = -1, gap = -1;
        EXPECT_EQ(solve_denoise(u.data(), f.data(), 0.5, neg_inf, 8.0, 1e-3, M, N, cap,
                                iterations, gap, schedule_quadratic),
                  solve_ok);
        EXPECT_EQ(iterations, static_cast<double>(cap)) << "solve " << solve;
    }
    done.store(true);
#if PIXTV_POSIX_SIGNALS
    sender.join();
#endif
    EXPECT_EQ(replaced.load(), 0);
    EXPECT_EQ(sigint_handler_now(), SIG_IGN);
    std::signal(SIGINT, saved);
}

#if PIXTV_POSIX_SIGNALS
// Checks in a forked child, which reports the first that fails as its exit
// status (0 when all hold).
int child_checks()
{
    if (sigint_handler_now() != test_handler)
        return 1;  // the parent's solves' handler is still in place
    if (continue_flag.load() != 1)
        return 2;
    const std::int32_t M = 24, N = 24;
    const std::vector<double> f = noisy_scene(M, N, 0.1, 31);
    std::vector<double> u(f.size());
    double iterations = -1, gap = -1;
    const solve_status status = solve_denoise(u.data(), f.data(), 0.5, -1.0, 8.0, 1e-3, M, N,
                                              25, iterations, gap, schedule_quadratic);
    if (status != solve_ok || iterations != 25.0)
        return 3;
    if (sigint_handler_now() != test_handler)
        return 4;  // the child's solve did not put back the handler it found
    return 0;
}
#endif

// fork() while a group of solves runs, just after a SIGINT: the child has
// no solve running, the handler from before the group, a clear flag, and
// its own solves run as in any new process.
TEST(Interrupt, ForkedChildStartsAfresh)
{
#if !PIXTV_POSIX_SIGNALS
    GTEST_SKIP() << PIXTV_NO_POSIX_SIGNALS;
#else
    struct sigaction mine{};
    mine.sa_handler = test_handler;
    sigemptyset(&mine.sa_mask);
    struct sigaction saved{};
    ASSERT_EQ(sigaction(SIGINT, &mine, &saved), 0);

    frame_start();  // a solve of the parent's, running on
    ASSERT_EQ(sigint_handler_now(), on_interrupt);
    kill(getpid(), SIGINT);
    ASSERT_EQ(continue_flag.load(), 0);
    const pid_t child = fork();
    if (child == 0)
        _exit(child_checks());
    int child_status = -1;
    EXPECT_EQ(waitpid(child, &child_status, 0), child);
    EXPECT_TRUE(WIFEXITED(child_status));
    EXPECT_EQ(WEXITSTATUS(child_status), 0) << "the number of the child's check that failed";

    // The parent's group is as it was.
    EXPECT_EQ(sigint_handler_now(), on_interrupt);
    EXPECT_TRUE(frame_finish());
    EXPECT_EQ(sigint_handler_now(), test_handler);
    EXPECT_EQ(test_handler_calls.load(), 0);
    sigaction(SIGINT, &saved, nullptr);
#endif
}

} // namespace
