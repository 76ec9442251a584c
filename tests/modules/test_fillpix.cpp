// fillpix on the embedded host: the module file is loaded and called as a
// real host calls it, and its outputs are compared bit for bit with direct
// calls of the two inpainting solvers (of their multichannel forms for
// images of several channels). Every call must leave all its inputs as they
// were, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tests/embedded_host/mex_host.h"
#include "tests/modules/support/bad_arrays.h"
#include "tests/modules/support/module_calls.h"
#include "tests/modules/support/solve_outputs.h"
#include "tests/modules/support/test_values.h"
#include "tests/support/bits.h"
#include "tests/support/sigint.h"
#include "tv/solve_channels.h"
#include "tv/solve_inpaint_balls.h"
#include "tv/solve_inpaint_fixed.h"

namespace {

const double nan_value = std::numeric_limits<double>::quiet_NaN();
// Negated, it serves as a tolerance that a finite gap cannot reach, so such a solve ends only at
// its cap or by an interrupt.
const double inf = std::numeric_limits<double>::infinity();

// Positions of the module's inputs. They must stay in the order in which make_inputs builds its
// vector, because tests replace single inputs through these names.
enum {
    IN_F,
    IN_REGION_IDX,
    IN_DATA_IDX,
    IN_DATA_RADIUS,
    IN_REGION_RADIUS,
    IN_REGION_CENTRE,
    IN_TOL,
    IN_L,
    IN_EPS,
    IN_MAX_ITER,
    N_INPUTS
};

// All fields are doubles, max_iter included, because they are passed to the module as double
// scalars. Tests can thus give a fractional, infinite or NaN iteration cap.
struct fillpix_args {
    double data_radius, region_radius, region_centre, tol, L, eps, max_iter;
};

// A solve that runs a few dozen iterations on the test images; data_radius
// 0 holds the observed pixels, `moving` lets them move.
const fillpix_args usual = {0.0, 3.0, 0.5, 1e-9, 8.0, 0.05, 40.0};
const double moving = 0.25;

// Changes the radius in a copy, so the shared usual stays the same for all tests.
fillpix_args with_data_radius(double data_radius)
{
    fillpix_args a = usual;
    a.data_radius = data_radius;
    return a;
}

enum solver_kind { fixed_data, two_balls };

// The comparison is exact: -0.0 equals 0.0 and selects fixed_data, while 1e-300, negative values
// and NaN, which equals nothing, select two_balls.
solver_kind solver_for(double data_radius)
{
    return data_radius == 0.0 ? fixed_data : two_balls;
}

using index_list = std::vector<std::int32_t>;  // 1-based, as the host passes them

// f holds C channels of M x N pixels; the lists name pixels.
struct problem {
    // C comes last and has a default, so a problem written as {M, N, f, region, data} has one
    // channel.
    std::int32_t M, N;
    std::vector<double> f;
    index_list region, data;
    std::int32_t C = 1;
};

// Uses the same seed as channel 0 of colour_block_problem, which lets a one-channel colour problem
// be compared with a grey one.
std::vector<double> test_image(std::int32_t M, std::int32_t N)
{
    return textured_image(M, N, 4711u, 7, 8.0);
}

// The region is the block of rows M/4 .. M/2 and columns N/4 .. N/2; every
// other pixel is observed. With `overlap` the first region pixel is listed
// as observed too, which the two solvers treat differently.
problem block_problem(std::int32_t M, std::int32_t N, bool overlap)
{
    // Both block bounds are inclusive and count from 0. A 9 x 8 image gives rows 2..4 and columns
    // 2..4, so 9 region pixels and 63 observed ones.
    problem pb{M, N, test_image(M, N), {}, {}};
    for (std::int32_t j = 0; j < N; ++j)
        for (std::int32_t k = 0; k < M; ++k) {
            // The index pushed below is 1-based and runs down the columns: row 2 of column 2 with
            // M = 9 is 2 + 18 + 1 = 21. Both lists come out in ascending order.
            const bool in_block = k >= M / 4 && k <= M / 2 && j >= N / 4 && j <= N / 2;
            (in_block ? pb.region : pb.data).push_back(k + j * M + 1);
        }
    // An image without pixels has an empty region, and front() on an empty vector is undefined.
    if (overlap && !pb.region.empty())
        pb.data.push_back(pb.region.front());
    return pb;
}

// block_problem's lists for an image of C channels, each a test image of
// its own.
problem colour_block_problem(std::int32_t M, std::int32_t N, std::int32_t C, bool overlap)
{
    // The lists name pixels and not entries of f, so the one-channel lists serve unchanged and
    // only f is rebuilt.
    problem pb = block_problem(M, N, overlap);
    pb.C = C;
    pb.f.clear();
    for (std::int32_t c = 0; c < C; ++c) {
        // The seed moves by 313 for each channel: channel 2 uses 4711 + 626 = 5337. Different
        // planes expose a solver or gateway that mixes up the channels.
        const std::vector<double> plane =
            textured_image(M, N, 4711u + 313u * static_cast<std::uint32_t>(c), 7, 8.0);
        // Channels are stored one whole plane after another, the layout of the third dimension of
        // a host array.
        pb.f.insert(pb.f.end(), plane.begin(), plane.end());
    }
    return pb;
}

// Lists 1..n, so either list can cover the whole image on its own.
index_list every_pixel(std::int32_t n)
{
    index_list all;
    for (std::int32_t p = 1; p <= n; ++p)
        all.push_back(p);
    return all;
}

// ---- inputs ----

enum list_shape { column, row, matrix };
// The two element classes accepted for a pixel list; the gateway must treat equal values in either
// class alike.
enum list_class { as_int32, as_double };

// Rows of a `matrix` list: the least proper divisor of its length.
mwSize matrix_rows(std::size_t count)
{
    // A length of 9 gives 3 rows and 63 gives 3 rows of 21. A prime length, or one below 4, has no
    // such divisor and falls back to a single row.
    for (std::size_t d = 2; d < count; ++d)
        if (count % d == 0)
            return d;
    return 1;
}

// An empty `matrix` list is 0 x 0.
mxArray* list_array(const index_list& v, list_class cls, list_shape shape = column)
{
    // The count is kept whatever the shape, so the same entries in the same storage order reach
    // the module as a column, a row or a matrix.
    const std::size_t count = v.size();
    mwSize rows = count;
    mwSize cols = 1;
    if (shape == row) {
        rows = 1;
        cols = count;
    } else if (shape == matrix) {
        // Zero needs its own case: matrix_rows(0) returns 1, which would make the list 1 x 0. Row
        // and column lists of no entries are 1 x 0 and 0 x 1.
        rows = count == 0 ? 0 : matrix_rows(count);
        cols = count == 0 ? 0 : count / rows;
    }
    if (cls == as_int32)
        return mex_host_int32(rows, cols, v.data());
    // An int32 value converts to double exactly, so both classes carry the same indices.
    const std::vector<double> values(v.begin(), v.end());
    return mex_host_double(rows, cols, values.data());
}

// Three dimensions are given even for one channel, with a last extent of 1. The casts are needed
// because braces reject a narrowing from run-time signed values.
mxArray* image_array(const problem& pb)
{
    const mwSize dims[] = {static_cast<mwSize>(pb.M), static_cast<mwSize>(pb.N),
                           static_cast<mwSize>(pb.C)};
    return mex_host_double_nd(dims, 3, pb.f.data());
}

// Builds the ten inputs in the order of the IN_ names. The result takes in the two lists, so
// destroying the vector's arrays releases them along with the rest.
std::vector<mxArray*> make_inputs(const problem& pb, mxArray* region, mxArray* data,
                                  const fillpix_args& a)
{
    return {image_array(pb),
            region,
            data,
            mex_host_scalar(a.data_radius),
            mex_host_scalar(a.region_radius),
            mex_host_scalar(a.region_centre),
            mex_host_scalar(a.tol),
            mex_host_scalar(a.L),
            mex_host_scalar(a.eps),
            mex_host_scalar(a.max_iter)};
}

// Makes both lists as columns of one class, for tests where the shape of a list does not matter.
std::vector<mxArray*> make_inputs(const problem& pb, const fillpix_args& a,
                                  list_class cls = as_int32)
{
    return make_inputs(pb, list_array(pb.region, cls), list_array(pb.data, cls), a);
}

// Loads the module on first use and keeps its entry for the later tests.
mex_entry fillpix()
{
    static const mex_entry entry = load_module_entry(FILLPIX_MODULE);
    return entry;
}

// The variant with scarce storage, and the controls of the very storage
// library it was loaded with.
struct scarce_module {
    // Keeps the entry and the storage controls together, since failures set through these controls
    // must act on the same library the module allocates from.
    mex_entry entry;
    scarce_controls storage;
};

const scarce_module& scarce()
{
    // The module first: only then is its storage library loaded.
    static const mex_entry entry = load_module_entry(FILLPIX_SCARCE_MODULE);
    // Initialised after entry because static locals are set up in the order control reaches them;
    // swapping the two lines would look up the controls before the library is there.
    static const scarce_module s{entry, scarce_storage_controls(SCARCE_STORAGE_LIBRARY)};
    return s;
}

// ---- direct solves ----

index_list zero_based(const index_list& v)
{
    // The host passes indices from 1 while the solvers count from 0. The shift is made on a copy,
    // so the problem can still be used to build host inputs.
    index_list out(v);
    for (std::int32_t& x : out)
        --x;
    return out;
}

// With several channels the multichannel solvers, with `centre` (C
// values) or, when it is empty, a.region_centre in every channel.
solve_result direct(const problem& pb, const fillpix_args& a, std::int32_t max_iter,
                    solver_kind kind, std::vector<double> centre = {})
{
    // The direct solve takes the iteration cap and the solver as arguments and does not derive
    // them from a, so a test can state which solver and which cap it expects the module to have
    // used.
    const index_list region = zero_based(pb.region);
    const index_list data = zero_based(pb.data);
    const auto n_region = static_cast<std::int32_t>(region.size());
    const auto n_data = static_cast<std::int32_t>(data.size());
    // The count and the gap start at -1, so a solver that left them unwritten would not pass for
    // one that reported 0.
    solve_result d{std::vector<double>(pb.f.size()), -1.0, -1.0};
    // Repeats the scalar centre in each channel. With C = 0 one value is still stored, so
    // centre.data() points at an element.
    if (centre.empty())
        centre.assign(static_cast<std::size_t>(pb.C > 0 ? pb.C : 1), a.region_centre);
    // C = 0 also takes the multichannel branch, since the test is for C different from 1. The
    // one-channel solvers take a.region_centre and ignore the centre vector.
    const solve_status status =
        pb.C != 1
            ? (kind == fixed_data
                   ? solve_inpaint_fixed_channels(d.u.data(), pb.f.data(), region.data(),
                                                  data.data(), a.region_radius, centre.data(),
                                                  a.tol, a.L, a.eps, pb.M, pb.N, pb.C, n_region,
                                                  n_data, max_iter, d.iterations, d.gap)
                   : solve_inpaint_balls_channels(d.u.data(), pb.f.data(), region.data(),
                                                  data.data(), a.data_radius, a.region_radius,
                                                  centre.data(), a.tol, a.L, a.eps, pb.M, pb.N,
                                                  pb.C, n_region, n_data, max_iter,
                                                  d.iterations, d.gap))
        : kind == fixed_data
            ? solve_inpaint_fixed(d.u.data(), pb.f.data(), region.data(), data.data(),
                                  a.region_radius, a.region_centre, a.tol, a.L, a.eps, pb.M,
                                  pb.N, n_region, n_data, max_iter, d.iterations, d.gap)
            : solve_inpaint_balls(d.u.data(), pb.f.data(), region.data(), data.data(),
                                  a.data_radius, a.region_radius, a.region_centre, a.tol, a.L,
                                  a.eps, pb.M, pb.N, n_region, n_data, max_iter,
                                  d.iterations, d.gap);
    // The ASSERT macros cannot be used in a function that returns a value, so a bad status is
    // recorded and the result still goes back to the caller.
    EXPECT_EQ(status, solve_ok);
    return d;
}

// The plain form takes cap and solver from a. Casting the cap is defined only when it fits an
// int32, so tests with NaN or huge caps call the longer form with the count they expect.
solve_result direct(const problem& pb, const fillpix_args& a, std::vector<double> centre = {})
{
    return direct(pb, a, static_cast<std::int32_t>(a.max_iter), solver_for(a.data_radius),
                  std::move(centre));
}

// Calls the module with these inputs and checks its outputs against `d`.
void expect_solve(mex_entry entry, const problem& pb, const std::vector<mxArray*>& inputs,
                  const solve_result& d)
{
    // Three outputs are requested: the image, the iteration count and the gap.
    mex_call_result r = checked_call(entry, 3, inputs);
    // For a 3-D array the host's column count is the product of all dimensions after the first,
    // hence N * C: a 9 x 8 x 3 image counts as 9 x 24.
    expect_solve_outputs(r, pb.M, pb.N * pb.C, d);
    destroy_outputs(r);
}

}  // namespace

