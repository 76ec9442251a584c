// The fast denoising solver and tv_pass against the reference forms, bit
// for bit, over a seeded table of odd sizes, special values and parameters.
// Once per kernel set of the build (a set this CPU cannot run is skipped),
// not only the one that solve_denoise picks, which is checked in its set's
// case.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/vec_kernels.h"
#include "tests/reference/ref_solve_denoise.h"
#include "tests/reference/ref_tv_pass.h"
#include "tests/support/bits.h"
#include "tests/support/images.h"
#include "tests/support/kernel_sets.h"
#include "tests/support/solve_compare.h"
#include "tv/denoise_sweep.h"
#include "tv/solve_denoise.h"
#include "tv/tv_pass.h"
#include "tv/tv_pass_kernels.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan_value = std::numeric_limits<double>::quiet_NaN();

struct Size { std::int32_t M, N; };
const Size sizes[] = {{1, 1}, {1, 9},  {9, 1},  {2, 2},   {3, 5},   {5, 3},  {2, 7},
                      {7, 2}, {4, 4},  {5, 8},  {6, 6},   {9, 9},   {8, 33}, {33, 9},
                      {2, 50}, {50, 2}, {17, 13}, {13, 17}, {64, 48}, {31, 40},
                      {128, 3}, {130, 2}, {257, 4}, {512, 3}, {3, 200},
                      {20, 7}, {23, 6}, {36, 5}, {256, 5}};

// An image of the given kind: 0 noisy scene, 1 with NaN pixels, 2 with
// +-Inf pixels, 3 constant, 4 all kinds at once, 5 wide-range noise.
std::vector<double> test_image(std::int32_t M, std::int32_t N, int kind, std::uint64_t seed)
{
    std::vector<double> f = noisy_scene(M, N, 0.2, seed);
    std::uint64_t state = seed * 7919 + 3;
    const std::size_t n = f.size();
    auto some_pixel = [&] {
        return static_cast<std::size_t>(next_uniform(state) * static_cast<double>(n));
    };
    switch (kind) {
    case 1:
        f[some_pixel()] = nan_value;
        break;
    case 2:
        f[some_pixel()] = inf;
        f[some_pixel()] = -inf;
        break;
    case 3:
        f.assign(n, 0.375);
        break;
    case 4:
        f[some_pixel()] = nan_value;
        f[some_pixel()] = -inf;
        f[some_pixel()] = -0.0;
        break;
    case 5:
        for (double& v : f)
            v = (next_uniform(state) - 0.5) * 1e6;
        break;
    default:
        break;
    }
    return f;
}

struct Case {
    std::int32_t M, N, max_iter;
    double alpha, tol, L, eps;
    weight_schedule schedule;
    std::vector<double> f;
    std::string label;
};

using Outcome = solve_outcome;

Outcome run_reference(const Case& c)
{
    Outcome o{solve_ok, std::vector<double>(c.f.size(), -5.0), -1.0, -1.0};
    o.status = ref_solve_denoise(o.u.data(), c.f.data(), c.alpha, c.tol, c.L, c.eps, c.M, c.N,
                                 c.max_iter, o.iterations, o.gap, c.schedule);
    return o;
}

Outcome run_fast(const Case& c, const denoise_kernels* kernels)
{
    Outcome o{solve_ok, std::vector<double>(c.f.size(), -5.0), -1.0, -1.0};
    const std::vector<double> f_before = c.f;
    if (kernels)
        o.status = solve_denoise_using(*kernels, o.u.data(), c.f.data(), c.alpha, c.tol, c.L,
                                       c.eps, c.M, c.N, c.max_iter, o.iterations, o.gap,
                                       c.schedule);
    else
        o.status = solve_denoise(o.u.data(), c.f.data(), c.alpha, c.tol, c.L, c.eps, c.M, c.N,
                                 c.max_iter, o.iterations, o.gap, c.schedule);
    EXPECT_TRUE(same_bits(c.f, f_before)) << c.label << ": f was written";
    return o;
}

