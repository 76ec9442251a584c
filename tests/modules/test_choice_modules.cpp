// pixtv_sigma and pixtv_alpha on the embedded host: loaded and called as a
// real host calls them, their outputs compared bit for bit with direct calls
// of noise_sigma and choose_alpha, and their refusals checked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/noise_sigma.h"
#include "core/normal_stream.h"
#include "tests/embedded_host/mex_host.h"
#include "tests/modules/support/module_calls.h"
#include "tests/support/bits.h"
#include "tv/choose_alpha.h"

namespace {

// The function-local static loads the module on the first call and returns the same entry
// afterwards, so the load happens inside the first test that needs it and not before main.
mex_entry pixtv_sigma()
{
    static const mex_entry entry = load_module_entry(PIXTV_SIGMA_MODULE);
    return entry;
}

// Works like pixtv_sigma, with a static of its own, so each of the two modules is loaded once and
// independently of the other.
mex_entry pixtv_alpha()
{
    static const mex_entry entry = load_module_entry(PIXTV_ALPHA_MODULE);
    return entry;
}

// Pages of four flat squares with seeded noise of 0.05, 0.1, 0.15, ...
std::vector<double> pages(std::int32_t M, std::int32_t N, std::int32_t P)
{
    // The cast comes first so that the whole product is formed in std::size_t and not in 32-bit
    // integers.
    std::vector<double> f(static_cast<std::size_t>(M) * N * P);
    // The raw noise goes into f first. The loop below then reads each value as noise and
    // overwrites it with the finished pixel.
    normal_fill(f.data(), f.size(), 3);
    for (std::int32_t p = 0; p < P; ++p)
        for (std::int32_t j = 0; j < N; ++j)
            for (std::int32_t i = 0; i < M; ++i) {
                // True when exactly one of the two tests holds, so diagonally opposite squares
                // share a level. With M = 40 and N = 36, pixel (0, 0) gives true != true and is
                // dark, while pixel (0, 20) gives true != false and is bright.
                const bool bright = (i < M / 2) != (j < N / 2);
                double& x = f[static_cast<std::size_t>(i) + static_cast<std::size_t>(M) * j +
                              static_cast<std::size_t>(M) * N * p];
                // The x on the right is still the raw noise. Page p = 2 scales it by 0.05 * 3 =
                // 0.15, so the pages differ in noise level and their separate estimates can be
                // told apart.
                x = (bright ? 0.8 : 0.2) + 0.05 * (p + 1) * x;
            }
    return f;
}

// The single output of a call that must succeed, as a vector.
std::vector<double> output(const mex_call_result& r, std::size_t k, std::size_t M,
                           std::size_t N)
{
    // EXPECT is used because the ASSERT macros need a function returning void. A raised call or a
    // missing output k yields an empty vector, which then fails the caller's comparison or size
    // check without reading any output.
    EXPECT_FALSE(r.raised) << r.error_id << ": " << r.error_message;
    if (r.raised || r.outputs.size() <= k)
        return {};
    const mxArray* a = r.outputs[k];
    EXPECT_EQ(mxGetM(a), M);
    EXPECT_EQ(mxGetN(a), N);
    // The values are copied out, so the result stays usable after the caller destroys the outputs.
    return std::vector<double>(mxGetPr(a), mxGetPr(a) + M * N);
}

// The expected values come from direct calls of noise_sigma on the same doubles that the host
// arrays are built from, so equality of bits is a fair demand.
TEST(PixtvSigma, ImageVolumeAndPagesAsTheCoreGivesThem)
{
    const std::int32_t M = 40, N = 36, P = 3;
    const std::vector<double> f = pages(M, N, P);
    std::vector<double> per_page(P);
    // Each page is passed as a one-page image of its own. It starts M * N * p doubles into f: with
    // 40 x 36 = 1440 pixels a page, page 2 starts at 2880.
    for (std::int32_t p = 0; p < P; ++p)
        ASSERT_EQ(noise_sigma(f.data() + static_cast<std::size_t>(M) * N * p, M, N, 1,
                              per_page[p]),
                  noise_ok);
    // One call over all P pages gives a single number, the value expected when per_page is absent
    // or 0.
    double pooled = 0.0;
    ASSERT_EQ(noise_sigma(f.data(), M, N, P, pooled), noise_ok);

    mxArray* image = mex_host_double(M, N, f.data());
    // M, N and P are constants known at compile time, so the braces accept them as mwSize without
    // a cast.
    const mwSize dims[3] = {M, N, P};
    mxArray* volume = mex_host_double_nd(dims, 3, f.data());
    mxArray* yes = mex_host_scalar(1.0);
    mxArray* no = mex_host_scalar(0.0);
    // The length of expected also sets the shape asked of the output: one row with that many
    // columns, so 1 x 1 for a pooled value and 1 x 3 for the three pages.
    struct call_case {
        std::vector<mxArray*> inputs;
        std::vector<double> expected;
    };
    // The image is built from the first M * N values of f, which is page 0, hence per_page[0]. A
    // per_page of 0 must act like leaving it out.
    const call_case cases[] = {
        {{image}, {per_page[0]}},
        {{volume}, {pooled}},
        {{volume, no}, {pooled}},
        {{volume, yes}, per_page},
    };
    for (const call_case& c : cases) {
        const mex_call_result r = checked_call(pixtv_sigma(), 1, c.inputs);
        EXPECT_TRUE(same_bits(output(r, 0, 1, c.expected.size()), c.expected));
        destroy_outputs(r);
    }
    // The cases share these arrays, so they are released only after the last call.
    destroy_all({image, volume, yes, no});
}

// Each call breaks one rule, and both the identifier and the full message text are compared, so
// rewording a message in the module means changing it here too.
TEST(PixtvSigma, RefusesBadCallsWithIdentifiers)
{
    // Just below the limit: 6 x 6 patches at step 3 fit (26 - 6) / 3 + 1 = 7 times along a side in
    // whole numbers, giving 49. At 27 pixels they fit 8 times, giving 64, which meets the minimum
    // of 50.
    mxArray* small = mex_host_double(26, 26, nullptr);
    mxArray* good = mex_host_double(30, 30, nullptr);
    mxArray* single = mex_host_array(mxSINGLE_CLASS, 30, 30, mxREAL);
    const mwSize dims4[4] = {30, 30, 2, 2};
    mxArray* four = mex_host_array_nd(mxDOUBLE_CLASS, dims4, 4);
    const std::string too_small =
        "pixtv_sigma: input f is 26x26x1, too small to estimate the noise from: it gives 49 "
        "patches of 6x6 pixels on a grid of step 3, and the estimate needs at least 50, which "
        "a square image has from 27x27 pixels (a volume pools the patches of its pages)";
    expect_refused(pixtv_sigma(), 1, {small}, "pixtv_sigma:tooSmall", too_small, "");
    expect_refused(pixtv_sigma(), 1, {}, "pixtv_sigma:notEnoughInputs",
                   "pixtv_sigma: needs the image f: sigma = pixtv_sigma(f)", "");
    // Only the count is wrong here; the same array may stand in all three places because the
    // refusal concerns how many inputs there are.
    expect_refused(pixtv_sigma(), 1, {good, good, good}, "pixtv_sigma:tooManyInputs",
                   "pixtv_sigma: takes at most 2 inputs, f and per_page, but 3 were given", "");
    expect_refused(pixtv_sigma(), 2, {good}, "pixtv_sigma:tooManyOutputs",
                   "pixtv_sigma: has one output, sigma, but 2 were asked for", "");
    expect_refused(pixtv_sigma(), 1, {single}, "pixtv_sigma:badInput",
                   "pixtv_sigma: input f must be a real double matrix or 3-D array, but a "
                   "single array was given",
                   "");
    expect_refused(pixtv_sigma(), 1, {four}, "pixtv_sigma:badInput",
                   "pixtv_sigma: input f must be a real double matrix or 3-D array, but a "
                   "4-D double array was given",
                   "");
    destroy_all({small, good, single, four});
}

// The direct solves repeat the values the module must fill in for inputs left out, so this test
// also pins those defaults.
TEST(PixtvAlpha, AlphaAndImageAsTheCoreGivesThem)
{
    const std::int32_t M = 48, N = 40;
    const std::vector<double> f = pages(M, N, 1);
    double sigma = 0.0;
    ASSERT_EQ(noise_sigma(f.data(), M, N, 1, sigma), noise_ok);
    // The parameters come in a different order from those of choose_alpha, where tol and L precede
    // eps. All are doubles, so a swap would compile unnoticed.
    auto direct = [&](double s, double eps, double L, double tol, std::int32_t max_iter,
                      weight_schedule schedule, std::vector<double>& u) {
        // Gives u the size of the image and clears what an earlier solve may have left in it.
        u.assign(f.size(), 0.0);
        alpha_choice choice;
        EXPECT_EQ(choose_alpha(u.data(), f.data(), s, tol, L, eps, M, N, max_iter, schedule,
                               alpha_search{}, choice),
                  alpha_ok);
        return choice.alpha;
    };
    const double n = static_cast<double>(M) * N;
    std::vector<double> u_default, u_given, u_other;
    // These are the defaults the module must use. The tolerance depends on the image size: n = 48
    // * 40 = 1920 gives 1920 * 0.01 / 4 = 4.8.
    const double alpha_default = direct(sigma, 0.01, 800.0, n * 0.01 / 4, 2000,
                                        schedule_quadratic, u_default);
    const double alpha_given = direct(0.06, 0.01, 800.0, n * 0.01 / 4, 2000,
                                      schedule_quadratic, u_given);
    // Each value after f differs from the default, so an input that was ignored or read from the
    // wrong position could change the result.
    const double alpha_other = direct(0.06, 0.02, 300.0, 5.0, 40, schedule_linear, u_other);

    mxArray* image = mex_host_double(M, N, f.data());
    mxArray* empty = mex_host_double(0, 0, nullptr);
    mxArray* s = mex_host_scalar(0.06);
    struct call_case {
        std::vector<mxArray*> inputs;
        double alpha;
        const std::vector<double>* u;
    };
    // The order is that of the module's inputs: f, sigma, tol, L, eps, max_iter, schedule. The
    // final 0 must select schedule_linear.
    const std::vector<mxArray*> others = {image, s, mex_host_scalar(5.0), mex_host_scalar(300.0),
                                          mex_host_scalar(0.02), mex_host_scalar(40.0),
                                          mex_host_scalar(0.0)};
    // An empty array must count as an input left out, whether it stands for sigma alone or for all
    // six optional inputs.
    const call_case cases[] = {
        {{image}, alpha_default, &u_default},
        {{image, empty}, alpha_default, &u_default},
        {{image, empty, empty, empty, empty, empty, empty}, alpha_default, &u_default},
        {{image, s}, alpha_given, &u_given},
        {others, alpha_other, &u_other},
    };
    for (const call_case& c : cases) {
        const mex_call_result r = checked_call(pixtv_alpha(), 2, c.inputs);
        EXPECT_TRUE(same_bits(output(r, 0, 1, 1), std::vector<double>{c.alpha}));
        EXPECT_TRUE(same_bits(output(r, 1, M, N), *c.u));
        destroy_outputs(r);
        // One output: alpha alone.
        const mex_call_result one = checked_call(pixtv_alpha(), 1, c.inputs);
        // Alpha must have the same bits whether or not the image u is asked for.
        EXPECT_TRUE(same_bits(output(one, 0, 1, 1), std::vector<double>{c.alpha}));
        destroy_outputs(one);
    }
    // The list others also holds image and s, so this releases them too and only empty is left for
    // the next line.
    destroy_all(others);
    destroy_all({empty});
}

TEST(PixtvAlpha, RefusesBadCallsWithIdentifiers)
{
    mxArray* good = mex_host_double(30, 30, nullptr);  // constant: no noise
    // With 6 x 6 patches at step 3 a side of 20 fits 5, so 25 patches in all, short of 50. No
    // sigma is given in the call that uses it, so the estimate would be needed.
    mxArray* small = mex_host_double(20, 20, nullptr);
    mxArray* empty = mex_host_double(0, 0, nullptr);
    mxArray* zero = mex_host_scalar(0.0);
    mxArray* nan = mex_host_scalar(std::nan(""));
    expect_refused(pixtv_alpha(), 1, {}, "pixtv_alpha:notEnoughInputs",
                   "pixtv_alpha: needs the image f: alpha = pixtv_alpha(f)", "");
    // The zeros are themselves refused as sigma further down, so this identifier also shows that
    // the number of inputs is judged before their values. The same holds for the output count in
    // the next call.
    expect_refused(pixtv_alpha(), 1, {good, zero, zero, zero, zero, zero, zero, zero},
                   "pixtv_alpha:tooManyInputs",
                   "pixtv_alpha: takes at most 7 inputs, f, sigma, tol, L, eps, max_iter and "
                   "schedule, but 8 were given",
                   "");
    expect_refused(pixtv_alpha(), 3, {good, zero}, "pixtv_alpha:tooManyOutputs",
                   "pixtv_alpha: has two outputs, alpha and u, but 3 were asked for", "");
    expect_refused(pixtv_alpha(), 1, {good, zero}, "pixtv_alpha:badInput",
                   "pixtv_alpha: input sigma must be a finite number > 0, but 0 was given", "");
    expect_refused(pixtv_alpha(), 1, {good, nan}, "pixtv_alpha:badInput",
                   "pixtv_alpha: input sigma must be a finite number > 0, but nan was given",
                   "");
    // An empty array means a default for the later inputs, but f has none and must be refused.
    expect_refused(pixtv_alpha(), 1, {empty}, "pixtv_alpha:badInput",
                   "pixtv_alpha: input f must not be empty", "");
    expect_refused(pixtv_alpha(), 1, {small}, "pixtv_alpha:tooSmall",
                   "pixtv_alpha: input f is 20x20, too small to estimate the noise from (at "
                   "least 27x27 pixels for a square image); give sigma",
                   "");
    // A 30 x 30 image holds 9 * 9 = 81 patches, enough for an estimate, so the refusal comes from
    // the estimate being 0 and not from the size.
    expect_refused(pixtv_alpha(), 1, {good}, "pixtv_alpha:noNoise",
                   "pixtv_alpha: the noise estimate of f is 0, so there is no noise to "
                   "remove; give sigma",
                   "");
    destroy_all({good, small, empty, zero, nan});
}

}  // namespace

