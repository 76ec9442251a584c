/*
 * Compares the outputs of a module call with a direct solve, and runs calls under a stream of
 * SIGINTs. The checks take the outputs in the order u, iteration count, gap, and test for errors,
 * room and null before reading them. A failed ASSERT leaves just the check it is in, so the
 * calling test goes on. call_under_sigint swaps the process-wide SIGINT disposition for the length
 * of one call, and its result suits expect_interrupted.
 */
#include "tests/modules/support/solve_outputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <limits>
#include <thread>

#include "tests/modules/support/module_calls.h"
#include "tests/support/bits.h"
#include "tests/support/sigint.h"

#if PIXTV_POSIX_SIGNALS
namespace {

std::atomic<int> stray_interrupts{0};

// Runs in signal context on whichever thread gets the signal, so it does no more than bump an
// atomic.
extern "C" void count_stray_interrupt(int)
{
    stray_interrupts.fetch_add(1);
}

}  // namespace
#endif

void expect_solve_outputs(const mex_call_result& r, std::int32_t M, std::int32_t N,
                          const solve_result& d)
{
    ASSERT_FALSE(r.raised) << r.error_id << ": " << r.error_message;
    ASSERT_GE(r.outputs.size(), 3u);
    const mxArray* u = r.outputs[0];
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(mxGetM(u), static_cast<std::size_t>(M));
    EXPECT_EQ(mxGetN(u), static_cast<std::size_t>(N));
    EXPECT_TRUE(same_bits(mxGetPr(u), d.u.data(), d.u.size()));
    ASSERT_NE(r.outputs[1], nullptr);
    ASSERT_NE(r.outputs[2], nullptr);
    EXPECT_TRUE(same_bits(mxGetScalar(r.outputs[1]), d.iterations)) << mxGetScalar(r.outputs[1]);
    EXPECT_TRUE(same_bits(mxGetScalar(r.outputs[2]), d.gap)) << mxGetScalar(r.outputs[2]);
}

void expect_volume_outputs(const mex_call_result& r, const std::vector<mwSize>& dims,
                           const solve_result& d)
{
    ASSERT_FALSE(r.raised) << r.error_id << ": " << r.error_message;
    ASSERT_GE(r.outputs.size(), 3u);
    const mxArray* u = r.outputs[0];
    ASSERT_NE(u, nullptr);
    // Has to be fatal: the three-iterator std::equal below reads dims.size() entries from u's
    // dimensions, however many u has.
    ASSERT_EQ(mxGetNumberOfDimensions(u), dims.size());
    EXPECT_TRUE(std::equal(dims.begin(), dims.end(), mxGetDimensions(u)));
    EXPECT_TRUE(same_bits(mxGetPr(u), d.u.data(), d.u.size()));
    ASSERT_NE(r.outputs[1], nullptr);
    ASSERT_NE(r.outputs[2], nullptr);
    EXPECT_TRUE(same_bits(mxGetScalar(r.outputs[1]), d.iterations)) << mxGetScalar(r.outputs[1]);
    EXPECT_TRUE(same_bits(mxGetScalar(r.outputs[2]), d.gap)) << mxGetScalar(r.outputs[2]);
}

void expect_outputs_in_room(const mex_call_result& r, int nlhs, std::int32_t M, std::int32_t N,
                            const solve_result& d)
{
    EXPECT_FALSE(r.raised);
    EXPECT_EQ(r.made, 3);
    EXPECT_EQ(r.reclaimed, 0);
    EXPECT_EQ(r.foreign_outputs, 0);
    // One slot exists even without a left-hand side: nlhs 0 and 1 both give 1, nlhs 3 gives 3.
    const std::size_t room = static_cast<std::size_t>(nlhs > 1 ? nlhs : 1);
    ASSERT_EQ(r.outputs.size(), room);
    for (mxArray* a : r.outputs)
        EXPECT_NE(a, nullptr);
    ASSERT_NE(r.outputs[0], nullptr);
    EXPECT_TRUE(same_bits(mxGetPr(r.outputs[0]), d.u.data(), d.u.size()));
    // With less room the gap has no slot, and expect_solve_outputs would fail its size check.
    if (nlhs == 3)
        expect_solve_outputs(r, M, N, d);
}

const std::vector<max_iter_case>& max_iter_cases()
{
    const double nan_value = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 3.9 becomes 3 and -0.7 becomes 0 by truncation; 1e10 is above 2147483647, the largest int32,
    // so INT32_MIN is expected, as for NaN and -inf.
    static const std::vector<max_iter_case> cases = {
        {3.9, 3}, {40.5, 40}, {-0.7, 0}, {nan_value, INT32_MIN}, {1e10, INT32_MIN}, {-inf, INT32_MIN}};
    return cases;
}

void expect_capped(const solve_result& d, std::int32_t reaches_solver,
                   const std::vector<double>& f)
{
    if (reaches_solver <= 0) {
        EXPECT_TRUE(same_bits(d.u, f));
        EXPECT_EQ(d.iterations, 0.0);
        EXPECT_EQ(d.gap, 0.0);
    } else {
        EXPECT_EQ(d.iterations, static_cast<double>(reaches_solver));
    }
}

#if PIXTV_POSIX_SIGNALS
mex_call_result call_under_sigint(mex_entry entry, int nlhs, const std::vector<mxArray*>& inputs,
                                  bool ignored)
{
    struct sigaction quiet = {};
    quiet.sa_handler = ignored ? SIG_IGN : count_stray_interrupt;
    sigemptyset(&quiet.sa_mask);
    struct sigaction previous = {};
    EXPECT_EQ(sigaction(SIGINT, &quiet, &previous), 0);

    std::atomic<bool> done{false};
    std::atomic<int> not_ignored{0};
    std::thread sender([&] {
        while (!done.load()) {
            // Sampled before each signal, about once a millisecond, so that a handler installed
            // and removed again during the call can still be noticed.
            if (ignored && sigint_handler_now() != SIG_IGN)
                not_ignored.fetch_add(1);
            kill(getpid(), SIGINT);
            usleep(1000);
        }
    });
    mex_call_result r = checked_call(entry, nlhs, inputs);
    // The thread is stopped and joined before the old disposition returns: a SIGINT sent after
    // that could meet the default action, which ends the process.
    done.store(true);
    sender.join();
    EXPECT_EQ(not_ignored.load(), 0) << "the call replaced an ignored SIGINT's disposition";
    if (ignored) {
        EXPECT_EQ(sigint_handler_now(), SIG_IGN);
    }
    sigaction(SIGINT, &previous, nullptr);
    return r;
}
#endif

void expect_interrupted(const mex_call_result& r, double max_iter)
{
    ASSERT_FALSE(r.raised) << r.error_id << ": " << r.error_message;
    ASSERT_GE(r.outputs.size(), 3u);
    ASSERT_NE(r.outputs[1], nullptr);
    ASSERT_NE(r.outputs[2], nullptr);
    const double iterations = mxGetScalar(r.outputs[1]);
    // Strict, because a count equal to max_iter would mean that the solve ran to its cap.
    EXPECT_LT(iterations, max_iter);
    EXPECT_GE(iterations, 0.0);
    EXPECT_TRUE(std::isfinite(mxGetScalar(r.outputs[2])));
}
