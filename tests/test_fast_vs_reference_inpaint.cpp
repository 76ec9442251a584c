// The fast inpainting solvers against their reference forms, bit for bit,
// over a seeded table of odd sizes, special pixel values, index lists
// (sorted or not, with duplicates, overlaps and empty lists) and
// parameters, some cases ended by the tolerance or by an interrupt at a
// drawn iteration. Once per kernel set of the build (a set this CPU cannot
// run is skipped), not only the one the solvers pick, which is checked in
// its set's case. trp_solve is checked against its reference form on random
// problems, taking each set in turn: x, mu, the work array and the
// messages.
//
// The interrupts come from the hook of tests/support/interrupt_at_poll.h, so
// reference and fast solver see them in the same iteration.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/trp_kernels.h"
#include "core/trp_solve.h"
#include "tests/reference/ref_solve_inpaint_balls.h"
#include "tests/reference/ref_solve_inpaint_fixed.h"
#include "tests/reference/ref_trp_solve.h"
#include "tests/support/bits.h"
#include "tests/support/capture_sink.h"
#include "tests/support/images.h"
#include "tests/support/interrupt_at_poll.h"
#include "tests/support/kernel_sets.h"
#include "tests/support/solve_compare.h"
#include "tv/inpaint_sweep.h"
#include "tv/solve_inpaint_balls.h"
#include "tv/solve_inpaint_fixed.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan_value = std::numeric_limits<double>::quiet_NaN();

using index_list = std::vector<std::int32_t>;

struct Size { std::int32_t M, N; };
const Size sizes[] = {{1, 1},  {1, 9},  {9, 1},   {2, 2},   {3, 5},   {5, 3},   {2, 7},
                      {7, 2},  {4, 4},  {5, 8},   {6, 6},   {9, 9},   {8, 33},  {33, 9},
                      {2, 50}, {50, 2}, {17, 13}, {13, 17}, {64, 48}, {31, 40}, {7, 5},
                      {-2, -3}, {0, 5}, {5, 0}};

// A noisy scene; some images carry NaN, +-Inf, -0 or a wide range.
std::vector<double> draw_image(std::int32_t M, std::int32_t N, uniform_stream& rng, int& kind)
{
    const std::int32_t n = M * N;
    // Shapes with a side of 0 or below: n pixels as one column, or none.
    std::vector<double> f = n <= 0 ? std::vector<double>(1, 0.25)
                            : M > 0 ? noisy_scene(M, N, 0.2, rng.state)
                                    : noisy_scene(n, 1, 0.2, rng.state);
    kind = add_special_values(f, rng);
    return f;
}

// How the lists are drawn; `cover` makes every pixel listed at least once
// (the two-ball solver's precondition).
enum list_kind { sorted_split, shuffled, sorted_with_repeats, centred_block, region_empty,
                 data_empty, list_kinds };

const char* list_kind_name(int kind)
{
    static const char* const names[] = {"sorted split", "shuffled", "sorted with repeats",
                                        "centred block", "region empty", "data empty"};
    return names[kind];
}