TEST(Fillpix, WrongInputCountPrintsFlushesAndCreatesNothing)
{
    // The module takes 10 inputs, so 9 and 11 are the nearest wrong counts on either side. Each is
    // tried with no output and with all three outputs requested.
    for (int nrhs : {0, 1, 9, 11})
        for (int nlhs : {0, 3})
            expect_wrong_input_count(fillpix(), 10, true, nlhs, nrhs);
}

TEST(Fillpix, DataRadiusOfExactlyZeroHoldsTheDataAndAnyOtherLetsItMove)
{
    // The overlap matters: a pixel in both lists is treated differently by the two solvers, which
    // is what makes their results distinguishable.
    const problem pb = block_problem(9, 8, true);
    // The expected solver is written out by hand instead of taken from solver_for, so the table
    // checks the module's choice independently. 1e-300 shows that no tolerance around zero is
    // applied.
    const struct {
        double data_radius;
        solver_kind expected;
    } cases[] = {{0.0, fixed_data},      {-0.0, fixed_data}, {1e-300, two_balls},
                 {-1.0, two_balls},      {nan_value, two_balls}, {inf, two_balls},
                 {-inf, two_balls},      {moving, two_balls}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data_radius);
        const fillpix_args a = with_data_radius(c.data_radius);
        const solve_result expected = direct(pb, a, 40, c.expected);
        // The other solver gives other bits, so the table tells them apart.
        const solve_result other =
            direct(pb, a, 40, c.expected == fixed_data ? two_balls : fixed_data);
        // Stops the test if both solvers agree in image and gap, because a match with the module
        // would then say nothing about which one ran.
        ASSERT_FALSE(same_bits(expected.u, other.u) && same_bits(expected.gap, other.gap));

        const std::vector<mxArray*> inputs = make_inputs(pb, a);
        // Empties the recorded output, so the trace checked after the solve belongs to this call
        // alone.
        mex_host_clear_output();
        expect_solve(fillpix(), pb, inputs, expected);
        EXPECT_EQ(mex_host_trace(), "|F|");
        destroy_all(inputs);
    }
}

