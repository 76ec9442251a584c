/*
 * Checks solve_inpaint_fixed and solve_inpaint_balls on small column-major images against
 * reference arithmetic written out here, bit for bit where the order of operations is settled. A
 * test fills a problem and hands it to run, which picks the solver, checks the status and the
 * untouched inputs, and returns an outcome for the test to judge. gradient_of feeds reference_dual
 * and reference_gap, which recompute the gap of a given image, while first_iterate_fixed and
 * first_iterate_balls redo one whole iteration. The SIGINT case also swaps the process's signal
 * handler and has to put it back at its end.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/bits.h"
#include "tests/support/sigint.h"
#include "tv/ball_scale.h"
#include "tv/interrupt.h"
#include "tv/solve_inpaint_balls.h"
#include "tv/solve_inpaint_fixed.h"
#include "tv/tv_pass.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan_value = std::numeric_limits<double>::quiet_NaN();

using index_list = std::vector<std::int32_t>;

// fixed_data holds the listed data pixels at f, while two_balls lets them move within a ball of
// data_radius around f. Tests loop over both kinds, so expectations that differ have to branch on
// this value.
enum solver_kind { fixed_data, two_balls };

const char* solver_name(solver_kind kind)
{
    return kind == fixed_data ? "fixed" : "balls";
}

// Input of one solve. Pixels are stored by column, so row k, column j sits at k + j * M, and f
// must hold M * N values. The radii of 1e6 are far larger than any distance between images with
// values near [0, 1), so by default neither ball binds and a test has to shrink a radius to see it
// act.
struct problem {
    std::int32_t M = 0, N = 0;
    std::vector<double> f;
    index_list region, data;
    double data_radius = 1e6;  // read by the balls solver only
    double region_radius = 1e6;
    double region_centre = 0.0;
    // No gap is below minus infinity, so unless a test sets tol the solve runs exactly to
    // max_iter.
    double tol = -inf;
    double L = 3.0;
    double eps = 0.01;
    std::int32_t max_iter = 1;
};

// The defaults are values a successful solve does not report: a negative count or gap left in
// place shows that the solver never wrote its outputs.
struct outcome {
    solve_status status = solve_no_memory;
    std::vector<double> u;
    double iterations = -1.0;
    double gap = -1.0;
};

// Runs one solver and checks what must hold after every solve: the status
// (solve_ok unless told), the inputs are untouched and, with fixed data,
// every pixel outside the region keeps f.
outcome run(solver_kind kind, const problem& pb, solve_status expected = solve_ok)
{
    // The solver works on these copies and pb stays as the reference, so a write through one of
    // the input pointers shows up in the comparisons below.
    const std::vector<double> f = pb.f;
    const index_list region = pb.region, data = pb.data;
    outcome out;
    // The test images hold no -7, so a pixel that the solver forgets to write cannot pass for a
    // copy of f.
    out.u.assign(pb.f.size(), -7.0);
    const auto n_region = static_cast<std::int32_t>(region.size());
    const auto n_data = static_cast<std::int32_t>(data.size());
    if (kind == fixed_data)
        out.status = solve_inpaint_fixed(out.u.data(), f.data(), region.data(), data.data(),
                                         pb.region_radius, pb.region_centre, pb.tol, pb.L,
                                         pb.eps, pb.M, pb.N, n_region, n_data, pb.max_iter,
                                         out.iterations, out.gap);
    else
        out.status = solve_inpaint_balls(out.u.data(), f.data(), region.data(), data.data(),
                                         pb.data_radius, pb.region_radius, pb.region_centre,
                                         pb.tol, pb.L, pb.eps, pb.M, pb.N, n_region, n_data,
                                         pb.max_iter, out.iterations, out.gap);
    EXPECT_EQ(out.status, expected);
    for (std::size_t p = 0; p < f.size(); ++p)
        EXPECT_TRUE(same_bits(f[p], pb.f[p])) << "f changed at " << p;
    EXPECT_EQ(region, pb.region);
    EXPECT_EQ(data, pb.data);
    if (kind == fixed_data) {
        // Membership comes from the region list alone. A pixel in both lists is therefore free to
        // change, and a pixel in neither list has to keep f just like a data pixel.
        std::vector<bool> in_region(f.size(), false);
        for (std::int32_t r : region)
            in_region[static_cast<std::size_t>(r)] = true;
        for (std::size_t p = 0; p < f.size(); ++p)
            EXPECT_TRUE(in_region[p] || same_bits(out.u[p], f[p])) << "pixel " << p << " left f";
    }
    return out;
}

// Deterministic values in [0, 1).
std::vector<double> pseudo_random_image(std::int32_t n, std::uint32_t seed)
{
    std::vector<double> v(static_cast<std::size_t>(n));
    std::uint32_t state = seed;
    for (double& x : v) {
        // Unsigned arithmetic wraps modulo 2^32, which makes the sequence the same on each
        // platform.
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves a 24-bit integer, and dividing by 2^24 is exact in a
        // double, so the largest value is 16777215 / 16777216, just below 1. With seed 17 the
        // first state is 1042201148, the shift gives 4071098, and the value is about 0.2427.
        x = static_cast<double>(state >> 8) / 16777216.0;
    }
    return v;
}

// A 5 x 6 image whose region is the block of rows 1..3, columns 2..4, listed
// in reverse storage order so that list order differs from pixel order. The
// data list is the rest of the image; `with_gaps` leaves two pixels out (the
// fixed-data solver admits pixels in neither list), `overlap` adds region
// pixel 13 to the data list as well.
problem small_problem(bool with_gaps, bool overlap)
{
    problem pb;
    pb.M = 5;
    pb.N = 6;
    pb.f = pseudo_random_image(pb.M * pb.N, 17u);
    std::vector<bool> in_region(pb.f.size(), false);
    for (std::int32_t j = 4; j >= 2; --j)
        for (std::int32_t k = 3; k >= 1; --k) {
            // The resulting list is 23, 22, 21, 18, 17, 16, 13, 12, 11. A solver that mixed up the
            // position in the list with the pixel index would fail the bitwise comparisons.
            pb.region.push_back(k + j * pb.M);
            in_region[static_cast<std::size_t>(k + j * pb.M)] = true;
        }
    for (std::int32_t p = 0; p < pb.M * pb.N; ++p) {
        if (in_region[static_cast<std::size_t>(p)])
            continue;
        // Pixel 5 is row 0 of column 1 and pixel 29 is the last corner, both outside the block, so
        // the data list shrinks from 21 to 19 entries while the region is unaffected.
        if (with_gaps && (p == 5 || p == 29))
            continue;
        pb.data.push_back(p);
        // Adding 13 straight after 10 keeps the data list ascending, as the next data pixel is 14.
        // The pixel stays in the region list too, and so enters both sums of the dual.
        if (overlap && p == 10)
            pb.data.push_back(13);
    }
    pb.region_centre = 0.375;
    return pb;
}

// Returns the gradient and hands the TV value back through tv, both from a single tv_pass call, so
// the two belong to the same image. u must hold M * N values, since grad takes its size from u but
// tv_pass takes the extent from pb.
std::vector<double> gradient_of(const problem& pb, const std::vector<double>& u, double& tv)
{
    std::vector<double> grad(u.size());
    double scratch[2];
    tv = tv_pass(u.data(), pb.M, pb.N, pb.eps, grad.data(), scratch);
    return grad;
}

// The dual value for the gradient of an iterate, formed term by term in the
// solvers' order.
double reference_dual(solver_kind kind, const problem& pb, const std::vector<double>& grad)
{
    // The dual is the smallest value of the inner product of grad with an image that the
    // constraints allow. For a ball around a constant c that is c times the sum of the gradient
    // minus the radius times its norm: gradients 3 and -4 with c = 0.5 and radius 2 give -0.5 - 10
    // = -10.5. Pixels in neither list add nothing.
    double dual = 0.0;
    double region_sq = 0.0;
    for (std::int32_t r : pb.region) {
        dual = dual + grad[static_cast<std::size_t>(r)];
        region_sq = region_sq + grad[static_cast<std::size_t>(r)] * grad[static_cast<std::size_t>(r)];
    }
    dual = dual * pb.region_centre;
    double inner = 0.0;
    double data_sq = 0.0;
    for (std::int32_t d : pb.data) {
        const double g = grad[static_cast<std::size_t>(d)];
        inner = inner + g * pb.f[static_cast<std::size_t>(d)];
        data_sq = data_sq + g * g;
    }
    // The brackets matter: the norms are taken off the inner product first and the centre term is
    // added last. Another grouping is equal on paper but may round differently, and the callers
    // compare bits.
    double bracket = inner - pb.region_radius * std::sqrt(region_sq);
    // Fixed data cannot move, so only the two-ball form pays for the freedom of the data pixels.
    if (kind == two_balls)
        bracket = bracket - pb.data_radius * std::sqrt(data_sq);
    return dual + bracket;
}

// TV minus dual, both taken at the same u. Tests pass the image for which the solver measured its
// gap, which is not always the image it returned.
double reference_gap(solver_kind kind, const problem& pb, const std::vector<double>& u)
{
    double tv = 0.0;
    const std::vector<double> grad = gradient_of(pb, u, tv);
    return tv - reference_dual(kind, pb, grad);
}

// With a cap of 0 or below no iteration runs, so u is a plain copy of f, and the count and the gap
// are both reported as 0 rather than left unset or computed.
TEST(SolveInpaint, NonPositiveCapReturnsF)
{
    for (solver_kind kind : {fixed_data, two_balls})
        for (std::int32_t cap : {0, -4}) {
            SCOPED_TRACE(std::string(solver_name(kind)) + " cap " + std::to_string(cap));
            problem pb = small_problem(kind == fixed_data, false);
            pb.max_iter = cap;
            pb.tol = -inf;
            const outcome out = run(kind, pb);
            for (std::size_t p = 0; p < pb.f.size(); ++p)
                EXPECT_TRUE(same_bits(out.u[p], pb.f[p])) << p;
            EXPECT_TRUE(same_bits(out.iterations, 0.0));
            EXPECT_TRUE(same_bits(out.gap, 0.0));
        }
}

// The stopping test comes before the first update: a gap that already passes returns f with a
// count of 0. Unlike the case of a non-positive cap, the gap reported here is the one computed for
// f.
TEST(SolveInpaint, StopInIterationZeroReturnsFWithItsGap)
{
    struct row {
        const char* name;
        std::int32_t M, N;
        double tol;
        bool zero_gap;  // no TV terms at all
    };
    // A tolerance of plus infinity accepts any finite gap. In the one-row and one-column images
    // the gap is exactly 0, so even 1e-300 is enough to stop.
    const row rows[] = {
        {"5x6, tol +inf", 5, 6, inf, false},
        {"1x7, tiny tol", 1, 7, 1e-300, true},
        {"7x1, tiny tol", 7, 1, 1e-300, true},
    };
    for (solver_kind kind : {fixed_data, two_balls})
        for (const row& c : rows) {
            SCOPED_TRACE(std::string(solver_name(kind)) + " " + c.name);
            problem pb = small_problem(kind == fixed_data, false);
            if (c.zero_gap) {
                pb.M = c.M;
                pb.N = c.N;
                pb.f = pseudo_random_image(c.M * c.N, 5u);
                // Together the two lists cover the 7 pixels once each, which suits both solvers,
                // and the region is again out of storage order.
                pb.region = {3, 1};
                pb.data = {0, 2, 4, 5, 6};
            }
            pb.tol = c.tol;
            pb.max_iter = 50;
            const outcome out = run(kind, pb);
            for (std::size_t p = 0; p < pb.f.size(); ++p)
                EXPECT_TRUE(same_bits(out.u[p], pb.f[p])) << p;
            EXPECT_TRUE(same_bits(out.iterations, 0.0));
            EXPECT_TRUE(same_bits(out.gap, reference_gap(kind, pb, pb.f)));
            EXPECT_TRUE(!c.zero_gap || same_bits(out.gap, 0.0));
        }
}

// One iteration by hand: grad of f, the points y and z, tau = 2/3 and the
// blend, each formed in the solvers' order of operations. `scales` receives
// the ball scales of the non-empty lists, so a row can show which balls bind.
struct first_iterate {
    std::vector<double> u;
    std::vector<double> scales;
};

// Redoes iteration one of the fixed-data solver, with vectors indexed by position in the region
// list rather than by pixel. The data list plays no part in the update, so it affects the gap
// only.
first_iterate first_iterate_fixed(const problem& pb)
{
    double tv = 0.0;
    const std::vector<double> grad = gradient_of(pb, pb.f, tv);
    const std::size_t m = pb.region.size();
    const auto count = static_cast<std::int32_t>(m);
    std::vector<double> v(m), y(m), acc(m), z(m);
    for (std::size_t j = 0; j < m; ++j) {
        const auto r = static_cast<std::size_t>(pb.region[j]);
        // L times the gradient step from f, measured from the centre. If the ball does not bind,
        // the scale is 1/L and y becomes f - grad / L; a smaller scale pulls y back onto the ball.
        v[j] = (pb.L * pb.f[r] - grad[r]) - pb.L * pb.region_centre;
    }
    const double s_y = ball_scale(v.data(), count, pb.region_radius, pb.L);
    for (std::size_t j = 0; j < m; ++j) {
        y[j] = s_y * v[j] + pb.region_centre;
        // The first gradient enters the accumulated sum with weight 0.5. Adding 0.0 is not idle:
        // it turns a -0.0 into +0.0, as adding to a zeroed accumulator does, and a bitwise
        // comparison could tell them apart.
        acc[j] = 0.5 * grad[static_cast<std::size_t>(pb.region[j])] + 0.0;
        // v is reused for the z step, which is safe because y[j] was formed from the old value
        // just above.
        v[j] = -acc[j];
    }
    const double s_z = ball_scale(v.data(), count, pb.region_radius, pb.L);
    // The sum of the first two weights, 0.5 and 1, is 1.5, so z gets 2/3 of the blend and y gets
    // 1/3.
    const double A = 0.5 + 1.0;
    const double tau = 1.0 / A;
    EXPECT_EQ(tau, 2.0 / 3.0);
    first_iterate out;
    // Starting from f leaves the pixels outside the region as the solver must return them.
    out.u = pb.f;
    for (std::size_t j = 0; j < m; ++j) {
        z[j] = s_z * v[j] + pb.region_centre;
        out.u[static_cast<std::size_t>(pb.region[j])] = (1.0 - tau) * y[j] + tau * z[j];
    }
    if (m > 0)
        out.scales = {s_y, s_z};
    return out;
}

// The same iteration with both balls. y, acc and z are indexed by pixel while rv and dv follow the
// lists, and the lists together must cover the image, since an unlisted pixel would keep the
// initial 0 in y and z.
first_iterate first_iterate_balls(const problem& pb)
{
    double tv = 0.0;
    const std::vector<double> grad = gradient_of(pb, pb.f, tv);
    const std::size_t m = pb.region.size(), k = pb.data.size(), n = pb.f.size();
    const auto n_region = static_cast<std::int32_t>(m);
    const auto n_data = static_cast<std::int32_t>(k);
    std::vector<double> rv(m), dv(k), y(n), acc(n), z(n);
    for (std::size_t j = 0; j < m; ++j) {
        const auto r = static_cast<std::size_t>(pb.region[j]);
        rv[j] = (pb.L * pb.f[r] - grad[r]) - pb.L * pb.region_centre;
    }
    for (std::size_t j = 0; j < k; ++j) {
        const auto d = static_cast<std::size_t>(pb.data[j]);
        // The iterate is still f at this point, so the first term cancels and only the negative
        // gradient is left. The region vector has no such cancellation, because its ball is
        // centred on a constant instead of f.
        dv[j] = pb.L * (pb.f[d] - pb.f[d]) - grad[d];
    }
    const double sr_y = ball_scale(rv.data(), n_region, pb.region_radius, pb.L);
    const double sd_y = ball_scale(dv.data(), n_data, pb.data_radius, pb.L);
    // Region first, data last: a pixel in both lists keeps the data value.
    for (std::size_t j = 0; j < m; ++j)
        y[static_cast<std::size_t>(pb.region[j])] = sr_y * rv[j] + pb.region_centre;
    for (std::size_t j = 0; j < k; ++j) {
        const auto d = static_cast<std::size_t>(pb.data[j]);
        y[d] = sd_y * dv[j] + pb.f[d];
    }
    // This runs over the whole image, not per list, so a shared pixel is accumulated once and both
    // of its list entries read the same value.
    for (std::size_t p = 0; p < n; ++p)
        acc[p] = 0.5 * grad[p] + 0.0;
    for (std::size_t j = 0; j < m; ++j)
        rv[j] = -acc[static_cast<std::size_t>(pb.region[j])];
    for (std::size_t j = 0; j < k; ++j)
        dv[j] = -acc[static_cast<std::size_t>(pb.data[j])];
    const double sr_z = ball_scale(rv.data(), n_region, pb.region_radius, pb.L);
    const double sd_z = ball_scale(dv.data(), n_data, pb.data_radius, pb.L);
    // Region before data again, as for y. Reversing only one of the two orders would blend a
    // region value with a data value at a shared pixel.
    for (std::size_t j = 0; j < m; ++j)
        z[static_cast<std::size_t>(pb.region[j])] = sr_z * rv[j] + pb.region_centre;
    for (std::size_t j = 0; j < k; ++j) {
        const auto d = static_cast<std::size_t>(pb.data[j]);
        z[d] = pb.f[d] + sd_z * dv[j];
    }
    const double tau = 1.0 / (0.5 + 1.0);
    first_iterate out;
    out.u.resize(n);
    for (std::size_t p = 0; p < n; ++p)
        out.u[p] = (1.0 - tau) * y[p] + tau * z[p];
    // The scale of an empty list says nothing about a ball, so it is left out and the caller's
    // check on binding skips it.
    if (m > 0) {
        out.scales.push_back(sr_y);
        out.scales.push_back(sr_z);
    }
    if (k > 0) {
        out.scales.push_back(sd_y);
        out.scales.push_back(sd_z);
    }
    return out;
}

// After one iteration the returned image is the blended one, but the gap is still that of f,
// because the gap is measured before the blend. The rows cover balls that bind, balls that do not,
// a shared pixel and an empty region.
TEST(SolveInpaint, FirstIterationMatchesHandComputation)
{
    struct row {
        const char* name;
        solver_kind kind;
        double radius;  // of both balls
        bool capped;    // every ball binds (scale below 1/L), or none does
        bool overlap;
        bool no_region;
    };
    const row rows[] = {
        {"fixed, free ball", fixed_data, 1e6, false, false, false},
        {"fixed, tight ball", fixed_data, 0.05, true, false, false},
        {"fixed, tight, shared pixel", fixed_data, 0.05, true, true, false},
        {"fixed, empty region", fixed_data, 0.05, true, false, true},
        {"balls, free balls", two_balls, 1e6, false, false, false},
        {"balls, tight balls", two_balls, 0.05, true, false, false},
        {"balls, tight, shared pixel", two_balls, 0.05, true, true, false},
        {"balls, all pixels data", two_balls, 0.05, true, false, true},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        problem pb = small_problem(c.kind == fixed_data, c.overlap);
        if (c.no_region) {
            pb.region.clear();
            // The fixed solver accepts unlisted pixels, so clearing the region is enough there.
            // The two-ball solver needs the former region pixels as data, hence the list of 0 to
            // 29.
            if (c.kind == two_balls) {
                pb.data.clear();
                for (std::int32_t p = 0; p < pb.M * pb.N; ++p)
                    pb.data.push_back(p);
            }
        }
        pb.region_radius = c.radius;
        pb.data_radius = c.radius;
        pb.max_iter = 1;
        const first_iterate expected =
            c.kind == fixed_data ? first_iterate_fixed(pb) : first_iterate_balls(pb);
        // With L = 3 an unbound ball has the scale 1/3 and a binding one less. This guards the
        // rows themselves: if a radius stopped binding, the tight rows would silently repeat the
        // free ones.
        for (double s : expected.scales)
            EXPECT_EQ(s < 1.0 / pb.L, c.capped) << s;
        const outcome out = run(c.kind, pb);
        for (std::size_t p = 0; p < expected.u.size(); ++p)
            EXPECT_TRUE(same_bits(out.u[p], expected.u[p]))
                << "pixel " << p << ": " << out.u[p] << " vs " << expected.u[p];
        EXPECT_TRUE(same_bits(out.iterations, 1.0));
        EXPECT_TRUE(same_bits(out.gap, reference_gap(c.kind, pb, pb.f)));
        if (c.overlap && c.kind == two_balls) {
            // The shared pixel 13 follows the data ball: as a region pixel
            // alone it would take another value.
            problem region_only = pb;
            region_only.data.erase(
                std::find(region_only.data.begin(), region_only.data.end(), 13));
            EXPECT_NE(first_iterate_balls(region_only).u[13], expected.u[13]);
        }
    }
}

// Checks feasibility after several caps, since y and z each lie in the balls and a blend of two
// points of a ball stays inside it. The factor 1 + 1e-12 leaves room for rounding only.
TEST(SolveInpaint, IteratesStayInTheirBalls)
{
    const double region_radius = 0.1, data_radius = 0.05;
    for (solver_kind kind : {fixed_data, two_balls})
        for (std::int32_t cap : {1, 2, 7, 40}) {
            SCOPED_TRACE(std::string(solver_name(kind)) + " cap " + std::to_string(cap));
            problem pb = small_problem(kind == fixed_data, false);
            pb.region_radius = region_radius;
            pb.data_radius = data_radius;
            pb.max_iter = cap;
            const outcome out = run(kind, pb);
            double region_sq = 0.0, data_sq = 0.0;
            for (std::int32_t r : pb.region) {
                const double d = out.u[static_cast<std::size_t>(r)] - pb.region_centre;
                region_sq += d * d;
            }
            for (std::int32_t p : pb.data) {
                const auto d = static_cast<std::size_t>(p);
                data_sq += (out.u[d] - pb.f[d]) * (out.u[d] - pb.f[d]);
            }
            EXPECT_LE(std::sqrt(region_sq), region_radius * (1.0 + 1e-12));
            // Fixed data pixels are copies of f, so their distance has to be exactly 0 and gets no
            // rounding allowance.
            EXPECT_LE(std::sqrt(data_sq), kind == fixed_data ? 0.0 : data_radius * (1.0 + 1e-12));
            // The region ball binds: its part ends up near the boundary.
            EXPECT_GT(std::sqrt(region_sq), 0.5 * region_radius);
        }
}

// Runs the same problem with caps k and k + 1. The longer solve measures its last gap on the image
// that the shorter one returned, then blends once more: with k = 4, the gap after 5 iterations is
// that of the image after 4. This relies on solves being repeatable to the bit.
TEST(SolveInpaint, CapGapBelongsToIterateBeforeLastBlend)
{
    for (solver_kind kind : {fixed_data, two_balls})
        for (std::int32_t k : {1, 4, 25}) {
            SCOPED_TRACE(std::string(solver_name(kind)) + " k " + std::to_string(k));
            problem pb = small_problem(kind == fixed_data, false);
            pb.region_radius = 0.2;
            pb.data_radius = 0.1;
            pb.max_iter = k;
            const outcome shorter = run(kind, pb);
            pb.max_iter = k + 1;
            const outcome longer = run(kind, pb);
            EXPECT_TRUE(same_bits(shorter.iterations, static_cast<double>(k)));
            EXPECT_TRUE(same_bits(longer.iterations, static_cast<double>(k + 1)));
            EXPECT_TRUE(same_bits(longer.gap, reference_gap(kind, pb, shorter.u)));
        }
}

// An empty region does not end the solve early: with tol at minus infinity the count still reaches
// 6. The data list keeps its 19 entries, so 11 of the 30 pixels are in neither list, and the inner
// product must run over the list rather than over the whole image.
TEST(SolveInpaint, EmptyRegionKeepsFAndItsGap)
{
    problem pb = small_problem(true, false);
    pb.region.clear();
    pb.max_iter = 6;
    const outcome out = run(fixed_data, pb);
    EXPECT_TRUE(same_bits(out.iterations, 6.0));
    for (std::size_t p = 0; p < pb.f.size(); ++p)
        EXPECT_TRUE(same_bits(out.u[p], pb.f[p])) << p;
    // With no region the dual is the inner product of the data gradient with f.
    double tv = 0.0;
    const std::vector<double> grad = gradient_of(pb, pb.f, tv);
    double inner = 0.0;
    for (std::int32_t d : pb.data)
        inner = inner + grad[static_cast<std::size_t>(d)] * pb.f[static_cast<std::size_t>(d)];
    EXPECT_TRUE(same_bits(out.gap, tv - inner));
}

TEST(SolveInpaint, ZeroRegionRadius)
{
    // With region_equals_centre, region pixel 0 and its two neighbours equal
    // the centre: both region vectors are zero and the scale is 0/0.
    struct row {
        const char* name;
        bool region_equals_centre;
    };
    const row rows[] = {{"non-zero vectors pin the centre", false},
                        {"zero vectors give NaN", true}};
    for (solver_kind kind : {fixed_data, two_balls})
        for (const row& c : rows) {
            SCOPED_TRACE(std::string(solver_name(kind)) + " " + c.name);
            problem pb;
            pb.M = 4;
            pb.N = 4;
            pb.f = pseudo_random_image(16, 9u);
            pb.region_centre = 0.25;  // tau*c + (1-tau)*c is exactly c for tau = 2/3
            pb.region = {0};
            for (std::int32_t p = 1; p < 16; ++p)
                pb.data.push_back(p);
            if (c.region_equals_centre) {
                // Pixels 1 and 4 are the neighbours of pixel 0 below and to the right. With the
                // three values equal, the gradient at pixel 0 vanishes along with its distance
                // from the centre.
                pb.f[0] = pb.f[1] = pb.f[4] = pb.region_centre;
            }
            pb.region_radius = 0.0;
            pb.max_iter = 1;
            const outcome out = run(kind, pb);
            // For a non-zero vector the scale is 0 divided by its norm, so y and z are both the
            // centre, 0.25, and so is their blend.
            if (c.region_equals_centre)
                EXPECT_TRUE(std::isnan(out.u[0]));
            else
                EXPECT_TRUE(same_bits(out.u[0], pb.region_centre));
        }
}

// Comparisons with NaN are false, so a NaN gap never passes the stopping test, even though 1e300
// would accept practically any finite gap. The solve has to finish its 5 iterations and report the
// NaN rather than an error.
TEST(SolveInpaint, NanDataRadiusRunsToTheCap)
{
    problem pb = small_problem(false, false);
    pb.data_radius = nan_value;
    pb.tol = 1e300;
    pb.max_iter = 5;
    const outcome out = run(two_balls, pb);
    EXPECT_TRUE(same_bits(out.iterations, 5.0));
    EXPECT_TRUE(std::isnan(out.gap));
    for (std::int32_t d : pb.data)
        EXPECT_TRUE(std::isnan(out.u[static_cast<std::size_t>(d)])) << d;
}

// A smooth ramp with a square hole of wrong values: filling the hole brings
// it back close to the ramp.
TEST(SolveInpaint, FillsADamagedSquare)
{
    const std::int32_t M = 32, N = 32;
    problem pb;
    pb.M = M;
    pb.N = N;
    std::vector<double> clean(static_cast<std::size_t>(M * N));
    for (std::int32_t j = 0; j < N; ++j)
        for (std::int32_t k = 0; k < M; ++k)
            clean[static_cast<std::size_t>(k + j * M)] = 0.3 + 0.02 * k + 0.01 * j;
    pb.f = clean;
    for (std::int32_t j = 0; j < N; ++j)
        for (std::int32_t k = 0; k < M; ++k) {
            const std::int32_t p = k + j * M;
            // An 8 x 8 hole, 64 pixels. Each pixel goes into exactly one list, so the same problem
            // serves both solvers.
            if (k >= 12 && k < 20 && j >= 12 && j < 20) {
                pb.f[static_cast<std::size_t>(p)] = 5.0;
                pb.region.push_back(p);
            } else {
                pb.data.push_back(p);
            }
        }
    pb.region_centre = 0.5;
    // The 64 hole pixels start at most 4.5 from the centre, a distance of 36 in norm, so this ball
    // never restricts the fill. The data radius is tight instead, to keep the ramp around the hole
    // in place for the two-ball solver.
    pb.region_radius = 1e3;
    pb.data_radius = 1e-3;
    pb.eps = 1e-3;
    pb.L = 1e3;
    pb.tol = 1e-3;
    pb.max_iter = 20000;
    for (solver_kind kind : {fixed_data, two_balls}) {
        SCOPED_TRACE(solver_name(kind));
        const outcome out = run(kind, pb);
        double worst = 0.0;
        for (std::int32_t r : pb.region) {
            const auto p = static_cast<std::size_t>(r);
            worst = std::max(worst, std::abs(out.u[p] - clean[p]));
        }
        EXPECT_LT(out.iterations, pb.max_iter);  // the gap test ended the solve
        EXPECT_LT(worst, 1e-3) << "the damage was about 4.5";
    }
}

// A pending SIGINT ends a long solve at its next stopping test. The solve
// runs here; another thread keeps signalling the process from the moment the
// solve has stored 1 into continue_flag until the solve returns.
TEST(SolveInpaint, SigintEndsALongSolve)
{
#if !PIXTV_POSIX_SIGNALS
    GTEST_SKIP() << PIXTV_NO_POSIX_SIGNALS;
#else
    struct sigaction original {};
    sigaction(SIGINT, nullptr, &original);
    // A signal that lands before the solve installs its handler must not end
    // the test process.
    std::signal(SIGINT, on_interrupt);

    const std::int32_t cap = 200000;
    for (solver_kind kind : {fixed_data, two_balls}) {
        SCOPED_TRACE(solver_name(kind));
        problem pb;
        pb.M = 96;
        pb.N = 96;
        pb.f = pseudo_random_image(pb.M * pb.N, 3u);
        // Rows 0 to 47 form the region and rows 48 to 95 the data, 4608 pixels each.
        for (std::int32_t p = 0; p < pb.M * pb.N; ++p)
            ((p % pb.M) < 48 ? pb.region : pb.data).push_back(p);
        pb.max_iter = cap;
        // With the gap test ruled out, only the signal or the cap can end the solve, and the final
        // check excludes the cap.
        pb.tol = -inf;

        // Reset before the thread starts, as a non-zero value left by the previous pass would let
        // the sender signal before this solve is under way.
        continue_flag.store(0);
        std::atomic<bool> done{false};
        std::thread sender([&done] {
            // Checking done as well lets the thread finish if the solve returns without the sender
            // ever seeing the flag set.
            while (continue_flag.load() == 0 && !done.load())
                std::this_thread::yield();
            while (!done.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                kill(getpid(), SIGINT);
            }
        });
        const outcome out = run(kind, pb, solve_interrupted);
        // The order matters: the sender loops until done is set, so joining first would hang, and
        // leaving the scope without a join would terminate the process.
        done.store(true);
        sender.join();
        EXPECT_LT(out.iterations, static_cast<double>(cap));
    }
    // Both senders have been joined by now, so no further signal is sent once the earlier handler
    // is back.
    sigaction(SIGINT, &original, nullptr);
#endif
}

} // namespace