void draw_lists(std::int32_t M, std::int32_t N, int kind, bool cover, uniform_stream& rng,
                index_list& region, index_list& data)
{
    const std::int32_t n = M * N;
    region.clear();
    data.clear();
    const double share = 0.1 + 0.8 * rng.uniform();
    for (std::int32_t p = 0; p < n; ++p) {
        bool in_region, in_data;
        if (kind == centred_block && M > 0) {
            const std::int32_t k = p % M, j = p / M;
            in_region = k >= M / 4 && k < M - M / 4 && j >= N / 4 && j < N - N / 4;
            in_data = !in_region;
        } else if (kind == region_empty) {
            in_region = false;
            in_data = cover || rng.pick(4) != 0;
        } else if (kind == data_empty) {
            in_region = cover || rng.pick(4) != 0;
            in_data = false;
        } else {
            in_region = rng.uniform() < share;
            // Some pixels in both lists; without cover some in neither.
            const int roll = rng.pick(10);
            in_data = in_region ? roll == 0 : (cover || roll != 0);
        }
        if (in_region)
            region.push_back(p);
        if (in_data)
            data.push_back(p);
    }
    if (kind == sorted_with_repeats || kind == shuffled) {
        for (index_list* list : {&region, &data}) {
            const std::size_t size = list->size();
            for (std::size_t r = 0; r < size / 5 + 1 && size > 0; ++r)
                list->push_back((*list)[static_cast<std::size_t>(rng.pick(static_cast<int>(size)))]);
            if (kind == sorted_with_repeats)
                std::sort(list->begin(), list->end());
        }
    }
    if (kind == shuffled)
        for (index_list* list : {&region, &data})
            for (std::size_t a = list->size(); a > 1; --a)
                std::swap((*list)[a - 1], (*list)[static_cast<std::size_t>(rng.pick(static_cast<int>(a)))]);
}

enum solver_kind { fixed_data, two_balls };

struct Case {
    solver_kind solver;
    std::int32_t M, N, max_iter;
    std::vector<double> f;
    index_list region, data;
    double data_radius, region_radius, region_centre, tol, L, eps;
    int interrupt_poll;  // 0: none
    std::string label;
};

using Outcome = solve_outcome;

Outcome run(const Case& c, const inpaint_kernels* kernels, bool reference)
{
    Outcome o{solve_no_memory, std::vector<double>(c.f.size(), -5.0), -1.0, -1.0};
    const std::vector<double> f_before = c.f;
    const index_list region_before = c.region, data_before = c.data;
    const auto n_region = static_cast<std::int32_t>(c.region.size());
    const auto n_data = static_cast<std::int32_t>(c.data.size());
    const std::int32_t* r = c.region.data();
    const std::int32_t* d = c.data.data();
    interrupt_at_poll(c.interrupt_poll);
    if (c.solver == fixed_data) {
        if (reference)
            o.status = ref_solve_inpaint_fixed(o.u.data(), c.f.data(), r, d, c.region_radius,
                                               c.region_centre, c.tol, c.L, c.eps, c.M, c.N,
                                               n_region, n_data, c.max_iter, o.iterations, o.gap);
        else if (kernels)
            o.status = solve_inpaint_fixed_using(*kernels, o.u.data(), c.f.data(), r, d,
                                                 c.region_radius, c.region_centre, c.tol, c.L,
                                                 c.eps, c.M, c.N, n_region, n_data, c.max_iter,
                                                 o.iterations, o.gap);
        else
            o.status = solve_inpaint_fixed(o.u.data(), c.f.data(), r, d, c.region_radius,
                                           c.region_centre, c.tol, c.L, c.eps, c.M, c.N,
                                           n_region, n_data, c.max_iter, o.iterations, o.gap);
    } else {
        if (reference)
            o.status = ref_solve_inpaint_balls(o.u.data(), c.f.data(), r, d, c.data_radius,
                                               c.region_radius, c.region_centre, c.tol, c.L,
                                               c.eps, c.M, c.N, n_region, n_data, c.max_iter,
                                               o.iterations, o.gap);
        else if (kernels)
            o.status = solve_inpaint_balls_using(*kernels, o.u.data(), c.f.data(), r, d,
                                                 c.data_radius, c.region_radius,
                                                 c.region_centre, c.tol, c.L, c.eps, c.M, c.N,
                                                 n_region, n_data, c.max_iter, o.iterations,
                                                 o.gap);
        else
            o.status = solve_inpaint_balls(o.u.data(), c.f.data(), r, d, c.data_radius,
                                           c.region_radius, c.region_centre, c.tol, c.L, c.eps,
                                           c.M, c.N, n_region, n_data, c.max_iter, o.iterations,
                                           o.gap);
    }
    interrupt_at_poll(0);
    EXPECT_TRUE(same_bits(c.f, f_before)) << c.label << ": f was written";
    EXPECT_EQ(c.region, region_before) << c.label;
    EXPECT_EQ(c.data, data_before) << c.label;
    return o;
}