namespace {

// Here the expected values are fixed bit patterns and not direct calls, so a change in the core
// that alters the last bit fails this test even though module and core still agree.
TEST(PixtvChoiceModules, GiveTheRecordedBitsThatOctavesBuildGivesToo)
{
    // The image of tests/octave/test_choice.m, made by the same exact steps.
    const std::int32_t n = 40;
    std::vector<double> g(n * n);
    for (std::int32_t k = 0; k < n * n; ++k) {
        // Storage runs down the columns: k = 41 is row 1 of column 1.
        const std::int32_t i = k % n, j = k / n;
        const double base = (i < 20) != (j < 20) ? 0.8 : 0.2;
        // The cast makes the whole product 64-bit. At k = 1599 it is 20247307119, far beyond a
        // 32-bit integer. The remainder lies in 0..1008 and converts to double exactly.
        const double r = static_cast<double>((static_cast<std::int64_t>(k) * k * 7919) % 1009);
        // The added term runs from -0.05 at r = 0 to just under 0.05 at r = 1008. For k = 1, r =
        // 7919 % 1009 = 856, so the pixel is about 0.2 + 0.0348.
        g[k] = base + 0.1 * (r / 1009.0 - 0.5);
    }
    mxArray* image = mex_host_double(n, n, g.data());
    const mex_call_result s = checked_call(pixtv_sigma(), 1, {image});
    const std::vector<double> sigma = output(s, 0, 1, 1);
    // Must stop the test on failure, because output returns an empty vector for a failed call and
    // sigma[0] would then be read out of bounds.
    ASSERT_EQ(sigma.size(), 1u);
    EXPECT_EQ(bit_pattern(sigma[0]), 0x3f9cac231849eac9ULL)
        << std::hex << bit_pattern(sigma[0]);
    // Only the image is given, so the recorded alpha depends on the module's own noise estimate
    // and on all its defaults.
    const mex_call_result a = checked_call(pixtv_alpha(), 1, {image});
    const std::vector<double> alpha = output(a, 0, 1, 1);
    ASSERT_EQ(alpha.size(), 1u);
    EXPECT_EQ(bit_pattern(alpha[0]), 0x3ff0b379535caeb8ULL)
        << std::hex << bit_pattern(alpha[0]);
    destroy_outputs(s);
    destroy_outputs(a);
    destroy_all({image});
}

}  // namespace