TEST(Fillpix, ListsOfEveryShapeAndOfEitherClassGiveTheSameBits)
{
    // On a 9 x 8 image the region has 9 pixels and the data 63, neither a prime, so the matrix
    // shape yields true matrices of 3 x 3 and 3 x 21.
    const problem pb = block_problem(9, 8, false);
    const list_shape shapes[] = {column, row, matrix};
    const list_class classes[] = {as_int32, as_double};
    for (double data_radius : {0.0, moving}) {
        const fillpix_args a = with_data_radius(data_radius);
        // One direct solve serves all six combinations of shape and class, because the form of a
        // list must not influence a single bit.
        const solve_result d = direct(pb, a);
        for (list_shape shape : shapes)
            for (list_class cls : classes) {
                SCOPED_TRACE(std::to_string(data_radius) + " shape " + std::to_string(shape) +
                             " class " + std::to_string(cls));
                const std::vector<mxArray*> inputs = make_inputs(
                    pb, list_array(pb.region, cls, shape), list_array(pb.data, cls, shape), a);
                // Guards the test itself: if the image size were changed so that the region had a
                // prime count, the matrix would collapse to a row and repeat the row case.
                if (shape == matrix) {
                    ASSERT_GT(mxGetM(inputs[IN_REGION_IDX]), 1u);
                    ASSERT_GT(mxGetN(inputs[IN_REGION_IDX]), 1u);
                }
                expect_solve(fillpix(), pb, inputs, d);
                destroy_all(inputs);
            }
    }
}

TEST(Fillpix, OneArrayPassedAsBothListsIsReadTwiceAndLeftAlone)
{
    problem pb = block_problem(7, 6, false);
    // With all 42 pixels in one list and that list used for both roles, the overlap is complete.
    pb.region = every_pixel(pb.M * pb.N);
    pb.data = pb.region;
    for (double data_radius : {0.0, moving})
        for (list_class cls : {as_int32, as_double}) {
            SCOPED_TRACE(data_radius);
            const fillpix_args a = with_data_radius(data_radius);
            // A single host array fills both slots. A gateway that shifted the indices to start at
            // 0 in place would shift them twice and also alter the caller's input.
            mxArray* both = list_array(pb.region, cls);
            const std::vector<mxArray*> inputs = make_inputs(pb, both, both, a);
            expect_solve(fillpix(), pb, inputs, direct(pb, a));
            // The same pointer stands in two slots here, so destroy_all has to release it only
            // once.
            destroy_all(inputs);
        }
}

TEST(Fillpix, EmptyListsReachTheSolverWithCountZero)
{
    const problem block = block_problem(6, 5, false);
    const index_list all = every_pixel(30);
    // The cases with a moving radius on the 6 x 5 image put all 30 pixels in one list, because a
    // pixel in neither list is refused there. With radius 0 both lists may be empty. The 0 x 3
    // image has no pixels to list.
    const struct {
        problem pb;
        double data_radius;
    } cases[] = {
        {{6, 5, block.f, {}, block.data}, 0.0},
        {{6, 5, block.f, block.region, {}}, 0.0},
        {{6, 5, block.f, {}, {}}, 0.0},
        {{6, 5, block.f, all, {}}, moving},
        {{6, 5, block.f, {}, all}, moving},
        {{0, 3, {}, {}, {}}, 0.0},
        {{0, 3, {}, {}, {}}, moving},
    };
    // The shape still matters for an empty list, which becomes 0 x 1, 1 x 0 or 0 x 0; all three
    // must reach the solver as a count of zero.
    for (const auto& c : cases)
        for (list_shape shape : {column, row, matrix})
            for (list_class cls : {as_int32, as_double}) {
                SCOPED_TRACE(std::to_string(c.pb.region.size()) + " + " +
                             std::to_string(c.pb.data.size()) + " listed, radius " +
                             std::to_string(c.data_radius));
                const fillpix_args a = with_data_radius(c.data_radius);
                const std::vector<mxArray*> inputs =
                    make_inputs(c.pb, list_array(c.pb.region, cls, shape),
                                list_array(c.pb.data, cls, shape), a);
                expect_solve(fillpix(), c.pb, inputs, direct(c.pb, a));
                destroy_all(inputs);
            }
}

TEST(Fillpix, MaxIterIsTruncatedAndOutOfRangeEndsTheSolveAtOnce)
{
    const problem pb = block_problem(7, 5, false);
    for (double data_radius : {0.0, moving})
        for (const max_iter_case& c : max_iter_cases()) {
            SCOPED_TRACE(std::to_string(data_radius) + " max_iter " + std::to_string(c.given));
            fillpix_args a = with_data_radius(data_radius);
            a.max_iter = c.given;
            // The module gets the raw double, while the direct solve gets the integer it should
            // turn into. Casting c.given here would be undefined for values outside int32.
            const solve_result d = direct(pb, a, c.reaches_solver, solver_for(data_radius));
            // Checks the reference first, so that a comparison with the module rests on a solve
            // that itself respected the cap.
            expect_capped(d, c.reaches_solver, pb.f);
            const std::vector<mxArray*> inputs = make_inputs(pb, a);
            expect_solve(fillpix(), pb, inputs, d);
            destroy_all(inputs);
        }
}

TEST(Fillpix, OutputCountsTakeOnlyWhatTheHostHasRoomFor)
{
    const problem pb = block_problem(9, 7, false);
    for (double data_radius : {0.0, moving}) {
        const fillpix_args a = with_data_radius(data_radius);
        const solve_result d = direct(pb, a);
        // Runs from no output requested up to all three; the values that are returned must not
        // depend on how many were asked for.
        for (int nlhs = 0; nlhs <= 3; ++nlhs) {
            SCOPED_TRACE(std::to_string(data_radius) + " nlhs " + std::to_string(nlhs));
            const std::vector<mxArray*> inputs = make_inputs(pb, a);
            // Counted after the inputs are made and compared before they are destroyed, so the
            // difference is exactly what the call and its outputs left behind.
            const int live_before = mex_host_live_arrays();
            mex_call_result r = checked_call(fillpix(), nlhs, inputs);
            expect_outputs_in_room(r, nlhs, pb.M, pb.N, d);
            destroy_outputs(r);
            EXPECT_EQ(mex_host_live_arrays(), live_before);
            destroy_all(inputs);
        }
    }
}

