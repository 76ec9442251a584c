#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/trp_solve.h"
#include "tests/support/bits.h"
#include "tests/support/capture_sink.h"

namespace {

const std::string inaccurate = "Inaccurate TRP solution. Proceed with care. \n";
const double sentinel = -12345.0;
const double nan_value = std::numeric_limits<double>::quiet_NaN();

class TrpSolve : public ::testing::Test {
protected:
    void SetUp() override { clear_captured_output(); }
};

struct Problem {
    const char* name;
    std::vector<double> g, lam;
    double delta;
    std::vector<double> x;  // expected solution
    double mu;              // expected multiplier
    double tol;             // 0: exact
    bool interior;          // w2 must stay untouched
};

// Problems whose result is accepted: the multiplier is written, nothing is
// printed, and x = g./(lam + mu) holds to the bit.
TEST_F(TrpSolve, AcceptedProblems)
{
    const double r2 = std::sqrt(2.0);
    const Problem problems[] = {
        {"interior", {0.3}, {1.0}, 0.25, {0.3}, 0.0, 0.0, true},
        // ||g./lam||^2 equals delta: not interior, and m = 0 is already the root.
        {"on the bound", {2.0}, {1.0}, 4.0, {2.0}, 0.0, 0.0, false},
        {"equal entries", {1.0, 1.0}, {1.0, 1.0}, 0.5, {0.5, 0.5}, 1.0, 0.0, false},
        {"3-4-5", {3.0, 4.0}, {1.0, 1.0}, 1.0, {0.6, 0.8}, 4.0, 0.0, false},
        {"one entry", {1.5}, {1.0}, 2.0, {r2}, 1.5 / r2 - 1.0, 1e-14, false},
        {"indefinite", {1.0, 1.0}, {-1.0, 2.0}, 1.0, {0.96876, 0.24800}, 2.03225, 1e-5, false},
        // The smallest entry is found wherever it stands.
        {"indefinite, mirrored", {1.0, 1.0}, {2.0, -1.0}, 1.0, {0.24800, 0.96876}, 2.03225, 1e-5,
         false},
    };
    for (const Problem& p : problems) {
        SCOPED_TRACE(p.name);
        clear_captured_output();
        const std::int32_t n = static_cast<std::int32_t>(p.g.size());
        std::vector<double> w2(p.g.size(), sentinel), x(p.g.size(), sentinel);
        double mu = sentinel;
        trp_solve(p.g.data(), p.lam.data(), p.delta, mu, w2.data(), n, x.data());

        if (p.tol == 0.0)
            EXPECT_EQ(mu, p.mu);
        else
            EXPECT_NEAR(mu, p.mu, p.tol);
        double norm_sq = 0.0;
        for (std::int32_t i = 0; i < n; ++i) {
            if (p.tol == 0.0)
                EXPECT_EQ(x[i], p.x[i]) << i;
            else
                EXPECT_NEAR(x[i], p.x[i], p.tol) << i;
            EXPECT_EQ(x[i], p.g[i] / (p.lam[i] + mu)) << i;
            EXPECT_EQ(w2[i], p.interior ? sentinel : p.g[i] * p.g[i]) << i;
            norm_sq += x[i] * x[i];
        }
        if (!p.interior) {
            EXPECT_NEAR(norm_sq, p.delta, 1e-15);
        }
        EXPECT_EQ(captured_trace(), "");
    }
}

// Thirty steps from m = 1 fall far short of the root 1e6 and stop near
// 1.899e5 (the 29th iterate is near 1.27e5, a 31st would be near 2.81e5),
// with ||x||^2 above delta: reported, and this multiplier is written.
TEST_F(TrpSolve, RunsExactlyThirtyStepsAndReportsTheOvershoot)
{
    const double g[] = {1.0}, lam[] = {0.0};
    const double delta = 1e-12;
    double w2[1] = {sentinel}, x[1] = {sentinel};
    double mu = sentinel;
    trp_solve(g, lam, delta, mu, w2, 1, x);
    EXPECT_NEAR(mu, 1.899e5, 100.0);
    EXPECT_EQ(x[0], 1.0 / mu);
    EXPECT_GT(x[0] * x[0], delta);
    EXPECT_EQ(w2[0], 1.0);
    EXPECT_EQ(captured_trace(), inaccurate + "|F|");
}

// No multiplier at or above 0 reaches the bound: m sinks toward 0, the result
// stays short of delta, and mu keeps whatever it held.
TEST_F(TrpSolve, ShortfallIsReportedAndLeavesMuUnwritten)
{
    const double g[] = {0.0, 1.0}, lam[] = {0.0, 1.0};
    double w2[2] = {sentinel, sentinel}, x[2] = {sentinel, sentinel};
    double mu = sentinel;
    trp_solve(g, lam, 10.0, mu, w2, 2, x);
    EXPECT_EQ(mu, sentinel);
    EXPECT_EQ(x[0], 0.0);
    EXPECT_DOUBLE_EQ(x[1], 1.0);
    EXPECT_EQ(w2[0], 0.0);
    EXPECT_EQ(w2[1], 1.0);
    EXPECT_EQ(captured_output(), inaccurate);
    EXPECT_EQ(captured_trace(), inaccurate + "|F|");
}

// Once NaN reaches the multiplier it stays, and NaN is written. From a
// finite problem that is reported; from a NaN among the inputs it is not.
TEST_F(TrpSolve, NaNMultiplierIsWrittenAndReportedWhenTheProblemIsFinite)
{
    struct NaNCase {
        const char* name;
        std::vector<double> g, lam;
        double delta;
        std::string trace;
    };
    const NaNCase cases[] = {
        // T is zero, so the first step is -infinity and the halving ends on
        // the NaN trial point 0*infinity.
        {"zero g, indefinite lam", {0.0, 0.0}, {-1.0, 2.0}, 1.0, inaccurate + "|F|"},
        // From m = 2 the first step is exactly -1; the trial point equal to
        // mu_lo = 1 is accepted, and lam + m = 0 there gives NaN next.
        {"step lands on mu_lo", {1.0}, {-1.0}, 3.0, inaccurate + "|F|"},
        {"NaN in g", {nan_value, 1.0}, {1.0, 1.0}, 1.0, ""},
        {"NaN in lam", {1.0, 1.0}, {2.0, nan_value}, 0.5, ""},
        {"NaN delta", {1.0, 1.0}, {-1.0, 2.0}, nan_value, ""},
    };
    for (const NaNCase& c : cases) {
        SCOPED_TRACE(c.name);
        clear_captured_output();
        std::vector<double> w2(c.g.size()), x(c.g.size());
        double mu = sentinel;
        trp_solve(c.g.data(), c.lam.data(), c.delta, mu, w2.data(),
                  static_cast<std::int32_t>(c.g.size()), x.data());
        EXPECT_TRUE(std::isnan(mu));
        for (const double xi : x)
            EXPECT_TRUE(std::isnan(xi));
        EXPECT_EQ(captured_trace(), c.trace);
    }
}

// Results that leave the ball, or hold NaN, from finite problems: each is
// reported once, mu is written, and x keeps the bits it had before these
// reports existed.
TEST_F(TrpSolve, ResultsOutsideTheBallOrNotFiniteAreReported)
{
    struct Doubtful {
        const char* name;
        std::vector<double> g, lam;
        double delta;
        std::uint64_t x_bits[2];
    };
    const std::uint64_t nan_bits = 0x7ff8000000000000ULL;
    const Doubtful cases[] = {
        // Thirty steps stop short of the root from below: ||x||^2 = 7.3e-10.
        {"small delta", {3.0, 4.0}, {1.0, 1.0}, 1e-10,
         {0x3ef10cebbf2ffa84ULL, 0x3ef6bbe4feeaa35bULL}},
        // The root lies at infinity: x = [1.56e-5, 2.09e-5].
        {"delta 0", {3.0, 4.0}, {1.0, 1.0}, 0.0, {0x3ef067bfcf1f1539ULL, 0x3ef5dfaa697ec6f7ULL}},
        // The steps reach mu_lo = 1, where lam[0] + m = 0.
        {"tiny g, indefinite lam", {1e-20, 2e-20}, {-1.0, 2.0}, 1.0, {nan_bits, nan_bits}},
    };
    for (const Doubtful& c : cases) {
        SCOPED_TRACE(c.name);
        clear_captured_output();
        double w2[2] = {sentinel, sentinel}, x[2] = {sentinel, sentinel};
        double mu = sentinel;
        trp_solve(c.g.data(), c.lam.data(), c.delta, mu, w2, 2, x);
        for (int i = 0; i < 2; ++i) {
            double expected;
            std::memcpy(&expected, &c.x_bits[i], sizeof expected);
            EXPECT_TRUE(same_bits(x[i], expected) || (std::isnan(x[i]) && std::isnan(expected)))
                << i << ": " << x[i];
            EXPECT_TRUE(same_bits(x[i], c.g[i] / (c.lam[i] + mu)) || std::isnan(x[i])) << i;
        }
        EXPECT_NE(mu, sentinel);
        EXPECT_EQ(captured_output(), inaccurate);
        EXPECT_EQ(captured_trace(), inaccurate + "|F|");
    }
}

TEST_F(TrpSolve, EmptyProblemReadsNothing)
{
    for (const std::int32_t n : {0, -1}) {
        double mu = sentinel;
        trp_solve(nullptr, nullptr, 1.0, mu, nullptr, n, nullptr);
        EXPECT_EQ(mu, 0.0) << n;
    }
    EXPECT_EQ(captured_trace(), "");
}

}  // namespace