// The kernel set `set_name` and, if solve_denoise takes that set now, the
// solver itself.
void check_case(const Case& c, const std::string& set_name)
{
    const Outcome ref = run_reference(c);
    if (taken_now(denoise_kernel_table(), set_name))
        expect_same_outcome(ref, run_fast(c, nullptr), c.label + " [solve_denoise]");
    const kernel_set<denoise_kernels>& set = set_named(denoise_kernel_table(), set_name);
    expect_same_outcome(ref, run_fast(c, &set.kernels), c.label + " [" + set.name + "]");
}

// A seeded draw of one case. Most cases are ordinary so that the solve
// runs long enough to matter; the rest bend one parameter to an edge.
Case draw_case(int index)
{
    std::uint64_t state = 0x5DEECE66DULL + static_cast<std::uint64_t>(index) * 1000003ULL;
    auto pick = [&](int count) {
        return static_cast<int>(next_uniform(state) * count);
    };
    const Size size = sizes[index % (sizeof sizes / sizeof sizes[0])];
    Case c;
    c.M = size.M;
    c.N = size.N;
    const int kind = index % 3 == 0 ? pick(6) : 0;
    c.f = test_image(c.M, c.N, kind, static_cast<std::uint64_t>(index) + 1);
    const double n = static_cast<double>(c.M) * c.N;
    c.schedule = index % 2 == 0 ? schedule_quadratic : schedule_linear;
    const double eps_choices[] = {1e-2, 1e-3, 0.5, 0.0, -0.25, nan_value};
    c.eps = eps_choices[pick(3) == 0 ? pick(6) : pick(3)];
    const double alpha_choices[] = {0.05 * std::sqrt(n), 0.3, 0.0, -0.4, nan_value, inf};
    c.alpha = alpha_choices[pick(4) == 0 ? pick(6) : pick(2)];
    const double L_choices[] = {8.0 / 1e-2, 8.0, 1.0, 0.0, -2.0, nan_value};
    c.L = L_choices[pick(4) == 0 ? pick(6) : pick(3)];
    const int iter_choices[] = {0, 1, 2, 3, 7, 40, 150, 300, -1};
    c.max_iter = iter_choices[pick(9)];
    c.tol = pick(3) == 0 ? 1e-4 * n : -inf;
    char text[200];
    std::snprintf(text, sizeof text,
                  "case %d: %dx%d kind %d %s alpha %g tol %g L %g eps %g max_iter %d", index,
                  c.M, c.N, kind, c.schedule == schedule_quadratic ? "quadratic" : "linear",
                  c.alpha, c.tol, c.L, c.eps, c.max_iter);
    c.label = text;
    return c;
}

class FastVsReference : public each_kernel_set {};

TEST_P(FastVsReference, SeededTable)
{
    for (int index = 0; index < 240; ++index)
        check_case(draw_case(index), GetParam());
}

TEST_P(FastVsReference, ToleranceThatFiresMidRun)
{
    // The gap after a capped run of k iterations, just exceeded by tol,
    // stops a longer run at iteration k - 1 at the latest.
    for (int index = 0; index < 40; ++index) {
        Case c = draw_case(1000 + index);
        c.f = test_image(c.M, c.N, 0, static_cast<std::uint64_t>(index) + 50);
        c.eps = 1e-2;
        c.alpha = 0.05 * std::sqrt(static_cast<double>(c.M) * c.N);
        c.L = 8.0 / c.eps;
        c.tol = -inf;
        c.max_iter = 5 + index * 3;
        const Outcome capped = run_reference(c);
        c.tol = std::nextafter(capped.gap, inf);
        c.max_iter += 100;
        c.label += " tol " + bits_of(c.tol);
        check_case(c, GetParam());
    }
}