// A third dimension holds channels: the lists name pixels, each in every
// channel; region_centre is one value for every channel or one per channel,
// in any shape. With fixed data only the region changes, in every channel.
TEST(Fillpix, ImagesOfSeveralChannelsMatchTheDirectSolve)
{
    // Besides ordinary colour images the list has a single row, more channels than rows or columns
    // would suggest, one channel, no rows, and no channels at all.
    const std::int32_t shapes[][3] = {{9, 8, 3}, {7, 6, 2}, {1, 10, 3}, {6, 5, 5},
                                      {9, 8, 1}, {0, 3, 3}, {4, 5, 0}};
    for (const auto& shape : shapes)
        for (double data_radius : {0.0, moving}) {
            const std::int32_t M = shape[0], N = shape[1], C = shape[2];
            SCOPED_TRACE(std::to_string(M) + "x" + std::to_string(N) + "x" +
                         std::to_string(C) + " radius " + std::to_string(data_radius));
            const problem pb = colour_block_problem(M, N, C, false);
            const fillpix_args a = with_data_radius(data_radius);
            // One centre per channel: 0.25, 0.375, 0.5 and so on, all exact in binary. They differ
            // from channel to channel, so using one for all, or the wrong order, can change the
            // result.
            std::vector<double> centre;
            for (std::int32_t c = 0; c < C; ++c)
                centre.push_back(0.25 + 0.125 * c);
            const solve_result same_centre = direct(pb, a);
            const solve_result own_centres = direct(pb, a, centre);
            // A trailing dimension of 1 must mean an ordinary grey image: the data and the
            // solution have to match those of block_problem bit for bit.
            if (C == 1) {
                const problem grey = block_problem(M, N, false);
                ASSERT_TRUE(same_bits(grey.f, pb.f));
                EXPECT_TRUE(same_bits(same_centre.u, direct(grey, a).u));
            }
            // Makes sure the comparison is about a solve that really iterated. Images with a
            // single row or without pixels are exempt.
            if (M > 1 && N > 1 && C > 0) {
                EXPECT_GT(same_centre.iterations, 0.0);
            }
            // Setting the region's entries to 0 in copies of both f and u leaves only the held
            // pixels to compare, and these must be unchanged to the bit in each channel.
            if (data_radius == 0.0) {
                std::vector<double> outside(pb.f);
                std::vector<double> u_outside(same_centre.u);
                for (std::int32_t c = 0; c < C; ++c)
                    for (std::int32_t p : pb.region) {
                        // The pixel index is 1-based within its plane. On a 9 x 8 image pixel 21
                        // of channel 1 is entry 72 + 21 - 1 = 92.
                        const std::size_t k = static_cast<std::size_t>(c) * M * N + p - 1;
                        outside[k] = u_outside[k] = 0.0;
                    }
                EXPECT_TRUE(same_bits(u_outside, outside));
            }

            std::vector<mxArray*> inputs = make_inputs(pb, a);
            expect_solve(fillpix(), pb, inputs, same_centre);
            // The centre as a row, a column and an array of C values.
            const mwSize shapes_of_centre[][3] = {{1, static_cast<mwSize>(C), 1},
                                                  {static_cast<mwSize>(C), 1, 1},
                                                  {1, 1, static_cast<mwSize>(C)}};
            for (const auto& dims : shapes_of_centre) {
                // A list of one centre is the scalar case already run above, and with no channels
                // there would be no value to pass.
                if (C < 2)
                    break;
                // The vector owns its arrays, so the old centre is destroyed before its slot is
                // reused; destroy_all at the end then releases the last one.
                mex_host_destroy(inputs[IN_REGION_CENTRE]);
                inputs[IN_REGION_CENTRE] = mex_host_double_nd(dims, 3, centre.data());
                expect_solve(fillpix(), pb, inputs, own_centres);
            }
            destroy_all(inputs);
        }
}

