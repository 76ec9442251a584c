// The volume solvers and tv_pass3 against their reference forms, bit for
// bit, over a seeded table of volumes (single slices, rows and columns, one
// voxel, sides that are no multiple of four), spacings, special values,
// index lists and parameters, some solves ended by the tolerance or by an
// interrupt at a drawn iteration (the hook of
// tests/support/interrupt_at_poll.h, so that both forms see it in the same
// iteration). Once per kernel set of the build (a set this CPU cannot run
// is skipped).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/reference/ref_solve_denoise3.h"
#include "tests/reference/ref_solve_inpaint_balls3.h"
#include "tests/reference/ref_solve_inpaint_fixed3.h"
#include "tests/reference/ref_tv_pass3.h"
#include "tests/support/bits.h"
#include "tests/support/images.h"
#include "tests/support/interrupt_at_poll.h"
#include "tests/support/kernel_sets.h"
#include "tests/support/solve_compare.h"
#include "tv/denoise3_sweep.h"
#include "tv/inpaint3_sweep.h"
#include "tv/solve_denoise3.h"
#include "tv/solve_inpaint_balls3.h"
#include "tv/solve_inpaint_fixed3.h"
#include "tv/tv_pass3.h"
#include "tv/tv_pass3_kernels.h"
#include "tv/volume.h"