TEST_P(FastVsReference, EdgeShapes)
{
    // Shapes whose product is positive although a side is not, and empty ones.
    struct Odd { std::int32_t M, N; };
    for (const Odd s : {Odd{-2, -3}, Odd{0, 5}, Odd{5, 0}, Odd{-1, 4}}) {
        Case c;
        c.M = s.M;
        c.N = s.N;
        const std::int32_t n = s.M * s.N;
        c.f = n > 0 ? test_image(n, 1, 0, 77) : std::vector<double>(1, 0.5);
        c.alpha = 0.3;
        c.tol = -inf;
        c.L = 8.0;
        c.eps = 1e-2;
        c.max_iter = 12;
        c.schedule = schedule_quadratic;
        c.label = std::to_string(s.M) + "x" + std::to_string(s.N);
        check_case(c, GetParam());
    }
}

// alpha at and around the distance r from a noisy image to its mean c: from
// r up the ball holds the constant image c, which every solve returns at
// once; below r the solve iterates as it always did.
TEST_P(FastVsReference, BallThatHoldsTheMeanImage)
{
    const std::int32_t M = 23, N = 17, n = M * N, one = 1;
    const std::vector<double> f = test_image(M, N, 0, 91);
    double sum = 0.0;
    for (std::int32_t p = 0; p < n; ++p)
        sum = sum + f[p];
    const double c = sum / n;
    std::vector<double> diff(f.size());
    for (std::int32_t p = 0; p < n; ++p)
        diff[p] = f[p] - c;
    const double r = vec_norm2(n, diff.data(), one);

    for (const double factor : {0.5, 0.99, 1.0, 1.01, 2.0, 1000.0})
        for (const weight_schedule schedule : {schedule_quadratic, schedule_linear}) {
            Case k;
            k.M = M;
            k.N = N;
            k.f = f;
            k.alpha = factor * r;
            k.tol = -inf;
            k.L = 8.0 / 1e-2;
            k.eps = 1e-2;
            k.max_iter = 60;
            k.schedule = schedule;
            k.label = "alpha " + std::to_string(factor) + " r, " +
                      (schedule == schedule_quadratic ? "quadratic" : "linear");
            check_case(k, GetParam());
            const Outcome ref = run_reference(k);
            if (factor >= 1.0) {
                EXPECT_TRUE(same_bits(ref.u, std::vector<double>(f.size(), c))) << k.label;
                EXPECT_TRUE(same_bits(ref.iterations, 0.0)) << k.label;
                EXPECT_TRUE(same_bits(ref.gap, 0.0)) << k.label;
            } else {
                EXPECT_EQ(ref.iterations, 60.0) << k.label;
            }
        }
}

TEST_P(FastVsReference, TvPassMatchesTheReference)
{
    for (int index = 0; index < 200; ++index) {
        const Size size = sizes[index % (sizeof sizes / sizeof sizes[0])];
        const std::vector<double> u =
            test_image(size.M, size.N, index % 6, static_cast<std::uint64_t>(index) + 900);
        const double eps_choices[] = {1e-2, 0.5, 0.0, -1.0, nan_value, 1e300};
        const double eps = eps_choices[index % 6];
        std::vector<double> ref_grad(u.size(), 3.0);
        double scratch[2];
        const double ref_tv = ref_tv_pass(u.data(), size.M, size.N, eps, ref_grad.data(), scratch);
        std::vector<std::pair<const char*, tv_pass_fn>> variants;
        if (taken_now(tv_pass_kernel_table(), GetParam()))
            variants.push_back({"tv_pass", tv_pass});
        const kernel_set<tv_pass_fn>& set = set_named(tv_pass_kernel_table(), GetParam());
        variants.push_back({set.name, set.kernels});
        for (const auto& variant : variants) {
            std::vector<double> grad(u.size(), -3.0);
            const double tv = variant.second(u.data(), size.M, size.N, eps, grad.data(), scratch);
            EXPECT_TRUE(same_result(tv, ref_tv)) << variant.first << " " << size.M << "x" << size.N
                                               << ": " << bits_of(tv) << " vs " << bits_of(ref_tv);
            EXPECT_TRUE(same_result(grad, ref_grad)) << variant.first << " " << size.M << "x"
                                                   << size.N << " eps " << eps;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachSet, FastVsReference, ::testing::ValuesIn(kernel_set_names()),
                         kernel_set_test_name);

} // namespace