namespace {

// Bad inputs for a 4 x 5 image (20 pixels) whose lists are otherwise good.
mxArray* int32_entries(std::initializer_list<std::int32_t> v)
{
    // Passed as a row, so the position of an entry in the braces is the 1-based position quoted in
    // the error message.
    return list_array(index_list(v), as_int32, row);
}
mxArray* double_entries(std::initializer_list<double> v)
{
    const std::vector<double> values(v);
    return mex_host_double(1, values.size(), values.data());
}

mxArray* int32_zero() { return int32_entries({5, 0, 7}); }
mxArray* int32_negative() { return int32_entries({-5}); }
// The image has 20 pixels, so 21 is the first index out of range. The good entries before it check
// that the position named is 3 and not 1.
mxArray* int32_beyond() { return int32_entries({1, 2, 21}); }
// The entry 20 is the largest legal index. For INT32_MIN the step to a 0-based index would
// overflow, so a check after subtracting 1 would come too late.
mxArray* int32_min() { return int32_entries({20, INT32_MIN}); }
mxArray* double_zero() { return double_entries({3, 0}); }
// Out of range like 0, but the message must print it as -0, keeping the sign.
mxArray* double_minus_zero() { return double_entries({-0.0}); }
mxArray* double_beyond() { return double_entries({20, 21}); }
mxArray* double_fraction() { return double_entries({1, 2.5}); }
// The next double above 1. The message must show enough digits to tell it from 1, and a check by
// rounding or with a tolerance would let it through.
mxArray* double_tiny_fraction() { return double_entries({1.0000000000000002}); }
mxArray* double_nan() { return double_entries({1, 2, nan_value}); }
mxArray* double_inf() { return double_entries({inf}); }
mxArray* double_minus_inf() { return double_entries({4, -inf}); }
// A whole number, yet far outside int32: converting it before the range check would be undefined.
mxArray* double_huge() { return double_entries({1e300}); }
// Lists longer than the blocks in which the entries are checked: the first
// bad entry is still the one named, in any block and at either end of one.
mxArray* long_entries(std::size_t count, std::size_t bad_position, double bad_value)
{
    // Fills the list with the legal values 1..20 over and over, then plants the bad value at a
    // 1-based position. That position must lie before the last entry, which is overwritten with 0.
    std::vector<double> v(count);
    for (std::size_t k = 0; k < count; ++k)
        v[k] = static_cast<double>(k % 20 + 1);
    v[bad_position - 1] = bad_value;
    v[count - 1] = 0.0;  // a later bad entry, never named
    return mex_host_double(1, count, v.data());
}
// Counted in blocks of 256 entries, 530 falls inside the third block, while 256 below is the last
// entry of the first block and 513 the first entry of the third.
mxArray* long_fraction() { return long_entries(700, 530, 7.5); }
mxArray* long_nan_block_end() { return long_entries(700, 256, nan_value); }
mxArray* long_beyond_block_start() { return long_entries(700, 513, 21.0); }
mxArray* matrix_bad()
{
    // Storage runs down the columns, so the 0 sits in row 1 of column 3; the message gives the
    // linear position 5 and not a row and column.
    const double v[] = {1, 2, 3, 4, 0, 6};  // 2 x 3: the fifth in storage order
    return mex_host_double(2, 3, v);
}
// Arrays of a class that is no pixel list. The entries play no part, because the refusal is for
// the class and comes with a message that names it.
mxArray* logical_list() { return mex_host_array(mxLOGICAL_CLASS, 1, 3, mxREAL); }
mxArray* single_list() { return mex_host_array(mxSINGLE_CLASS, 1, 3, mxREAL); }
mxArray* int8_list() { return mex_host_array(mxINT8_CLASS, 1, 3, mxREAL); }
mxArray* uint32_list() { return mex_host_array(mxUINT32_CLASS, 1, 3, mxREAL); }
mxArray* int64_list() { return mex_host_array(mxINT64_CLASS, 1, 3, mxREAL); }
mxArray* complex_double_list() { return mex_host_array(mxDOUBLE_CLASS, 1, 3, mxCOMPLEX); }
mxArray* complex_int32_list() { return mex_host_array(mxINT32_CLASS, 1, 3, mxCOMPLEX); }
mxArray* sparse_list() { return mex_host_sparse(1, 3); }
mxArray* char_list() { return mex_host_array(mxCHAR_CLASS, 1, 3, mxREAL); }
mxArray* cell_list() { return mex_host_array(mxCELL_CLASS, 1, 1, mxREAL); }
// Has no entry that could be bad, so only a check of the class itself refuses it.
mxArray* empty_logical() { return mex_host_array(mxLOGICAL_CLASS, 0, 0, mxREAL); }
// 2147483648 is one more than an int32 count can hold. The array has no data behind it, so the
// size has to be refused before any entry is read.
mxArray* long_list() { return mex_host_unbacked(1, 2147483648u); }

mxArray* uint8_f() { return mex_host_array(mxUINT8_CLASS, 4, 5, mxREAL); }
mxArray* complex_f() { return mex_host_array(mxDOUBLE_CLASS, 4, 5, mxCOMPLEX); }
// The first two dimensions fit the 4 x 5 image, leaving the number of dimensions as the only
// fault.
mxArray* four_d_f()
{
    const mwSize dims[] = {4, 5, 3, 2};
    return mex_host_array_nd(mxDOUBLE_CLASS, dims, 4);
}
mxArray* big_colour_f()
{
    // Each dimension is small, but the product is 2^31, one more than the largest int32. Only a
    // check of the element count catches this.
    const mwSize dims[] = {1024, 1024, 2048};
    return mex_host_unbacked_nd(dims, 3);
}
// Two values suit neither a one-channel nor a three-channel image, so both tables of bad inputs
// use it.
mxArray* centre_pair() { return double_entries({0.25, 0.5}); }

// The limit of 20 is written into the text, so these messages hold only for images of 4 x 5
// pixels, whatever their number of channels.
std::string entry_error(const char* name, const char* position_and_value)
{
    return std::string("fillpix: ") + name + position_and_value +
           ", but pixel indices must be whole numbers from 1 to 20";
}
std::string class_error(const char* name, const char* given)
{
    return std::string("fillpix: input ") + name +
           " must be a list of pixel indices, int32 or real double, but " + given +
           " was given";
}
std::string scalar_error(const char* name, const char* given)
{
    return std::string("fillpix: input ") + name + " must be a real numeric scalar, but " +
           given + " was given";
}

// Stores a function that makes the array and not the array itself. The tables are built before
// main, when no host array should exist yet, and each run needs a fresh array that it can destroy.
struct bad_case {
    int slot;
    mxArray* (*make)();
    const char* id;
    std::string message;
};

// Each entry spoils one slot of an otherwise good call and gives the exact identifier and text
// expected. The shape 65536 x 32768 is 2^31 elements, refused although both dimensions fit an
// int32.
const bad_case bad_cases[] = {
    {IN_REGION_IDX, int32_zero, "fillpix:badIndex", entry_error("region_idx", "(2) is 0")},
    {IN_DATA_IDX, int32_negative, "fillpix:badIndex", entry_error("data_idx", "(1) is -5")},
    {IN_REGION_IDX, int32_beyond, "fillpix:badIndex", entry_error("region_idx", "(3) is 21")},
    {IN_DATA_IDX, int32_min, "fillpix:badIndex", entry_error("data_idx", "(2) is -2147483648")},
    {IN_REGION_IDX, double_zero, "fillpix:badIndex", entry_error("region_idx", "(2) is 0")},
    {IN_REGION_IDX, double_minus_zero, "fillpix:badIndex", entry_error("region_idx", "(1) is -0")},
    {IN_DATA_IDX, double_beyond, "fillpix:badIndex", entry_error("data_idx", "(2) is 21")},
    {IN_REGION_IDX, double_fraction, "fillpix:badIndex", entry_error("region_idx", "(2) is 2.5")},
    {IN_DATA_IDX, double_tiny_fraction, "fillpix:badIndex",
     entry_error("data_idx", "(1) is 1.0000000000000002")},
    {IN_REGION_IDX, double_nan, "fillpix:badIndex", entry_error("region_idx", "(3) is NaN")},
    {IN_DATA_IDX, double_inf, "fillpix:badIndex", entry_error("data_idx", "(1) is Inf")},
    {IN_DATA_IDX, double_minus_inf, "fillpix:badIndex", entry_error("data_idx", "(2) is -Inf")},
    {IN_REGION_IDX, double_huge, "fillpix:badIndex", entry_error("region_idx", "(1) is 1e+300")},
    {IN_DATA_IDX, matrix_bad, "fillpix:badIndex", entry_error("data_idx", "(5) is 0")},
    {IN_REGION_IDX, long_fraction, "fillpix:badIndex", entry_error("region_idx", "(530) is 7.5")},
    {IN_DATA_IDX, long_nan_block_end, "fillpix:badIndex", entry_error("data_idx", "(256) is NaN")},
    {IN_REGION_IDX, long_beyond_block_start, "fillpix:badIndex",
     entry_error("region_idx", "(513) is 21")},
    {IN_REGION_IDX, logical_list, "fillpix:badIndex", class_error("region_idx", "a logical array")},
    {IN_DATA_IDX, single_list, "fillpix:badIndex", class_error("data_idx", "a single array")},
    {IN_REGION_IDX, int8_list, "fillpix:badIndex", class_error("region_idx", "an int8 array")},
    {IN_DATA_IDX, uint32_list, "fillpix:badIndex", class_error("data_idx", "a uint32 array")},
    {IN_REGION_IDX, int64_list, "fillpix:badIndex", class_error("region_idx", "an int64 array")},
    {IN_DATA_IDX, complex_double_list, "fillpix:badIndex",
     class_error("data_idx", "a complex double array")},
    {IN_REGION_IDX, complex_int32_list, "fillpix:badIndex",
     class_error("region_idx", "a complex int32 array")},
    {IN_DATA_IDX, sparse_list, "fillpix:badIndex",
     class_error("data_idx", "a sparse double array")},
    {IN_REGION_IDX, char_list, "fillpix:badIndex", class_error("region_idx", "a char array")},
    {IN_DATA_IDX, cell_list, "fillpix:badIndex", class_error("data_idx", "a cell array")},
    {IN_REGION_IDX, empty_logical, "fillpix:badIndex",
     class_error("region_idx", "an empty logical array")},
    {IN_DATA_IDX, long_list, "fillpix:tooLarge",
     "fillpix: input data_idx has 2147483648 entries, but at most 2147483647 are supported"},
    {IN_F, uint8_f, "fillpix:badInput",
     "fillpix: input f must be a real double 2-D or 3-D array, but a uint8 array was given"},
    {IN_F, complex_f, "fillpix:badInput",
     "fillpix: input f must be a real double 2-D or 3-D array, but a complex double array "
     "was given"},
    {IN_F, four_d_f, "fillpix:badInput",
     "fillpix: input f must be a real double 2-D or 3-D array, but a 4-D double array was "
     "given"},
    {IN_F, big_colour_f, "fillpix:tooLarge",
     "fillpix: input f is 1024x1024x2048, but at most 2147483647 rows, columns, channels and "
     "elements are supported"},
    {IN_F, big_shape, "fillpix:tooLarge",
     "fillpix: input f is 65536x32768, but at most 2147483647 rows, columns and elements are "
     "supported"},
    {IN_DATA_RADIUS, empty_double, "fillpix:badInput",
     scalar_error("data_radius", "an empty double array")},
    {IN_REGION_RADIUS, complex_scalar, "fillpix:badInput",
     scalar_error("region_radius", "a complex double array")},
    {IN_REGION_CENTRE, char_scalar, "fillpix:badInput",
     scalar_error("region_centre", "a char array")},
    {IN_REGION_CENTRE, centre_pair, "fillpix:badInput",
     "fillpix: input region_centre has 2 elements, but the image has one channel, so it must "
     "be a scalar"},
    {IN_TOL, cell_1x1, "fillpix:badInput", scalar_error("tol", "a cell array")},
    {IN_L, sparse_scalar, "fillpix:badInput", scalar_error("L", "a sparse double array")},
    {IN_EPS, struct_1x1, "fillpix:badInput", scalar_error("eps", "a struct array")},
    {IN_MAX_ITER, empty_double, "fillpix:badInput",
     scalar_error("max_iter", "an empty double array")},
};

}  // namespace