namespace {

// Draws seeded volumes, index lists and parameters and compares the fast forms with the reference.
// A Case holds the whole input of one solve; run turns a Case and a solve_variant into an Outcome,
// and check_case runs the reference first, then what fast_variants returns for the kernel set
// under test. The three solvers share this path, with the solver field choosing the call. What
// lives outside a Case is the interrupt hook, which run arms just before a solve and clears just
// after it. The tv_pass3 test goes its own way and compares value and gradient directly.
const double inf = std::numeric_limits<double>::infinity();
const double nan_value = std::numeric_limits<double>::quiet_NaN();

using index_list = std::vector<std::int32_t>;

struct Size { std::int32_t M, N, P; };
// draw_case takes the entry at index modulo the 24 entries, so adding, removing or moving one
// changes what a case number stands for. Case 2000, for example, takes entry 8, which is 5x8x3.
const Size sizes[] = {{1, 1, 1}, {1, 1, 9},  {1, 9, 1},  {9, 1, 1},  {2, 2, 2},  {3, 5, 4},
                      {5, 3, 2}, {4, 4, 4},  {5, 8, 3},  {9, 9, 1},  {1, 7, 6},  {6, 1, 7},
                      {7, 6, 1}, {17, 13, 3}, {13, 3, 17}, {2, 2, 50}, {33, 4, 5}, {8, 8, 8},
                      {6, 7, 5}, {12, 5, 9}, {31, 2, 3},  {4, 1, 1},  {3, 3, 3},  {16, 9, 6}};

// The first three entries are mild, and LargerVolumes relies on that order by taking index % 3.
// The later ones stretch one axis: the inverse squares of (1e-3, 1, 1) are 1e6, 1 and 1.
const double spacings[][3] = {{1.0, 1.0, 1.0}, {1.0, 0.5, 2.0}, {0.3, 1.7, 2.9},
                              {1.0, 1.0, 1e6}, {1e-3, 1.0, 1.0}, {2.0, 2.0, 0.25}};

// A noisy volume; some carry NaN, +-Inf, -0, a constant or a wide range.
std::vector<double> draw_volume(const Size& s, uniform_stream& rng, int& kind)
{
    std::vector<double> f = noisy_volume(s.M, s.N, s.P, 0.2, rng.state);
    // The special values come from the same stream whose state seeded the noise, so one seed fixes
    // the whole volume. The kind goes back to the caller for its label.
    kind = add_special_values(f, rng);
    return f;
}

std::string size_text(const Size& s)
{
    return std::to_string(s.M) + "x" + std::to_string(s.N) + "x" + std::to_string(s.P);
}

// ---- tv_pass3 ----------------------------------------------------------------

class FastVsReference3 : public each_kernel_set {};

TEST_P(FastVsReference3, TvPassMatchesTheReference)
{
    // 24 table shapes and 4 larger ones, under 6 spacings each, make 168 inputs for every form
    // checked.
    std::vector<Size> shapes(std::begin(sizes), std::end(sizes));
    for (const Size s : {Size{64, 16, 6}, Size{37, 21, 9}, Size{5, 70, 11}, Size{130, 3, 4}})
        shapes.push_back(s);
    int index = 0;
    for (const Size& s : shapes)
        for (const auto& h : spacings) {
            uniform_stream rng{0xABCDULL + static_cast<std::uint64_t>(index++)};
            int kind = 0;
            const std::vector<double> u = draw_volume(s, rng, kind);
            const double eps_choices[] = {1e-2, 0.5, 0.0, -1.0, nan_value, 1e300};
            // index was already increased when rng was seeded, so the first spacing of a shape
            // gets 0.5 and the sixth wraps round to 1e-2.
            const double eps = eps_choices[index % 6];
            const axis_weights w = weights_of_spacing(h);
            // The reference gradient starts at 3 and the variants' at -3, so a voxel that a form
            // leaves unwritten shows up as a difference, even if both forms skip it.
            std::vector<double> ref_grad(u.size(), 3.0);
            const double ref_tv = ref_tv_pass3(u.data(), s.M, s.N, s.P, w, eps, ref_grad.data());
            std::vector<std::pair<std::string, tv_pass3_fn>> variants;
            // The public tv_pass3 joins only in the case of the kernel set it takes now; in the
            // other cases just the set's own kernel is run.
            if (taken_now(tv_pass3_kernel_table(), GetParam()))
                variants.push_back({"tv_pass3", tv_pass3});
            const kernel_set<tv_pass3_fn>& set = set_named(tv_pass3_kernel_table(), GetParam());
            variants.push_back({set.name, set.kernels});
            for (const auto& variant : variants) {
                std::vector<double> grad(u.size(), -3.0);
                const double tv = variant.second(u.data(), s.M, s.N, s.P, w, eps, grad.data());
                const std::string label = variant.first + " " + size_text(s) + " kind " +
                                          std::to_string(kind) + " eps " + std::to_string(eps);
                EXPECT_TRUE(same_result(tv, ref_tv))
                    << label << ": " << bits_of(tv) << " vs " << bits_of(ref_tv);
                EXPECT_TRUE(same_result(grad, ref_grad)) << label;
            }
        }
}

// ---- the solvers -----------------------------------------------------------------

enum solver_kind { denoising, fixed_data, two_balls };

const char* solver_name(solver_kind s)
{
    return s == denoising ? "denoise3" : s == fixed_data ? "fixed3" : "balls3";
}

// The input of one solve. Denoising reads alpha and schedule and leaves both lists empty; the
// inpainting solvers read the lists, region_radius and region_centre, and two_balls also reads
// data_radius. Fields that a solver does not use are still drawn and appear in the label.
struct Case {
    solver_kind solver;
    Size size;
    double spacing[3];
    std::int32_t max_iter;
    std::vector<double> f;
    index_list region, data;
    double alpha, data_radius, region_radius, region_centre, tol, L, eps;
    weight_schedule schedule;
    int interrupt_poll;  // 0: none
    std::string label;
};

using Outcome = solve_outcome;

// One way of solving a case: the reference, or a fast form.
using solve_variant = std::function<solve_status(const Case&, double* u, double& iterations,
                                                 double& gap)>;

// Has the signature of solve_variant so that run can take it like a fast form. Its arguments must
// stay in step with those of solve_fast and of the lambdas in fast_variants, or the forms would
// solve different problems.
solve_status solve_reference(const Case& c, double* u, double& it, double& gap)
{
    const Size& s = c.size;
    const auto n_region = static_cast<std::int32_t>(c.region.size());
    const auto n_data = static_cast<std::int32_t>(c.data.size());
    switch (c.solver) {
    case denoising:
        return ref_solve_denoise3(u, c.f.data(), c.alpha, c.tol, c.L, c.eps, s.M, s.N, s.P,
                                  c.spacing, c.max_iter, it, gap, c.schedule);
    case fixed_data:
        return ref_solve_inpaint_fixed3(u, c.f.data(), c.region.data(), c.data.data(),
                                        c.region_radius, c.region_centre, c.tol, c.L, c.eps,
                                        s.M, s.N, s.P, c.spacing, n_region, n_data, c.max_iter,
                                        it, gap);
    // Stands for two_balls. As the default it also gives the function a return on every path.
    default:
        return ref_solve_inpaint_balls3(u, c.f.data(), c.region.data(), c.data.data(),
                                        c.data_radius, c.region_radius, c.region_centre, c.tol,
                                        c.L, c.eps, s.M, s.N, s.P, c.spacing, n_region, n_data,
                                        c.max_iter, it, gap);
    }
}

// Calls the public solvers, which choose their kernels themselves. That is why fast_variants adds
// this form only when the choice matches the set under test.
solve_status solve_fast(const Case& c, double* u, double& it, double& gap)
{
    const Size& s = c.size;
    const auto n_region = static_cast<std::int32_t>(c.region.size());
    const auto n_data = static_cast<std::int32_t>(c.data.size());
    switch (c.solver) {
    case denoising:
        return solve_denoise3(u, c.f.data(), c.alpha, c.tol, c.L, c.eps, s.M, s.N, s.P,
                              c.spacing, c.max_iter, it, gap, c.schedule);
    case fixed_data:
        return solve_inpaint_fixed3(u, c.f.data(), c.region.data(), c.data.data(),
                                    c.region_radius, c.region_centre, c.tol, c.L, c.eps, s.M,
                                    s.N, s.P, c.spacing, n_region, n_data, c.max_iter, it, gap);
    default:
        return solve_inpaint_balls3(u, c.f.data(), c.region.data(), c.data.data(),
                                    c.data_radius, c.region_radius, c.region_centre, c.tol, c.L,
                                    c.eps, s.M, s.N, s.P, c.spacing, n_region, n_data,
                                    c.max_iter, it, gap);
    }
}

// The fast forms to check in the case of the kernel set `set_name`: the
// set's kernels and, if it takes that set now, the public solver.
std::vector<std::pair<std::string, solve_variant>> fast_variants(solver_kind solver,
                                                                 const std::string& set_name)
{
    std::vector<std::pair<std::string, solve_variant>> variants;
    if (solver == denoising) {
        if (taken_now(denoise3_kernel_table(), set_name))
            variants.push_back({"solver", solve_fast});
        const kernel_set<denoise3_kernels>& set = set_named(denoise3_kernel_table(), set_name);
        // The lambda captures this copy by value, so the variant still holds its kernels after the
        // function has returned.
        const denoise3_kernels kernels = set.kernels;
        variants.push_back({set.name, [kernels](const Case& c, double* u, double& it,
                                                double& gap) {
                                const Size& s = c.size;
                                return solve_denoise3_using(kernels, u, c.f.data(), c.alpha,
                                                            c.tol, c.L, c.eps, s.M, s.N, s.P,
                                                            c.spacing, c.max_iter, it, gap,
                                                            c.schedule);
                            }});
        return variants;
    }
    // Both inpainting solvers share one kernel table, so a single lookup serves them and the
    // lambda tells them apart by c.solver.
    if (taken_now(inpaint3_kernel_table(), set_name))
        variants.push_back({"solver", solve_fast});
    const kernel_set<inpaint3_kernels>& set = set_named(inpaint3_kernel_table(), set_name);
    const inpaint3_kernels kernels = set.kernels;
    variants.push_back({set.name, [kernels](const Case& c, double* u, double& it, double& gap) {
                            const Size& s = c.size;
                            const auto n_region = static_cast<std::int32_t>(c.region.size());
                            const auto n_data = static_cast<std::int32_t>(c.data.size());
                            if (c.solver == fixed_data)
                                return solve_inpaint_fixed3_using(
                                    kernels, u, c.f.data(), c.region.data(), c.data.data(),
                                    c.region_radius, c.region_centre, c.tol, c.L, c.eps, s.M,
                                    s.N, s.P, c.spacing, n_region, n_data, c.max_iter, it, gap);
                            return solve_inpaint_balls3_using(
                                kernels, u, c.f.data(), c.region.data(), c.data.data(),
                                c.data_radius, c.region_radius, c.region_centre, c.tol, c.L,
                                c.eps, s.M, s.N, s.P, c.spacing, n_region, n_data, c.max_iter,
                                it, gap);
                        }});
    return variants;
}

Outcome run(const Case& c, const solve_variant& solve)
{
    // The outputs start at values a solve is not expected to leave: a failure status, -5 in u, and
    // -1 for iterations and gap. An output that only one form writes then differs between the
    // outcomes.
    Outcome o{solve_no_memory, std::vector<double>(c.f.size(), -5.0), -1.0, -1.0};
    // Copies of the inputs, compared after the solve, catch a form that writes to its image or
    // lists. Without this, one variant could change the problem for the next.
    const std::vector<double> f_before = c.f;
    const index_list region_before = c.region, data_before = c.data;
    // The hook is armed afresh for each run, so the reference and the fast forms count their polls
    // from the same start.
    interrupt_at_poll(c.interrupt_poll);
    o.status = solve(c, o.u.data(), o.iterations, o.gap);
    // Cleared right after the solve, so that an interrupt which was not reached cannot stop a
    // later one.
    interrupt_at_poll(0);
    EXPECT_TRUE(same_bits(c.f, f_before)) << c.label << ": f was written";
    EXPECT_EQ(c.region, region_before) << c.label;
    EXPECT_EQ(c.data, data_before) << c.label;
    return o;
}

// Checks the fast forms of the case of the kernel set `set_name` against
// the reference; returns the latter.
Outcome check_case(const Case& c, const std::string& set_name)
{
    const Outcome ref = run(c, solve_reference);
    // solve_ok is expected of every case, including those with NaN parameters, an iteration cap of
    // -1, or an interrupt.
    EXPECT_EQ(ref.status, solve_ok) << c.label;
    // A run that ended below its cap was stopped by the interrupt or earlier by something else, so
    // at most poll - 1 iterations are complete: with poll 3 and a cap of 40, at most 2. If the cap
    // was reached there is nothing to check, as the poll may lie beyond it.
    if (c.interrupt_poll > 0 && ref.iterations < c.max_iter) {
        EXPECT_LE(ref.iterations, c.interrupt_poll - 1.0) << c.label;
    }
    for (const auto& variant : fast_variants(c.solver, set_name))
        expect_same_outcome(ref, run(c, variant.second), c.label + " [" + variant.first + "]");
    return ref;
}

// Region and data lists of a volume. `cover` lists every voxel at least
// once (the two-ball solver's precondition); some voxels go into both.
enum list_kind { sorted_split, shuffled, sorted_with_repeats, every_second_slice, centred_box,
                 // list_kinds comes last and is the number of kinds, which draw_case passes to
                 // pick. A new kind goes before it and needs a name in list_kind_name.
                 region_empty, data_repeats, list_kinds };

const char* list_kind_name(int kind)
{
    // Indexed by the enumerator's value, so the names must keep the order of list_kind.
    static const char* const names[] = {"sorted split",       "shuffled",
                                        "sorted with repeats", "every second slice",
                                        "centred box",        "region empty",
                                        "data with repeats"};
    return names[kind];
}

void draw_lists(const Size& s, int kind, bool cover, uniform_stream& rng, index_list& region,
                index_list& data)
{
    region.clear();
    data.clear();
    // The expected part of the voxels that go into the region, from 0.1 up to 0.9. It is drawn for
    // every kind, including those that do not use it.
    const double share = 0.1 + 0.8 * rng.uniform();
    // p counts voxels with k running fastest, then j, then l, so it equals k + M * (j + N * l). In
    // a 3x5x4 volume, k = 1, j = 2, l = 3 gives 1 + 3 * (2 + 15) = 52. Both lists are therefore
    // strictly increasing before any repeats or shuffling.
    std::int32_t p = 0;
    for (std::int32_t l = 0; l < s.P; ++l)
        for (std::int32_t j = 0; j < s.N; ++j)
            for (std::int32_t k = 0; k < s.M; ++k, ++p) {
                bool in_region, in_data;
                if (kind == every_second_slice) {
                    // Odd slices form the region, so a volume of one slice has an empty region and
                    // all its voxels in the data.
                    in_region = l % 2 == 1;
                    in_data = !in_region;
                } else if (kind == centred_box) {
                    // The middle half of each side in integer arithmetic: a side of 8 keeps 2 to
                    // 5. A side of 1 keeps nothing, since 0 >= 1 fails, and the region is then
                    // empty.
                    in_region = 4 * k >= s.M && 4 * k < 3 * s.M && 4 * j >= s.N &&
                                4 * j < 3 * s.N && 4 * l >= s.P && 4 * l < 3 * s.P;
                    in_data = !in_region;
                } else if (kind == region_empty) {
                    in_region = false;
                    // Without cover, about one voxel in four is in neither list.
                    in_data = cover || rng.pick(4) != 0;
                } else {
                    in_region = rng.uniform() < share;
                    // One roll serves two purposes: about a tenth of the region's voxels also go
                    // into the data, and about a tenth of the others go into neither list unless
                    // cover is set. It is drawn before cover is looked at, so both settings use up
                    // the same random numbers here.
                    const int roll = rng.pick(10);
                    in_data = in_region ? roll == 0 : (cover || roll != 0);
                }
                if (in_region)
                    region.push_back(p);
                if (in_data)
                    data.push_back(p);
            }
    if (kind == data_repeats && !data.empty()) {
        // The region increases strictly, the observed voxels repeat.
        const std::size_t size = data.size();
        // Repeats are picked among the first size entries, so copies are not copied again. Ten
        // entries gain 10 / 3 + 1 = 4 more, and even a single entry gets a repeat.
        for (std::size_t r = 0; r < size / 3 + 1; ++r)
            data.push_back(data[static_cast<std::size_t>(rng.pick(static_cast<int>(size)))]);
        std::sort(data.begin(), data.end());
    }
    if (kind == sorted_with_repeats || kind == shuffled) {
        // Here the region gets repeats as well as the data. The size > 0 test keeps an empty list
        // from being indexed; ten entries gain 10 / 5 + 1 = 3.
        for (index_list* list : {&region, &data}) {
            const std::size_t size = list->size();
            for (std::size_t r = 0; r < size / 5 + 1 && size > 0; ++r)
                list->push_back(
                    (*list)[static_cast<std::size_t>(rng.pick(static_cast<int>(size)))]);
            // Sorting puts equal indices next to each other. The shuffled kind skips it and has
            // its repeats scattered by the swaps below.
            if (kind == sorted_with_repeats)
                std::sort(list->begin(), list->end());
        }
    }
    if (kind == shuffled)
        for (index_list* list : {&region, &data})
            for (std::size_t a = list->size(); a > 1; --a)
                std::swap((*list)[a - 1],
                          (*list)[static_cast<std::size_t>(rng.pick(static_cast<int>(a)))]);
}

// A seeded draw of one case. Most cases are ordinary so that the solve
// runs long enough to matter; the rest bend one parameter to an edge.
Case draw_case(solver_kind solver, int index)
{
    // The solver's enumerator value is part of the seed, so the same index gives the three solvers
    // different draws. The draws below share this one stream: adding, dropping or moving one
    // changes what follows it in every case.
    uniform_stream rng{0x51CE5EEDULL ^ (static_cast<std::uint64_t>(index) * 1000003ULL +
                             static_cast<std::uint64_t>(solver) * 77)};
    Case c;
    c.solver = solver;
    c.size = sizes[index % (sizeof sizes / sizeof sizes[0])];
    const auto& h = spacings[rng.pick(sizeof spacings / sizeof spacings[0])];
    std::copy(h, h + 3, c.spacing);
    int image_kind = 0;
    c.f = draw_volume(c.size, rng, image_kind);
    const double n = static_cast<double>(c.f.size());
    // Denoising draws no lists and uses kind 0 as a placeholder, so its label reads "sorted split"
    // with sizes (0, 0).
    const int lists = solver == denoising ? 0 : rng.pick(list_kinds);
    // Only two_balls asks for cover; fixed_data also meets voxels that are in neither list.
    if (solver != denoising)
        draw_lists(c.size, lists, solver == two_balls, rng, c.region, c.data);
    const double n_region = static_cast<double>(c.region.size());
    const double n_data = static_cast<double>(c.data.size());
    c.schedule = rng.pick(2) == 0 ? schedule_quadratic : schedule_linear;
    const double eps_choices[] = {1e-2, 1e-3, 0.5, 0.0, -0.25, nan_value};
    // The ordinary values stand first in each table of choices. Here one draw in three picks among
    // all six and the others among the first three, so about 1/3 * 3/6 = 1/6 of the cases get 0,
    // -0.25 or NaN. The parameters below follow the same pattern with their own odds.
    c.eps = eps_choices[rng.pick(3) == 0 ? rng.pick(6) : rng.pick(3)];
    const double alpha_choices[] = {0.05 * std::sqrt(n), 0.3, 0.0, -0.4, nan_value, inf};
    c.alpha = alpha_choices[rng.pick(4) == 0 ? rng.pick(6) : rng.pick(2)];
    // The sizes count repeats, and an empty region gives a radius of 0 here.
    const double region_radius_choices[] = {0.2 * std::sqrt(n_region), 1e6, 0.0, nan_value,
                                            -0.5};
    c.region_radius = region_radius_choices[rng.pick(4) == 0 ? rng.pick(5) : rng.pick(2)];
    const double data_radius_choices[] = {0.05 * std::sqrt(n_data), 1e6, 0.0, nan_value, inf};
    c.data_radius = data_radius_choices[rng.pick(4) == 0 ? rng.pick(5) : rng.pick(2)];
    const double centre_choices[] = {0.5, 0.0, -3.0, nan_value, inf};
    c.region_centre = centre_choices[rng.pick(4) == 0 ? rng.pick(5) : rng.pick(2)];
    const double w_sq = 1.0 / (h[0] * h[0]) + 1.0 / (h[1] * h[1]) + 1.0 / (h[2] * h[2]);
    // The first choice matches eps = 1e-2 whatever eps was drawn: unit spacing gives 4 * 3 / 1e-2
    // = 1200.
    const double L_choices[] = {4.0 * w_sq / 1e-2, 12.0, 1.0, 0.0, -2.0, nan_value};
    c.L = L_choices[rng.pick(4) == 0 ? rng.pick(6) : rng.pick(3)];
    const int iter_choices[] = {0, 1, 2, 3, 7, 40, 90, -1};
    c.max_iter = iter_choices[rng.pick(8)];
    // With -inf the tolerance cannot end the solve, so two cases in three run on to the cap, the
    // interrupt or an early return.
    c.tol = rng.pick(3) == 0 ? 1e-4 * n : -inf;
    // A quarter of the cases get an interrupt. The poll goes up to max_iter + 2, so with a cap of
    // 40 it lies in 1 to 42, and 41 and 42 also try a hook that is armed but not reached. A cap of
    // 0 or -1 gives 1 to 3.
    c.interrupt_poll = rng.pick(4) == 0 ? 1 + rng.pick(c.max_iter > 0 ? c.max_iter + 2 : 3) : 0;
    char text[320];
    std::snprintf(text, sizeof text,
                  "%s case %d: %s spacing (%g, %g, %g) image %d lists %s (%zu, %zu) %s alpha %g "
                  "radii %g %g centre %g tol %g L %g eps %g max_iter %d poll %d",
                  solver_name(solver), index, size_text(c.size).c_str(), h[0], h[1], h[2],
                  image_kind, list_kind_name(lists), c.region.size(), c.data.size(),
                  c.schedule == schedule_quadratic ? "quadratic" : "linear", c.alpha,
                  c.region_radius, c.data_radius, c.region_centre, c.tol, c.L, c.eps,
                  c.max_iter, c.interrupt_poll);
    c.label = text;
    return c;
}

// The parameters a user would pick for the case, with no tolerance and no
// interrupt: every run goes to its cap.
void use_realistic_parameters(Case& c)
{
    const double n = static_cast<double>(c.f.size());
    c.eps = 1e-2;
    const double* h = c.spacing;
    // For spacing (1, 0.5, 2) this is 4 * (1 + 4 + 0.25) / 1e-2 = 2100.
    c.L = 4.0 * (1.0 / (h[0] * h[0]) + 1.0 / (h[1] * h[1]) + 1.0 / (h[2] * h[2])) / c.eps;
    c.alpha = 0.05 * std::sqrt(n);
    // The radii depend on the list sizes, so the lists must be filled before this function is
    // called.
    c.region_radius = 0.2 * std::sqrt(static_cast<double>(c.region.size()));
    c.data_radius = 0.05 * std::sqrt(static_cast<double>(c.data.size()));
    c.region_centre = 0.5;
    // Overwrites tol and interrupt_poll, so a test that wants either sets it after the call.
    // max_iter is left alone, and the caller has to choose it.
    c.tol = -inf;
    c.interrupt_poll = 0;
}

const solver_kind all_solvers[] = {denoising, fixed_data, two_balls};

TEST_P(FastVsReference3, SeededTable)
{
    for (solver_kind solver : all_solvers)
        for (int index = 0; index < 200; ++index)
            check_case(draw_case(solver, index), GetParam());
}

TEST_P(FastVsReference3, LargerVolumes)
{
    // Sides past a few vector widths, lists in voxel order, both schedules.
    const Size larger[] = {{37, 21, 9}, {64, 16, 6}, {5, 70, 11}, {130, 3, 4}};
    // Denoising runs once per shape and the inpainting solvers once per shape and kind, which
    // makes 4 + 16 + 16 = 36 cases.
    int index = 0;
    for (solver_kind solver : all_solvers)
        for (const Size& size : larger)
            for (int kind : {every_second_slice, centred_box, sorted_split, data_repeats}) {
                uniform_stream rng{0xC0FFEEULL + static_cast<std::uint64_t>(index++)};
                Case c;
                c.solver = solver;
                c.size = size;
                // index has already moved on, so the first case takes spacing 1 and, below, the
                // quadratic schedule.
                const auto& h = spacings[index % 3];
                std::copy(h, h + 3, c.spacing);
                c.f = noisy_volume(size.M, size.N, size.P, 0.2, rng.state);
                if (solver != denoising)
                    draw_lists(size, kind, solver == two_balls, rng, c.region, c.data);
                c.schedule = index % 2 ? schedule_quadratic : schedule_linear;
                use_realistic_parameters(c);
                c.max_iter = 20;
                c.label = std::string(solver_name(solver)) + " " + size_text(size) + " " +
                          list_kind_name(kind);
                check_case(c, GetParam());
                // The kinds differ only in their lists, which denoising does not use, so one pass
                // per shape is enough.
                if (solver == denoising)
                    break;
            }
}

TEST_P(FastVsReference3, ToleranceThatFiresMidRun)
{
    // The gap after a capped run of k iterations, just exceeded by tol,
    // stops a longer run at iteration k - 1 at the latest.
    for (solver_kind solver : all_solvers)
        for (int index = 0; index < 20; ++index) {
            Case c = draw_case(solver, 2000 + index);
            // Replaces the drawn volume, which may carry NaN or infinite voxels, by plain noise so
            // that the gap can serve as a tolerance.
            c.f = noisy_volume(c.size.M, c.size.N, c.size.P, 0.2, 50 + index);
            use_realistic_parameters(c);
            c.max_iter = 5 + index * 3;
            const Outcome capped = run(c, solve_reference);
            // The next double above the gap is the smallest tolerance that this gap is strictly
            // below, so the stop is tested right at its edge.
            c.tol = std::nextafter(capped.gap, inf);
            c.max_iter += 100;
            c.label += " tol " + bits_of(c.tol);
            const Outcome ref = check_case(c, GetParam());
            // For index 0 the capped run has 5 iterations and the cap is now 105, so the longer
            // run must report fewer than 5. A gap that is zero, negative or not finite is left to
            // the bitwise comparison alone.
            if (std::isfinite(capped.gap) && capped.gap > 0.0) {
                EXPECT_LT(ref.iterations, c.max_iter - 100.0) << c.label;
            }
        }
}

TEST_P(FastVsReference3, InterruptAtEveryEarlyPoll)
{
    for (solver_kind solver : all_solvers)
        for (int poll = 1; poll <= 12; ++poll) {
            Case c = draw_case(solver, 3000 + poll);
            // Plain noise here and a tolerance of -inf below leave the interrupt and the cap to
            // end the solve, which the exact count at the end depends on.
            c.f = noisy_volume(c.size.M, c.size.N, c.size.P, 0.2, 80 + poll);
            use_realistic_parameters(c);
            c.max_iter = 10;  // polls 11 and 12 are never reached
            c.interrupt_poll = poll;
            c.label += " interrupted";
            const Outcome ref = check_case(c, GetParam());
            // The poll comes before the iteration's work is counted: poll 1 leaves 0 iterations,
            // poll 5 leaves 4, and polls 11 and 12 leave the full 10.
            EXPECT_EQ(ref.iterations, std::min(poll - 1, 10)) << c.label;
        }
}

// GetParam() is the name of a kernel set, so each test above runs once per set and a failure names
// the set it belongs to.
INSTANTIATE_TEST_SUITE_P(EachSet, FastVsReference3, ::testing::ValuesIn(kernel_set_names()),
                         kernel_set_test_name);

} // namespace