// Checks the kernel set `set_name` and, if the solvers take that set now,
// the solver itself against the reference; returns the latter.
Outcome check_case(const Case& c, const std::string& set_name)
{
    const Outcome ref = run(c, nullptr, true);
    if (c.interrupt_poll > 0 && ref.iterations < c.max_iter) {
        EXPECT_LE(ref.iterations, c.interrupt_poll - 1.0) << c.label;
    }
    if (taken_now(inpaint_kernel_table(), set_name))
        expect_same_outcome(ref, run(c, nullptr, false), c.label + " [solver]");
    const kernel_set<inpaint_kernels>& set = set_named(inpaint_kernel_table(), set_name);
    expect_same_outcome(ref, run(c, &set.kernels, false), c.label + " [" + set.name + "]");
    return ref;
}

// A seeded draw of one case. Most cases are ordinary so that the solve
// runs long enough to matter; the rest bend one parameter to an edge.
// The parameters a user would pick for the case's image and lists, with no
// tolerance and no interrupt: every run goes to its cap.
void use_realistic_parameters(Case& c)
{
    c.eps = 1e-2;
    c.L = 8.0 / c.eps;
    c.region_radius = 0.2 * std::sqrt(static_cast<double>(c.region.size()));
    c.data_radius = 0.05 * std::sqrt(static_cast<double>(c.data.size()));
    c.region_centre = 0.5;
    c.tol = -inf;
    c.interrupt_poll = 0;
}

Case draw_case(solver_kind solver, int index)
{
    uniform_stream rng{0x9E3779B97F4A7C15ULL ^ (static_cast<std::uint64_t>(index) * 1000003ULL +
                                     (solver == two_balls ? 77 : 0))};
    const Size size = sizes[index % (sizeof sizes / sizeof sizes[0])];
    Case c;
    c.solver = solver;
    c.M = size.M;
    c.N = size.N;
    int image_kind = 0;
    c.f = draw_image(c.M, c.N, rng, image_kind);
    const int lists = rng.pick(list_kinds);
    draw_lists(c.M, c.N, lists, solver == two_balls, rng, c.region, c.data);
    const double n_region = static_cast<double>(c.region.size());
    const double n_data = static_cast<double>(c.data.size());
    const double eps_choices[] = {1e-2, 1e-3, 0.5, 0.0, -0.25, nan_value};
    c.eps = eps_choices[rng.pick(3) == 0 ? rng.pick(6) : rng.pick(3)];
    const double region_radius_choices[] = {0.2 * std::sqrt(n_region), 1e6, 0.0, nan_value,
                                            -0.5};
    c.region_radius = region_radius_choices[rng.pick(4) == 0 ? rng.pick(5) : rng.pick(2)];
    const double data_radius_choices[] = {0.05 * std::sqrt(n_data), 1e6, 0.0, nan_value, inf};
    c.data_radius = data_radius_choices[rng.pick(4) == 0 ? rng.pick(5) : rng.pick(2)];
    const double centre_choices[] = {0.5, 0.0, -3.0, nan_value, inf};
    c.region_centre = centre_choices[rng.pick(4) == 0 ? rng.pick(5) : rng.pick(2)];
    const double L_choices[] = {8.0 / 1e-2, 8.0, 1.0, 0.0, -2.0, nan_value};
    c.L = L_choices[rng.pick(4) == 0 ? rng.pick(6) : rng.pick(3)];
    const int iter_choices[] = {0, 1, 2, 3, 7, 40, 150, 300, -1};
    c.max_iter = iter_choices[rng.pick(9)];
    const double n = static_cast<double>(c.f.size());
    c.tol = rng.pick(3) == 0 ? 1e-4 * n : -inf;
    c.interrupt_poll = rng.pick(4) == 0 ? 1 + rng.pick(c.max_iter > 0 ? c.max_iter + 2 : 3) : 0;
    char text[300];
    std::snprintf(text, sizeof text,
                  "%s case %d: %dx%d image %d lists %s (%zu, %zu) radii %g %g centre %g tol %g "
                  "L %g eps %g max_iter %d poll %d",
                  solver == fixed_data ? "fixed" : "balls", index, c.M, c.N, image_kind,
                  list_kind_name(lists), c.region.size(), c.data.size(), c.region_radius,
                  c.data_radius, c.region_centre, c.tol, c.L, c.eps, c.max_iter,
                  c.interrupt_poll);
    c.label = text;
    return c;
}