// Also on the variant with counted storage: a refused call holds nothing.
// And with f an array whose data the host cannot make (as Octave may not
// for a range): every input is checked before f's data is asked for.
TEST(Fillpix, BadInputsRaiseTheirIdentifierAndLeaveEverythingAsItWas)
{
    const problem pb = block_problem(4, 5, false);
    for (const mex_entry entry : {fillpix(), scarce().entry})
        for (double data_radius : {0.0, moving})
            for (const bool f_without_data : {false, true})
            for (const bad_case& c : bad_cases) {
                // When f is the bad input its slot is already taken, and replacing it with the
                // array without data would remove the fault under test.
                if (f_without_data && c.slot == IN_F)
                    continue;
                SCOPED_TRACE(std::to_string(data_radius) + " " + c.message +
                             (f_without_data ? " (f without data)" : ""));
                std::vector<mxArray*> inputs = make_inputs(pb, with_data_radius(data_radius));
                // Destroyed before the slot is overwritten, since afterwards nothing would point
                // to the good array any more.
                mex_host_destroy(inputs[static_cast<std::size_t>(c.slot)]);
                inputs[static_cast<std::size_t>(c.slot)] = c.make();
                if (f_without_data) {
                    mex_host_destroy(inputs[IN_F]);
                    // The shape stays 4 x 5, so the same 20 pixels limit the indices and the same
                    // messages are expected; only reading the data is impossible.
                    inputs[IN_F] = mex_host_unbacked(4, 5);
                }
                // All three outputs are requested, although a refused call must make none of them.
                expect_refused(entry, 3, inputs, c.id, c.message, "|F|");
                // Only the variant has counters. Both must be back at zero after the refusal, for
                // the gateway's own storage as well as for the solver's work storage.
                if (entry == scarce().entry) {
                    EXPECT_EQ(scarce().storage.live_gateway(), 0);
                    EXPECT_EQ(scarce().storage.live_work(), 0);
                }
                destroy_all(inputs);
            }
}

namespace {

// Bad inputs for a 4 x 5 x 3 image (20 pixels, 3 channels) whose other
// inputs are good.
mxArray* centre_of(mxClassID class_id, mxComplexity complexity)
{
    // Three elements, the right count for three channels, so that only the class or the complexity
    // can be the reason for the refusal.
    return mex_host_array(class_id, 1, 3, complexity);
}
mxArray* uint8_centre() { return centre_of(mxUINT8_CLASS, mxREAL); }
mxArray* single_centre() { return centre_of(mxSINGLE_CLASS, mxREAL); }
mxArray* complex_centre() { return centre_of(mxDOUBLE_CLASS, mxCOMPLEX); }
mxArray* sparse_centre() { return mex_host_sparse(1, 3); }
// One value more than there are channels; a gateway that only asked for enough values would accept
// it.
mxArray* four_centres() { return double_entries({0.1, 0.2, 0.3, 0.4}); }
mxArray* uint8_colour_f()
{
    const mwSize dims[] = {4, 5, 3};
    return mex_host_array_nd(mxUINT8_CLASS, dims, 3);
}

// Differs from scalar_error because with several channels region_centre may also be an array, and
// the message has to offer both forms.
std::string centre_class_error(const char* given)
{
    return std::string("fillpix: input region_centre must be a real numeric scalar or a real "
                       "double array of 3 values, one per channel, but ") +
           given + " was given";
}
std::string centre_count_error(const char* count)
{
    return std::string("fillpix: input region_centre has ") + count +
           " elements, but the image has 3 channels, so it must have 1 (the same value in "
           "every channel) or 3 (one per channel)";
}

// The count is reported for real doubles of a wrong length, including 0, and the class for three
// values of a wrong kind. A single char is worded as a bad scalar. Index 21 would exist among the
// 60 entries of f, but the limit is still the 20 pixels.
const bad_case colour_bad_cases[] = {
    {IN_REGION_CENTRE, centre_pair, "fillpix:badInput", centre_count_error("2")},
    {IN_REGION_CENTRE, four_centres, "fillpix:badInput", centre_count_error("4")},
    {IN_REGION_CENTRE, empty_double, "fillpix:badInput", centre_count_error("0")},
    {IN_REGION_CENTRE, uint8_centre, "fillpix:badInput", centre_class_error("a uint8 array")},
    {IN_REGION_CENTRE, single_centre, "fillpix:badInput", centre_class_error("a single array")},
    {IN_REGION_CENTRE, complex_centre, "fillpix:badInput",
     centre_class_error("a complex double array")},
    {IN_REGION_CENTRE, sparse_centre, "fillpix:badInput",
     centre_class_error("a sparse double array")},
    {IN_REGION_CENTRE, char_scalar, "fillpix:badInput",
     scalar_error("region_centre", "a char array")},
    // The lists name pixels, not entries of all channels.
    {IN_REGION_IDX, int32_beyond, "fillpix:badIndex", entry_error("region_idx", "(3) is 21")},
    {IN_DATA_IDX, double_beyond, "fillpix:badIndex", entry_error("data_idx", "(2) is 21")},
    {IN_F, uint8_colour_f, "fillpix:badInput",
     "fillpix: input f must be a real double 2-D or 3-D array, but a 3-D uint8 array was "
     "given"},
};

}  // namespace

