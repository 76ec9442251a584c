// The choice of alpha by Stein's unbiased risk estimate: reproducible bit
// for bit on every kernel set, close to the best alpha of a fine grid on
// the demo's scene, and its Monte-Carlo divergence right for a linear map.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "core/normal_stream.h"
#include "tests/support/bits.h"
#include "tests/support/kernel_sets.h"
#include "tests/support/scenes.h"
#include "tv/choose_alpha.h"
#include "tv/denoise_sweep.h"
#include "tv/solve_denoise.h"

namespace {

const double eps = 0.01;
const double L = 8.0 / eps;

struct noisy_image {
    std::int32_t M, N;
    std::vector<double> clean, f;
};

// The demo's scene with the demo's noise (sigma, seed 1).
noisy_image demo_image(std::int32_t n, double sigma)
{
    noisy_image im{n, n, demo_scene(n), {}};
    const std::vector<double> z = demo_noise(im.clean.size(), 1);
    im.f = im.clean;
    for (std::size_t k = 0; k < z.size(); ++k)
        im.f[k] += sigma * z[k];
    return im;
}

double psnr(const std::vector<double>& u, const std::vector<double>& clean)
{
    double sum = 0.0;
    for (std::size_t k = 0; k < u.size(); ++k)
        sum += (u[k] - clean[k]) * (u[k] - clean[k]);
    return 10.0 * std::log10(static_cast<double>(u.size()) / sum);
}

struct chosen {
    alpha_status status;
    alpha_choice choice;
    std::vector<double> u;
};

chosen choose(const noisy_image& im, double sigma, const alpha_search& search = {})
{
    chosen c{alpha_ok, {}, std::vector<double>(im.f.size(), -1.0)};
    const double tol = im.f.size() * eps / 4;
    c.status = choose_alpha(c.u.data(), im.f.data(), sigma, tol, L, eps, im.M, im.N, 2000,
                            schedule_quadratic, search, c.choice);
    return c;
}

std::vector<double> solve(const noisy_image& im, double alpha, double& iterations)
{
    std::vector<double> u(im.f.size());
    double gap = 0.0;
    EXPECT_EQ(solve_denoise(u.data(), im.f.data(), alpha, im.f.size() * eps / 4, L, eps, im.M,
                            im.N, 2000, iterations, gap, schedule_quadratic),
              solve_ok);
    return u;
}

TEST(ChooseAlpha, WithinATenthOfADecibelOfTheBestOfAFineGridOnTheDemoScene)
{
    const double sigma = 0.08;
    const noisy_image im = demo_image(256, sigma);
    const chosen c = choose(im, sigma);
    ASSERT_EQ(c.status, alpha_ok);
    EXPECT_EQ(c.choice.points, 6);
    EXPECT_FALSE(c.choice.interrupted);
    double best = -1.0, best_factor = 0.0;
    const double scale = sigma * std::sqrt(static_cast<double>(im.f.size()));
    for (int k = 0; k <= 22; ++k) {
        const double factor = 0.5 + 0.025 * k;
        double iterations = 0.0;
        const double p = psnr(solve(im, factor * scale, iterations), im.clean);
        if (p > best) {
            best = p;
            best_factor = factor;
        }
    }
    const double got = psnr(c.u, im.clean);
    EXPECT_GT(got, best - 0.1) << "chosen factor " << c.choice.factor << " gives " << got
                               << " dB; the grid's best, " << best_factor << ", " << best;
}

// The demo's scene with noise of our own generator: the same bits on
// every platform.
noisy_image exact_image(std::int32_t n, double sigma)
{
    noisy_image im{n, n, demo_scene(n), {}};
    std::vector<double> z(im.clean.size());
    normal_fill(z.data(), z.size(), 5);
    im.f = im.clean;
    for (std::size_t k = 0; k < z.size(); ++k)
        im.f[k] += sigma * z[k];
    return im;
}

// The record of exact_image(96, 0.1)'s choice: its image and estimates.
const std::uint64_t recorded_digest = 0x93785263b217e4aULL;

TEST(ChooseAlpha, IsReproducibleAndItsImageIsTheSolveAtItsAlpha)
{
    const noisy_image im = exact_image(96, 0.1);
    const chosen first = choose(im, 0.1);
    ASSERT_EQ(first.status, alpha_ok);
    const double scale = 0.1 * std::sqrt(static_cast<double>(im.f.size()));
    EXPECT_TRUE(same_bits(first.choice.alpha, first.choice.factor * scale));
    double iterations = 0.0;
    EXPECT_TRUE(same_bits(first.u, solve(im, first.choice.alpha, iterations)));
    EXPECT_EQ(first.choice.iterations, iterations);
    // The record, made once: the same bits on every platform and build.
    std::vector<double> record = first.u;
    record.insert(record.end(), first.choice.risks, first.choice.risks + first.choice.points);
    EXPECT_EQ(fnv1a_of(record), recorded_digest) << std::hex << fnv1a_of(record);
    // The chosen point is the lowest estimate made.
    double lowest = std::numeric_limits<double>::infinity();
    double at = 0.0;
    for (std::int32_t k = 0; k < first.choice.points; ++k)
        if (first.choice.risks[k] < lowest) {
            lowest = first.choice.risks[k];
            at = first.choice.factors[k];
        }
    EXPECT_TRUE(same_bits(at, first.choice.factor));
    // A second call gives the same bits.
    const chosen again = choose(im, 0.1);
    EXPECT_TRUE(same_bits(again.u, first.u));
    EXPECT_TRUE(same_bits(again.choice.alpha, first.choice.alpha));
    // Another seed gives other estimates.
    alpha_search other;
    other.seed = 2;
    EXPECT_FALSE(same_bits(choose(im, 0.1, other).choice.risks[0], first.choice.risks[0]));
}

// Every kernel set the solves may take gives the recorded bits.
class ChooseAlphaSets : public each_kernel_set {};

TEST_P(ChooseAlphaSets, GiveTheRecordedBits)
{
    forced_kernels forced(GetParam().c_str());
    ASSERT_TRUE(taken_now(denoise_kernel_table(), GetParam()));
    const chosen c = choose(exact_image(96, 0.1), 0.1);
    ASSERT_EQ(c.status, alpha_ok);
    std::vector<double> record = c.u;
    record.insert(record.end(), c.choice.risks, c.choice.risks + c.choice.points);
    EXPECT_EQ(fnv1a_of(record), recorded_digest) << std::hex << fnv1a_of(record);
}

INSTANTIATE_TEST_SUITE_P(EachSet, ChooseAlphaSets, ::testing::ValuesIn(kernel_set_names()),
                         kernel_set_test_name);

TEST(ChooseAlpha, RefusesABadSigmaOrSearch)
{
    const noisy_image im = demo_image(32, 0.1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double sigma : {0.0, -0.1, nan, inf})
        EXPECT_EQ(choose(im, sigma).status, alpha_bad_input) << sigma;
    alpha_search s;
    for (std::int32_t points : {0, -1, 17}) {
        s = {};
        s.points = points;
        EXPECT_EQ(choose(im, 0.1, s).status, alpha_bad_input) << points;
    }
    for (double low : {0.0, -1.0, nan, 1.2}) {
        s = {};
        s.low = low;
        EXPECT_EQ(choose(im, 0.1, s).status, alpha_bad_input) << low;
    }
    s = {};
    s.high = inf;
    EXPECT_EQ(choose(im, 0.1, s).status, alpha_bad_input);
    // One point, and a bracket of one factor, are allowed.
    s = {};
    s.points = 1;
    EXPECT_EQ(choose(im, 0.1, s).choice.points, 1);
    s = {};
    s.low = s.high = 0.9;
    const chosen fixed = choose(im, 0.1, s);
    EXPECT_TRUE(same_bits(fixed.choice.factor, 0.9));
}

TEST(ChooseAlpha, WhereTheBallHoldsTheConstantImageItsDivergenceIsThatOfTheMean)
{
    // Flat with noise: from a factor of about 1 the ball holds the mean,
    // which the solve returns without iterating. Its divergence is
    // (sum b)^2/n, about 1, so the estimate is ||f - mean||^2 - n*sigma^2
    // plus about 2*sigma^2.
    const std::int32_t n = 64;
    noisy_image im{n, n, std::vector<double>(n * n, 0.5), {}};
    std::vector<double> z(im.clean.size());
    normal_fill(z.data(), z.size(), 8);
    im.f = im.clean;
    double mean = 0.0;
    for (std::size_t k = 0; k < z.size(); ++k) {
        im.f[k] += 0.1 * z[k];
        mean += im.f[k];
    }
    mean /= n * n;
    double residual = 0.0;
    for (double x : im.f)
        residual += (x - mean) * (x - mean);
    const double variance = 0.01;
    for (double tol : {im.f.size() * eps / 4, 0.0}) {
        alpha_search s;
        s.low = s.high = 1.2;
        chosen c{alpha_ok, {}, std::vector<double>(im.f.size(), -1.0)};
        ASSERT_EQ(choose_alpha(c.u.data(), im.f.data(), 0.1, tol, L, eps, n, n, 2000,
                               schedule_quadratic, s, c.choice),
                  alpha_ok);
        EXPECT_FALSE(c.choice.interrupted) << tol;
        EXPECT_EQ(c.choice.iterations, 0.0);
        const double divergence = (c.choice.risks[0] - residual + n * n * variance) /
                                  (2 * variance);
        EXPECT_GT(divergence, 0.0) << tol;
        EXPECT_LT(divergence, 12.0) << tol;  // chi-square of one degree: P(> 12) < 1e-3
    }
}

TEST(MonteCarloDivergence, OfALinearMapWithinItsExpectedError)
{
    // u = A f with A a symmetric three-point smoothing along a line of n
    // points (weights w, 1 - 2w, w; the ends mirrored): div u = trace(A).
    // For a linear map b'(A(f + eps b) - A f)/eps = b'A b up to rounding,
    // whose standard deviation is sqrt(2 ||A||_F^2).
    const std::int32_t n = 20000;
    const double w = 0.25;
    auto apply = [&](const std::vector<double>& x) {
        std::vector<double> y(n);
        for (std::int32_t k = 0; k < n; ++k) {
            const double left = x[k > 0 ? k - 1 : 1];
            const double right = x[k + 1 < n ? k + 1 : n - 2];
            y[k] = w * left + (1.0 - 2.0 * w) * x[k] + w * right;
        }
        return y;
    };
    std::vector<double> f(n), b(n);
    normal_fill(f.data(), n, 21);
    const double step = 1e-4;
    double frobenius_sq = n * ((1 - 2 * w) * (1 - 2 * w) + 2 * w * w);  // ends aside
    const double trace = n * (1.0 - 2.0 * w);
    const double sd = std::sqrt(2.0 * frobenius_sq);
    int within = 0;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        normal_fill(b.data(), n, seed);
        std::vector<double> fp(n);
        for (std::int32_t k = 0; k < n; ++k)
            fp[k] = f[k] + step * b[k];
        const double div =
            monte_carlo_divergence(b.data(), apply(f).data(), apply(fp).data(), step, n);
        EXPECT_LT(std::fabs(div - trace), 4.5 * sd) << "seed " << seed;
        within += std::fabs(div - trace) < sd ? 1 : 0;
    }
    // About 68 % within one standard deviation: at least 8 of 20.
    EXPECT_GE(within, 8);
}

}  // namespace