class FastVsReferenceInpaint : public each_kernel_set {};

TEST_P(FastVsReferenceInpaint, SeededTable)
{
    for (solver_kind solver : {fixed_data, two_balls})
        for (int index = 0; index < 300; ++index)
            check_case(draw_case(solver, index), GetParam());
}

TEST_P(FastVsReferenceInpaint, LargerImagesWithListsInPixelOrder)
{
    // Lists in pixel order let the fast sweeps take entries column by
    // column, blend inside the sweep and keep only a few gradient columns;
    // runs of consecutive pixels cross column ends at these sizes.
    const Size larger[] = {{131, 97}, {64, 61}, {37, 200}, {256, 5}};
    int index = 0;
    for (solver_kind solver : {fixed_data, two_balls})
        for (const Size size : larger)
            for (int kind : {centred_block, sorted_split, region_empty, data_empty}) {
                uniform_stream rng{0xC0FFEEULL + static_cast<std::uint64_t>(index++)};
                Case c;
                c.solver = solver;
                c.M = size.M;
                c.N = size.N;
                c.f = noisy_scene(c.M, c.N, 0.2, rng.state);
                draw_lists(c.M, c.N, kind, solver == two_balls, rng, c.region, c.data);
                use_realistic_parameters(c);
                c.max_iter = 25;
                c.label = std::string(solver == fixed_data ? "fixed" : "balls") + " " +
                          std::to_string(c.M) + "x" + std::to_string(c.N) + " " +
                          list_kind_name(kind);
                check_case(c, GetParam());
            }
}

TEST_P(FastVsReferenceInpaint, ToleranceThatFiresMidRun)
{
    // The gap after a capped run of k iterations, just exceeded by tol,
    // stops a longer run at iteration k - 1 at the latest.
    for (solver_kind solver : {fixed_data, two_balls})
        for (int index = 0; index < 30; ++index) {
            Case c = draw_case(solver, 2000 + index);
            use_realistic_parameters(c);
            c.max_iter = 5 + index * 3;
            const Outcome capped = run(c, nullptr, true);
            c.tol = std::nextafter(capped.gap, inf);
            c.max_iter += 100;
            c.label += " tol " + bits_of(c.tol);
            const Outcome ref = check_case(c, GetParam());
            if (std::isfinite(capped.gap)) {
                EXPECT_LT(ref.iterations, c.max_iter - 100.0) << c.label;
            }
        }
}

TEST_P(FastVsReferenceInpaint, InterruptAtEveryEarlyPoll)
{
    for (solver_kind solver : {fixed_data, two_balls})
        for (int poll = 1; poll <= 12; ++poll) {
            Case c = draw_case(solver, 3000 + poll);
            c.eps = 1e-2;
            c.L = 8.0 / c.eps;
            c.tol = -inf;
            c.max_iter = 10;  // polls 11 and 12 are never reached
            c.interrupt_poll = poll;
            c.label += " interrupted";
            const Outcome ref = check_case(c, GetParam());
            EXPECT_EQ(ref.iterations, std::min(poll - 1, 10)) << c.label;
        }
}

INSTANTIATE_TEST_SUITE_P(EachSet, FastVsReferenceInpaint,
                         ::testing::ValuesIn(kernel_set_names()), kernel_set_test_name);