TEST(Fillpix, BadInputsWithSeveralChannelsRaiseTheirIdentifier)
{
    // The lists are those of the one-channel 4 x 5 problem, so the index messages can be reused as
    // they are.
    const problem pb = colour_block_problem(4, 5, 3, false);
    for (const mex_entry entry : {fillpix(), scarce().entry})
        for (double data_radius : {0.0, moving})
            for (const bool f_without_data : {false, true})
                for (const bad_case& c : colour_bad_cases) {
                    if (f_without_data && c.slot == IN_F)
                        continue;
                    SCOPED_TRACE(std::to_string(data_radius) + " " + c.message +
                                 (f_without_data ? " (f without data)" : ""));
                    std::vector<mxArray*> inputs =
                        make_inputs(pb, with_data_radius(data_radius));
                    mex_host_destroy(inputs[static_cast<std::size_t>(c.slot)]);
                    inputs[static_cast<std::size_t>(c.slot)] = c.make();
                    if (f_without_data) {
                        mex_host_destroy(inputs[IN_F]);
                        // Keeps the three channels, since the checks of region_centre depend on
                        // their number even when f has no data to read.
                        const mwSize dims[] = {4, 5, 3};
                        inputs[IN_F] = mex_host_unbacked_nd(dims, 3);
                    }
                    expect_refused(entry, 3, inputs, c.id, c.message, "|F|");
                    if (entry == scarce().entry) {
                        EXPECT_EQ(scarce().storage.live_gateway(), 0);
                        EXPECT_EQ(scarce().storage.live_work(), 0);
                    }
                    destroy_all(inputs);
                }
}

TEST(Fillpix, APixelInNeitherListIsRefusedWhenTheDataMayMove)
{
    // On 4 x 5 pixels the block holds pixels 6, 7, 10 and 11, so 17 and 2 are both found in the
    // data list.
    problem pb = block_problem(4, 5, false);
    // Observed pixels 17 and 2 (1-based) left out: the first in index order
    // is named.
    for (std::int32_t p : {17, 2}) {
        const auto at = std::find(pb.data.begin(), pb.data.end(), p);
        // Erasing at end() is undefined, so the test stops here if the problem's layout ever
        // changes and the pixel is no longer observed.
        ASSERT_NE(at, pb.data.end());
        pb.data.erase(at);
    }
    const std::string message =
        "fillpix: pixel 2 is in neither region_idx nor data_idx, but with a nonzero "
        "data_radius every pixel must be listed in at least one of them";
    // A negative, NaN, infinite or tiny radius is nonzero as well, so each must bring the same
    // demand that all pixels are listed.
    for (const mex_entry entry : {fillpix(), scarce().entry})
        for (double data_radius : {moving, -1.0, nan_value, inf, 1e-300})
            for (list_class cls : {as_int32, as_double}) {
                SCOPED_TRACE(data_radius);
                const std::vector<mxArray*> inputs =
                    make_inputs(pb, with_data_radius(data_radius), cls);
                expect_refused(entry, 3, inputs, "fillpix:uncoveredPixel", message, "|F|");
                if (entry == scarce().entry) {
                    EXPECT_EQ(scarce().storage.live_gateway(), 0);
                }
                destroy_all(inputs);
            }

    // With the observed pixels held, unlisted pixels simply keep their f.
    for (double data_radius : {0.0, -0.0}) {
        // Uses the same incomplete lists as the refused calls above; -0.0 has to count as zero for
        // the coverage rule as it does for the choice of solver.
        const fillpix_args a = with_data_radius(data_radius);
        const std::vector<mxArray*> inputs = make_inputs(pb, a);
        expect_solve(fillpix(), pb, inputs, direct(pb, a));
        destroy_all(inputs);
    }
}

// No entry can name a pixel of an image without pixels: the message says
// so instead of asking for a whole number "from 1 to 0".
TEST(Fillpix, AnImageWithoutPixelsRefusesEveryListEntry)
{
    // The second list holds 0, which would be a bad index in any image, and 7. The message must
    // still speak of the missing pixels, and its wording follows the count: 1 entry, 2 entries.
    const struct {
        index_list region, data;
        const char* message;
    } cases[] = {
        {{1}, {}, "fillpix: input region_idx has 1 entry, but the image has no pixels, so no "
                  "list may hold an entry"},
        {{}, {0, 7}, "fillpix: input data_idx has 2 entries, but the image has no pixels, so "
                     "no list may hold an entry"},
    };
    for (const auto& c : cases)
        for (double data_radius : {0.0, moving})
            for (list_class cls : {as_int32, as_double}) {
                SCOPED_TRACE(c.message);
                // Zero rows and three columns: the image is empty although one of its dimensions
                // is not.
                const problem pb{0, 3, {}, c.region, c.data};
                const std::vector<mxArray*> inputs =
                    make_inputs(pb, with_data_radius(data_radius), cls);
                expect_refused(fillpix(), 3, inputs, "fillpix:badIndex", c.message, "|F|");
                destroy_all(inputs);
            }
}

// Also the copies of a scalar region_centre in every channel.
TEST(Fillpix, TheGatewaysOwnListsAreReleasedAfterEverySolve)
{
    const scarce_module& s = scarce();
    // The controls are function pointers looked up at run time, so this must stop the test before
    // a null one is called.
    ASSERT_NE(s.storage.fail_from, nullptr);
    // Zero for both kinds of request means that none fails, whatever an earlier test had set.
    s.storage.fail_from(0, 0);
    for (const problem& pb : {block_problem(8, 6, true), colour_block_problem(8, 6, 3, true)})
    for (double data_radius : {0.0, moving}) {
        const fillpix_args a = with_data_radius(data_radius);
        const solve_result d = direct(pb, a);
        // Even with no output requested outputs[0] is read below, since a module may return its
        // first output in that case.
        for (int nlhs : {0, 1, 3}) {
            SCOPED_TRACE(std::to_string(pb.C) + " channels, " + std::to_string(data_radius) +
                         " nlhs " + std::to_string(nlhs));
            const std::vector<mxArray*> inputs = make_inputs(pb, a);
            mex_call_result r = checked_call(s.entry, nlhs, inputs);
            EXPECT_FALSE(r.raised);
            // Nothing may be left for the host to clean up: after a successful call the gateway
            // has to have released its own storage itself.
            EXPECT_EQ(r.reclaimed, 0);
            EXPECT_TRUE(same_bits(mxGetPr(r.outputs[0]), d.u.data(), d.u.size()));
            EXPECT_EQ(s.storage.live_gateway(), 0);
            EXPECT_EQ(s.storage.live_work(), 0);
            destroy_outputs(r);
            destroy_all(inputs);
        }
    }
}

