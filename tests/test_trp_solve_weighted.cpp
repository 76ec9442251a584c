#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/trp_solve_weighted.h"
#include "tests/support/capture_sink.h"

namespace {

const std::string cap_reached = "Max number of iteration in trp reached. \n";
const std::string inaccurate = "Inaccurate TRP solution. Proceed with care. \n";
const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double sentinel = -12345.0;

class TrpSolveWeighted : public ::testing::Test {
protected:
    void SetUp() override { clear_captured_output(); }
};

struct Outputs {
    std::vector<double> x, res, w2, w;
    double mu;
};

Outputs run(const std::vector<double>& x0, const std::vector<double>& d,
            const std::vector<double>& lam, double mu_lo, const std::vector<double>& b,
            double radius, double mu_in, double tol_a, double tol_b)
{
    const std::size_t n = x0.size();
    Outputs o{std::vector<double>(n, sentinel), std::vector<double>(n, sentinel),
              std::vector<double>(n, sentinel), std::vector<double>(n, sentinel), mu_in};
    trp_solve_weighted(x0.data(), d.data(), lam.data(), mu_lo, b.data(), radius, o.mu,
                       o.res.data(), o.w2.data(), o.w.data(), static_cast<std::int32_t>(n),
                       tol_a, tol_b, o.x.data());
    return o;
}

// A plain Newton iteration on sum w2./(lam + m).^2 = radius^2, kept at or
// above mu_lo by halving, counting its updates. The solver's multiplier must
// equal this iterate bit for bit, which pins down how many updates it made.
struct NewtonRun {
    double m;
    int updates;
};

NewtonRun reference_newton(const std::vector<double>& w2, const std::vector<double>& lam,
                           double radius, double mu_lo, double m, double tau)
{
    int k = 0;
    while (k < 30) {
        double s = 0.0, t_sum = 0.0;
        for (std::size_t i = 0; i < w2.size(); ++i) {
            const double e = lam[i] + m;
            s += w2[i] / (e * e);
            t_sum += w2[i] / ((e * e) * e);
        }
        const double phi = s - radius * radius;
        if (std::fabs(phi) < tau)
            break;
        const double step = phi / (2.0 * t_sum);
        double t = 1.0;
        while (m + t * step < mu_lo)
            t *= 0.5;
        m += t * step;
        ++k;
    }
    return {m, k};
}

struct Case {
    const char* name;
    std::vector<double> x0, d, lam, b;
    double mu_in, tol_a, tol_b;
    double tau;  // the tolerance these factors must give; 0 for the interior case
    std::vector<double> x;
    double x_tol;  // 0: exact
    double mu;
    double mu_tol;  // 0: exact
    int updates;    // -1: not checked
    std::string trace;
};

// Radius 1 and mu_lo 0 throughout.
TEST_F(TrpSolveWeighted, Projections)
{
    const double s13 = std::sqrt(13.0);
    const std::vector<double> one{1.0, 1.0}, zero{0.0, 0.0};
    const Case cases[] = {
        {"interior", {0.3, 0.4}, one, one, zero, 0.0, 1.0, 1.0, 0.0, {0.3, 0.4}, 0.0, 0.0, 0.0,
         -1, ""},
        {"outside", {3.0, 4.0}, one, one, zero, 0.0, 1.0, 1.0, 1e-4, {0.6, 0.8}, 1e-7, 4.0, 1e-6,
         6, ""},
        // lam = 1./d.^2: the point of the ball ||2x|| <= 1 nearest to x0.
        {"scaled", {3.0, 4.0}, {2.0, 2.0}, {0.25, 0.25}, zero, 0.0, 1.0, 1.0, 1e-4, {0.3, 0.4},
         1e-6, 2.25, 1e-5, -1, ""},
        {"warm start", {3.0, 4.0}, one, one, zero, 10.0, 1.0, 1.0, 1e-4, {0.6, 0.8}, 1e-5, 4.0,
         1e-4, 4, ""},
        // The point of the unit ball around (1, 1) nearest to x0.
        {"offset", {3.0, 4.0}, one, one, one, 0.0, 1.0, 1.0, 1e-4,
         {1.0 + 2.0 / s13, 1.0 + 3.0 / s13}, 1e-6, s13 - 1.0, 1e-5, -1, ""},
        // 1e-14 is raised to the floor 1e-12.
        {"tolerance floor", {3.0, 4.0}, one, one, zero, 0.0, 1e-5, 1e-5, 1e-12, {0.6, 0.8},
         1e-14, 4.0, 1e-13, 7, ""},
        // Here the floor decides: |phi| is about 5.5e-13 after five updates,
        // which 1e-14 would not accept.
        {"floor decides the exit", {0.5, 1.5}, one, one, zero, 0.0, 1e-5, 1e-5, 1e-12,
         {0.5 / std::sqrt(2.5), 1.5 / std::sqrt(2.5)}, 1e-12, std::sqrt(2.5) - 1.0, 1e-12, 5,
         ""},
        // A NaN tolerance never exits early; the cap is reported although the
        // iterate converged exactly.
        {"NaN tolerance", {3.0, 4.0}, one, one, zero, 0.0, nan_value, 1.0, nan_value, {0.6, 0.8},
         0.0, 4.0, 0.0, 30, cap_reached + "|F|"},
        // On the sphere: m creeps down toward 0, steps halved back to mu_lo.
        {"on the sphere", {1.0, 0.0}, one, one, zero, 0.0, 1.0, 1.0, 1e-4, {0.99997, 0.0}, 5e-6,
         2.9e-5, 5e-7, 13, ""},
        // At m = 1 the first phi is exactly 0.
        {"exact start", {2.0}, {1.0}, {1.0}, {0.0}, 0.0, 1.0, 1.0, 1e-4, {1.0}, 0.0, 1.0, 0.0, 0,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_captured_output();
        const Outputs o = run(c.x0, c.d, c.lam, 0.0, c.b, 1.0, c.mu_in, c.tol_a, c.tol_b);

        if (c.mu_tol == 0.0)
            EXPECT_EQ(o.mu, c.mu);
        else
            EXPECT_NEAR(o.mu, c.mu, c.mu_tol);
        std::vector<double> w2_expected;
        for (std::size_t i = 0; i < c.x0.size(); ++i) {
            if (c.x_tol == 0.0)
                EXPECT_EQ(o.x[i], c.x[i]) << i;
            else
                EXPECT_NEAR(o.x[i], c.x[i], c.x_tol) << i;
            const double w = c.x0[i] / c.d[i] - c.b[i] * c.lam[i];
            EXPECT_EQ(o.w[i], w) << i;
            EXPECT_EQ(o.w2[i], w * w) << i;
            EXPECT_EQ(o.res[i], c.d[i] * o.x[i] - c.b[i]) << i;
            w2_expected.push_back(w * w);
        }
        EXPECT_EQ(captured_trace(), c.trace);

        if (c.tau != 0.0) {
            const double start = c.mu_in > 1.0 ? c.mu_in : 1.0;
            const NewtonRun ref = reference_newton(w2_expected, c.lam, 1.0, 0.0, start, c.tau);
            EXPECT_EQ(o.mu, ref.m);
            if (c.updates >= 0) {
                EXPECT_EQ(ref.updates, c.updates);
            }
        }
    }
}

// Radius 0 puts the root at infinity: thirty updates leave the residual
// norm near 1.3e-5, above 0 + sqrt(1e-12). Both messages appear, the cap
// first, and mu keeps its entry value (below mu_lo + 1, so not a warm start).
TEST_F(TrpSolveWeighted, CapAndShortfallAreBothReported)
{
    const Outputs o = run({3.0, 4.0}, {1.0, 1.0}, {1.0, 1.0}, 0.0, {0.0, 0.0}, 0.0, -5.0,
                          1e-5, 1e-5);
    EXPECT_EQ(o.mu, -5.0);
    EXPECT_NEAR(o.res[0], 7.8e-6, 1e-7);
    EXPECT_NEAR(o.res[1], 1.04e-5, 1e-7);
    EXPECT_EQ(o.res[0], o.x[0]);
    EXPECT_EQ(o.res[1], o.x[1]);
    EXPECT_EQ(captured_output(), cap_reached + inaccurate);
    EXPECT_EQ(captured_trace(), cap_reached + "|F|" + inaccurate + "|F|");
}

// Radius 0 with tau = 1e-4: the steps stop once ||res||^2 < tau, leaving
// ||res|| near 8.6e-3. The acceptance slack sqrt(tau) = 1e-2 applies to the
// norm itself, so this passes silently and the multiplier is written.
TEST_F(TrpSolveWeighted, AcceptanceSlackIsOnTheNorm)
{
    const Outputs o = run({3.0, 4.0}, {1.0, 1.0}, {1.0, 1.0}, 0.0, {0.0, 0.0}, 0.0, 0.0,
                          1.0, 1.0);
    const double norm = std::sqrt(o.res[0] * o.res[0] + o.res[1] * o.res[1]);
    EXPECT_NEAR(norm, 8.56e-3, 1e-5);
    EXPECT_NEAR(o.mu, 5.0 / norm - 1.0, 1e-9);
    EXPECT_EQ(captured_trace(), "");
}

// A NaN multiplier never meets the tolerance: all updates run, the cap is
// reported and NaN is written. From a finite problem the NaN result is
// reported too; from a NaN mu_lo it is not.
TEST_F(TrpSolveWeighted, NaNMultiplierRunsToTheCap)
{
    struct NaNCase {
        const char* name;
        std::vector<double> x0, lam;
        double mu_lo, radius;
        std::string trace;
    };
    const NaNCase cases[] = {
        {"NaN mu_lo", {3.0, 4.0}, {1.0, 1.0}, nan_value, 1.0, cap_reached + "|F|"},
        // From m = 1 the first step is exactly -1; the trial point equal to
        // mu_lo = 0 is accepted, and lam[0] + m = 0 there gives NaN next.
        {"step lands on mu_lo", {0.5, 4.0}, {0.0, 3.0}, 0.0, 1.5,
         cap_reached + "|F|" + inaccurate + "|F|"},
    };
    for (const NaNCase& c : cases) {
        SCOPED_TRACE(c.name);
        clear_captured_output();
        const Outputs o =
            run(c.x0, {1.0, 1.0}, c.lam, c.mu_lo, {0.0, 0.0}, c.radius, 0.0, 1.0, 1.0);
        EXPECT_TRUE(std::isnan(o.mu));
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_TRUE(std::isnan(o.x[i])) << i;
            EXPECT_TRUE(std::isnan(o.res[i])) << i;
        }
        EXPECT_EQ(captured_trace(), c.trace);
    }
}

// With no entries the residual norm is 0: a positive radius is interior,
// radius 0 meets the tolerance at once and keeps m = mu_lo + 1.
TEST_F(TrpSolveWeighted, EmptyProblemReadsNothing)
{
    struct Empty { double radius, mu; };
    for (const Empty& e : {Empty{1.0, 0.0}, Empty{0.0, 3.0}}) {
        double mu = sentinel;
        trp_solve_weighted(nullptr, nullptr, nullptr, 2.0, nullptr, e.radius, mu, nullptr,
                           nullptr, nullptr, 0, 1.0, 1.0, nullptr);
        EXPECT_EQ(mu, e.mu) << e.radius;
    }
    EXPECT_EQ(captured_trace(), "");
}

}  // namespace