// ---- trp_solve ----------------------------------------------------------------

const double trp_sentinel = -123.25;

struct TrpOutcome {
    std::vector<double> x, w2;
    double mu;
    std::string trace;
};

using trp_fn = void (*)(const double*, const double*, double, double&, double*, std::int32_t,
                        double*);

TrpOutcome run_trp(trp_fn solve, const std::vector<double>& g, const std::vector<double>& lam,
                   double delta)
{
    const std::size_t size = std::max<std::size_t>(g.size(), 1);
    TrpOutcome o{std::vector<double>(size, trp_sentinel), std::vector<double>(size, trp_sentinel),
                 trp_sentinel, ""};
    clear_captured_output();
    solve(g.data(), lam.data(), delta, o.mu, o.w2.data(), static_cast<std::int32_t>(g.size()),
          o.x.data());
    o.trace = captured_trace();
    return o;
}

class FastVsReferenceTrp : public each_kernel_set {};

// trp_solve taking the set of the case (PIXTV_KERNELS), which it reads when
// a solve starts.
TEST_P(FastVsReferenceTrp, RandomProblems)
{
    const forced_kernels forced(GetParam().c_str());
    uniform_stream rng{4242};
    // Every length up to 9 meets each tail of the two- and four-wide passes.
    const int lengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 31, 100, 1000, 1001, 4097};
    const int length_count = static_cast<int>(sizeof lengths / sizeof lengths[0]);
    // How often the table reaches each way out of the solver.
    int interior = 0, on_bound = 0, shortfall = 0, nan_mu = 0;
    for (int index = 0; index < 40 * length_count; ++index) {
        const int n = lengths[index % length_count];
        std::vector<double> g(static_cast<std::size_t>(n)), lam(g.size());
        const int shape = rng.pick(11);
        for (std::size_t i = 0; i < g.size(); ++i) {
            g[i] = shape == 5 ? 0.0 : 2.0 * rng.uniform() - 1.0;
            // Positive, indefinite, with zeros, negative, or with a NaN.
            lam[i] = shape == 0 || shape == 5 || shape == 7 ? 0.5 + rng.uniform()
                     : shape == 1                          ? 2.0 * rng.uniform() - 1.0
                     : shape == 2 ? (rng.pick(3) == 0 ? 0.0 : rng.uniform())
                     : shape == 9 ? -0.1 - rng.uniform()
                                  : 0.1 + rng.uniform();
            // Zero g where lam is zero: no multiplier reaches a large bound.
            if (shape == 6 && rng.pick(3) == 0) {
                g[i] = 0.0;
                lam[i] = rng.pick(2) ? 0.0 : -0.0;
            }
            if (shape == 10 && rng.pick(4) == 0)
                g[i] = rng.pick(2) ? 0.0 : -0.0;
        }
        if (shape == 3 && n > 0)
            lam[static_cast<std::size_t>(rng.pick(2) ? 0 : rng.pick(n))] = nan_value;
        if (shape == 4 && n > 0)
            g[static_cast<std::size_t>(rng.pick(n))] = rng.pick(2) ? inf : nan_value;
        if (shape == 6 && n > 0) {
            const std::size_t i = static_cast<std::size_t>(rng.pick(n));
            g[i] = 0.0;
            lam[i] = 0.0;
        }
        if (shape == 8 && n > 0) {
            lam[static_cast<std::size_t>(rng.pick(n))] = rng.pick(2) ? inf : -inf;
            lam[static_cast<std::size_t>(rng.pick(n))] = -0.0;
        }
        const double delta_choices[] = {n * 0.01, n * 1.0, 1e-12, 0.0, 10.0 * n + 1.0, -1.0};
        double delta = delta_choices[rng.pick(6)];
        if (shape == 6)
            delta = 10.0 * n + 1.0;
        if (shape == 7) {
            // Exactly on the bound: the interior test just fails.
            double s = 0.0;
            for (std::size_t i = 0; i < g.size(); ++i)
                s = s + (g[i] / lam[i]) * (g[i] / lam[i]);
            delta = std::sqrt(s) * std::sqrt(s);
        }
        const TrpOutcome ref = run_trp(ref_trp_solve, g, lam, delta);
        const TrpOutcome got = run_trp(trp_solve, g, lam, delta);
        const std::string label = "problem " + std::to_string(index) + " n " + std::to_string(n) +
                                  " shape " + std::to_string(shape) + " delta " +
                                  std::to_string(delta);
        EXPECT_TRUE(same_result(ref.mu, got.mu)) << label << ": " << bits_of(ref.mu) << " vs "
                                                 << bits_of(got.mu);
        for (std::size_t i = 0; i < ref.x.size(); ++i) {
            EXPECT_TRUE(same_result(ref.x[i], got.x[i])) << label << " x[" << i << "]";
            EXPECT_TRUE(same_result(ref.w2[i], got.w2[i])) << label << " w2[" << i << "]";
        }
        EXPECT_EQ(ref.trace, got.trace) << label;
        const bool newton = n > 0 && ref.w2[0] != trp_sentinel;
        interior += n > 0 && !newton;
        on_bound += shape == 7 && n > 0 && newton;
        shortfall += !ref.trace.empty();
        nan_mu += std::isnan(ref.mu);
    }
    EXPECT_GT(interior, 0);
    EXPECT_GT(on_bound, 0);
    EXPECT_GT(shortfall, 0);
    EXPECT_GT(nan_mu, 0);
}