TEST(Fillpix, NoStorageRaisesOutOfMemoryAndReleasesEverything)
{
    const scarce_module& s = scarce();
    ASSERT_NE(s.storage.fail_from, nullptr);
    const std::string for_solve = "fillpix: not enough memory for the work storage of the solve";
    const std::string for_check = "fillpix: not enough memory to check the pixel lists";
    // For the 6 x 5 image the outputs are 30 doubles of u plus the iteration count and the gap, 32
    // in all.
    const std::string for_outputs =
        "fillpix: not enough memory for the outputs: they take 32 doubles (0 MiB)";
    // Gateway requests: the mask (moving data only) and the room for the
    // outputs, before them; then the region list and the data list.
    const struct {
        // The two numbers pick which request for solver work or gateway storage fails, 0 meaning
        // none. The field made is how many outputs existed by then: 0 if the failure comes before
        // they are created, 3 if after.
        double data_radius;
        int work_nth, gateway_nth;
        int made;
        const std::string* message;
    } cases[] = {
        {0.0, 1, 0, 3, &for_solve},      {0.0, 3, 0, 3, &for_solve},
        {moving, 1, 0, 3, &for_solve},   {moving, 4, 0, 3, &for_solve},
        {0.0, 0, 1, 0, &for_outputs},    {0.0, 0, 2, 3, &for_solve},
        {0.0, 0, 3, 3, &for_solve},      {moving, 0, 1, 0, &for_check},
        {moving, 0, 2, 0, &for_outputs}, {moving, 0, 3, 3, &for_solve},
        {moving, 0, 4, 3, &for_solve},
    };
    const problem pb = block_problem(6, 5, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.data_radius) + " work " + std::to_string(c.work_nth) +
                     " gateway " + std::to_string(c.gateway_nth));
        const std::vector<mxArray*> inputs = make_inputs(pb, with_data_radius(c.data_radius));
        const int live_before = mex_host_live_arrays();
        // Set only once the inputs are ready, and cleared right after the call, so that the
        // failure hits the module's requests and nothing else.
        s.storage.fail_from(c.work_nth, c.gateway_nth);
        mex_call_result r = checked_call(s.entry, 3, inputs);
        s.storage.fail_from(0, 0);
        expect_out_of_memory(r, "fillpix", *c.message, c.made);
        // The test destroys no outputs here, so the count is back at its earlier value only if the
        // outputs already made were released after the error.
        EXPECT_EQ(mex_host_live_arrays(), live_before);
        EXPECT_EQ(s.storage.live_gateway(), 0);
        EXPECT_EQ(s.storage.live_work(), 0);
        destroy_all(inputs);
    }

    // With several channels a scalar region_centre is copied into every
    // channel: the gateway's last request, after the lists.
    const problem colour = colour_block_problem(6, 5, 3, false);
    // Three channels of 30 pixels plus the count and the gap make 92 doubles.
    const std::string for_colour_outputs =
        "fillpix: not enough memory for the outputs: they take 92 doubles (0 MiB)";
    // With held data the gateway's requests are 1 for the outputs, 2 and 3 for the lists and 4 for
    // the centres. Moving data adds the mask in front, so the outputs are request 2 and the
    // centres request 5.
    const struct {
        double data_radius;
        int gateway_nth;
        int made;
        const std::string* message;
    } colour_cases[] = {
        {0.0, 1, 0, &for_colour_outputs}, {0.0, 4, 3, &for_solve},
        {moving, 2, 0, &for_colour_outputs}, {moving, 5, 3, &for_solve},
    };
    for (const auto& c : colour_cases) {
        SCOPED_TRACE(std::to_string(c.data_radius) + " colour, gateway " +
                     std::to_string(c.gateway_nth));
        const std::vector<mxArray*> inputs =
            make_inputs(colour, with_data_radius(c.data_radius));
        const int live_before = mex_host_live_arrays();
        s.storage.fail_from(0, c.gateway_nth);
        mex_call_result r = checked_call(s.entry, 3, inputs);
        s.storage.fail_from(0, 0);
        expect_out_of_memory(r, "fillpix", *c.message, c.made);
        EXPECT_EQ(mex_host_live_arrays(), live_before);
        EXPECT_EQ(s.storage.live_gateway(), 0);
        EXPECT_EQ(s.storage.live_work(), 0);
        destroy_all(inputs);
    }

    // With storage back, the same module solves as usual.
    for (const problem* p : {&pb, &colour}) {
        const fillpix_args a = with_data_radius(moving);
        const std::vector<mxArray*> inputs = make_inputs(*p, a);
        expect_solve(s.entry, *p, inputs, direct(*p, a));
        destroy_all(inputs);
    }
}

// With SIGINT ignored, as under nohup or in a background job, the SIGINTs
// sent during a solve end nothing: it runs to its cap and gives the bits
// of an undisturbed solve.
TEST(Fillpix, IgnoredSigintLeavesTheSolveToItsEnd)
{
#if !PIXTV_POSIX_SIGNALS
    GTEST_SKIP() << PIXTV_NO_POSIX_SIGNALS;
#else
    const problem pb = block_problem(48, 40, false);
    for (double data_radius : {0.0, moving}) {
        SCOPED_TRACE(data_radius);
        fillpix_args a = with_data_radius(data_radius);
        // No finite gap is at or below -Inf, so the tolerance cannot end the solve and the cap of
        // 4000 has to.
        a.tol = -inf;
        a.max_iter = 4000;
        const std::vector<mxArray*> inputs = make_inputs(pb, a);
        // The last argument asks for the signals to be sent while SIGINT is ignored; the other
        // interrupt test leaves it out.
        mex_call_result r = call_under_sigint(fillpix(), 3, inputs, true);
        // The reference runs the full 4000 iterations without signals, so a solve cut short would
        // differ in its count.
        expect_solve_outputs(r, pb.M, pb.N, direct(pb, a, 4000, solver_for(data_radius)));
        destroy_outputs(r);
        destroy_all(inputs);
    }
#endif
}

// A solve that would never end on its own (tol = -Inf, no cap to speak of)
// is ended by a real SIGINT.
TEST(Fillpix, SigintEndsALongSolveWhichThenReturnsItsOutputs)
{
#if !PIXTV_POSIX_SIGNALS
    GTEST_SKIP() << PIXTV_NO_POSIX_SIGNALS;
#else
    const problem pb = block_problem(48, 40, false);
    for (double data_radius : {0.0, moving}) {
        SCOPED_TRACE(data_radius);
        fillpix_args a = with_data_radius(data_radius);
        a.tol = -inf;
        // The largest int32, so it passes to the solver unchanged and is still a legal cap, but
        // one that the test does not expect to reach.
        a.max_iter = 2147483647.0;
        const std::vector<mxArray*> inputs = make_inputs(pb, a);

        mex_call_result r = call_under_sigint(fillpix(), 3, inputs);
        // A fatal failure inside a helper ends only the helper. The wrapper ends this test as
        // well, before the outputs are read below.
        ASSERT_NO_FATAL_FAILURE(expect_interrupted(r, a.max_iter));
        // The iterate is that of a solve capped at the count it reports.
        const auto iterations = static_cast<std::int32_t>(mxGetScalar(r.outputs[1]));
        // Works because a solve is repeatable to the bit: stopping at this count by the cap must
        // give the same image as stopping there by the signal.
        const solve_result capped = direct(pb, a, iterations, solver_for(data_radius));
        EXPECT_TRUE(same_bits(mxGetPr(r.outputs[0]), capped.u.data(), capped.u.size()));
        destroy_outputs(r);
        destroy_all(inputs);
    }

    // The next solve runs normally.
    const std::vector<mxArray*> again = make_inputs(pb, usual);
    expect_solve(fillpix(), pb, again, direct(pb, usual));
    destroy_all(again);
#endif
}