// trp_solve picks one set of kernels for this CPU; each set must give the
// plain loop's sums and w2.
TEST_P(FastVsReferenceTrp, EveryNewtonSumKernelMatchesThePlainLoop)
{
    const kernel_set<trp_kernels>& kernel = set_named(trp_kernel_table(), GetParam());
    uniform_stream rng{777};
    for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 33, 1001}) {
        std::vector<double> g(static_cast<std::size_t>(n)), lam(g.size());
        for (std::size_t i = 0; i < g.size(); ++i) {
            g[i] = 2.0 * rng.uniform() - 1.0;
            lam[i] = 2.0 * rng.uniform() - 0.5;
        }
        if (n > 2) {
            lam[1] = nan_value;
            g[2] = inf;
            lam[static_cast<std::size_t>(n - 1)] = -0.0;
        }
        for (double m : {0.75, -0.25, 0.0}) {
            std::vector<double> w2_plain(g.size());
            double s_plain = 0.0, t_plain = 0.0;
            for (std::size_t i = 0; i < g.size(); ++i) {
                w2_plain[i] = g[i] * g[i];
                const double d = lam[i] + m;
                const double d2 = d * d;
                s_plain = s_plain + w2_plain[i] / d2;
                t_plain = t_plain + w2_plain[i] / (d2 * d);
            }
            for (bool fill : {true, false}) {
                std::vector<double> w2 = fill ? std::vector<double>(g.size(), -5.0) : w2_plain;
                double s = -1.0, t = -1.0;
                kernel.kernels.newton_sums(g.data(), lam.data(), w2.data(), fill, m, n, s,
                                           t);
                const std::string label = std::string(kernel.name) + " n " +
                                          std::to_string(n) + " m " + std::to_string(m) +
                                          (fill ? " filling w2" : "");
                EXPECT_TRUE(same_result(s_plain, s)) << label << ": " << bits_of(s);
                EXPECT_TRUE(same_result(t_plain, t)) << label << ": " << bits_of(t);
                for (std::size_t i = 0; i < g.size(); ++i)
                    EXPECT_TRUE(same_bits(w2_plain[i], w2[i])) << label << " w2[" << i << "]";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachSet, FastVsReferenceTrp, ::testing::ValuesIn(kernel_set_names()),
                         kernel_set_test_name);

} // namespace
