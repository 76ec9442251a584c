// fillpix3 on the embedded host: the module file is loaded and called as a
// real host calls it, and its outputs are compared bit for bit with direct
// calls of the two inpainting solvers of volumes. Every call must leave all
// its inputs as they were, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "tests/embedded_host/mex_host.h"
#include "tests/modules/support/bad_arrays.h"
#include "tests/modules/support/module_calls.h"
#include "tests/modules/support/solve_outputs.h"
#include "tests/modules/support/test_values.h"
#include "tests/support/bits.h"
#include "tests/support/sigint.h"
#include "tv/solve_inpaint_balls3.h"
#include "tv/solve_inpaint_fixed3.h"

namespace {

// As a data_radius, NaN compares unequal to 0, so it selects the same solver as a nonzero radius.
const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Positions in the input vector, which must stay in the order in which make_inputs fills it.
// IN_SPACING is 10, the optional eleventh input, and that slot exists only if a spacing array was
// passed to make_inputs.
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
    IN_SPACING,
    N_INPUTS
};

// Part of the expected error text, so a change to the module's usage line has to be repeated here.
const std::string usage =
    "[u, iterations, gap] = fillpix3(f, region_idx, data_idx, data_radius, region_radius, "
    "region_centre, tol, L, eps, max_iter[, spacing])";

// The scalar inputs in the host's type. max_iter is a double as well, so a test can hand over
// values that are not valid int32 counts; the solvers themselves take an int32 cap.
struct fillpix3_args {
    double data_radius, region_radius, region_centre, tol, L, eps, max_iter;
};

// A solve that runs a few dozen iterations on the test volumes; data_radius
// 0 holds the observed voxels, `moving` lets them move.
const fillpix3_args usual = {0.0, 3.0, 0.5, 1e-9, 12.0, 0.05, 40.0};
const double moving = 0.25;

fillpix3_args with_data_radius(double data_radius)
{
    fillpix3_args a = usual;
    a.data_radius = data_radius;
    return a;
}

using index_list = std::vector<std::int32_t>;  // 1-based, as the host passes them

// One test volume with its two lists. f is in column order, M running fastest, then N, then P, and
// the lists hold 1-based indices into it, as the module expects; direct() shifts them for the
// solvers.
struct problem {
    std::int32_t M, N, P;
    std::vector<mwSize> dims;  // 2-D when P is 1
    std::vector<double> f;
    index_list region, data;
};

// The region is every second slice (l odd, 0-based) and a block of rows
// M/4 .. M/2 and columns N/4 .. N/2 in the other slices; every other voxel
// is observed. With `overlap` the first region voxel is observed too.
problem slices_problem(std::int32_t M, std::int32_t N, std::int32_t P, bool overlap)
{
    // The volume is filled as one flat image of M rows and N * P columns, which has the same
    // memory layout as P slices of M x N.
    problem pb{M, N, P, {static_cast<mwSize>(M), static_cast<mwSize>(N)},
               textured_image(M, N * P, 4711u, 7, 8.0), {}, {}};
    // A single slice stays 2-D because the host drops trailing dimensions of 1, and the output's
    // dimensions are compared with these.
    if (P != 1)
        pb.dims.push_back(static_cast<mwSize>(P));
    for (std::int32_t l = 0; l < P; ++l)
        for (std::int32_t j = 0; j < N; ++j)
            for (std::int32_t k = 0; k < M; ++k) {
                // With M = 4 and N = 3 the block is rows 1..2 and columns 0..1, so slice 0 loses
                // voxels 2, 3, 6 and 7 and slice 1 loses 13..24. Very small shapes can lose
                // everything: in a 1x1x7 volume the block is the whole slice, and the data list
                // stays empty.
                const bool lost = l % 2 == 1 ||
                                  (k >= M / 4 && k <= M / 2 && j >= N / 4 && j <= N / 2);
                (lost ? pb.region : pb.data).push_back(k + j * M + l * M * N + 1);
            }
    // An empty volume has an empty region, where front() would be undefined. The extra entry goes
    // to the end, so with overlap the data list may be out of ascending order.
    if (overlap && !pb.region.empty())
        pb.data.push_back(pb.region.front());
    return pb;
}

enum list_class { as_int32, as_double };

// The int32 list is made as a column and the double list as a row, so switching the class also
// switches the orientation the module has to accept.
mxArray* list_array(const index_list& v, list_class cls)
{
    if (cls == as_int32)
        return mex_host_int32(v.size(), 1, v.data());
    const std::vector<double> values(v.begin(), v.end());
    return mex_host_double(1, values.size(), values.data());
}

// The vector ends with this call, so the host array has to hold its own copy of the values.
mxArray* row(std::vector<double> values)
{
    return mex_host_double(1, values.size(), values.data());
}

// Builds the inputs in the order of the IN_ positions. A given spacing array joins the vector, so
// the caller's destroy_all covers it too; without one the module sees 10 inputs and must fall back
// to its default spacing.
std::vector<mxArray*> make_inputs(const problem& pb, const fillpix3_args& a,
                                  mxArray* spacing = nullptr, list_class cls = as_int32)
{
    std::vector<mxArray*> inputs = {
        mex_host_double_nd(pb.dims.data(), static_cast<int>(pb.dims.size()), pb.f.data()),
        list_array(pb.region, cls),
        list_array(pb.data, cls),
        mex_host_scalar(a.data_radius),
        mex_host_scalar(a.region_radius),
        mex_host_scalar(a.region_centre),
        mex_host_scalar(a.tol),
        mex_host_scalar(a.L),
        mex_host_scalar(a.eps),
        mex_host_scalar(a.max_iter)};
    if (spacing != nullptr)
        inputs.push_back(spacing);
    return inputs;
}

mex_entry fillpix3()
{
    // A function-local static, so the module is loaded at the first call and the same entry then
    // serves every test in the process. State the module kept between calls would therefore carry
    // over from one test to the next.
    static const mex_entry entry = load_module_entry(FILLPIX3_MODULE);
    return entry;
}

// The solvers count voxels from 0 and the host from 1. This works on a copy, so the problem can
// still be used to build inputs afterwards.
index_list zero_based(const index_list& v)
{
    index_list out(v);
    for (std::int32_t& x : out)
        --x;
    return out;
}

// The voxel sizes that a call without a spacing input must amount to.
const double unit[3] = {1.0, 1.0, 1.0};

// The solver that data_radius selects, capped at max_iter.
solve_result direct(const problem& pb, const fillpix3_args& a, const double spacing[3],
                    std::int32_t max_iter)
{
    // The shifted lists need names of their own, since the solvers get bare pointers into them.
    const index_list region = zero_based(pb.region);
    const index_list data = zero_based(pb.data);
    const auto n_region = static_cast<std::int32_t>(region.size());
    const auto n_data = static_cast<std::int32_t>(data.size());
    // The count and the gap start at -1, so a value the solver failed to set would not pass for a
    // real iteration count.
    solve_result d{std::vector<double>(pb.f.size()), -1.0, -1.0};
    const solve_status status =
        a.data_radius == 0.0
            ? solve_inpaint_fixed3(d.u.data(), pb.f.data(), region.data(), data.data(),
                                   a.region_radius, a.region_centre, a.tol, a.L, a.eps, pb.M,
                                   pb.N, pb.P, spacing, n_region, n_data, max_iter,
                                   d.iterations, d.gap)
            : solve_inpaint_balls3(d.u.data(), pb.f.data(), region.data(), data.data(),
                                   a.data_radius, a.region_radius, a.region_centre, a.tol,
                                   a.L, a.eps, pb.M, pb.N, pb.P, spacing, n_region, n_data,
                                   max_iter, d.iterations, d.gap);
    EXPECT_EQ(status, solve_ok);
    return d;
}

// Only for a max_iter that fits an int32, such as the usual 40. Converting NaN or an out-of-range
// double is undefined, so tests with such values pass the cap to the other overload.
solve_result direct(const problem& pb, const fillpix3_args& a, const double spacing[3] = unit)
{
    return direct(pb, a, spacing, static_cast<std::int32_t>(a.max_iter));
}

// Calls the module with all three outputs and holds them against d. The inputs stay with the
// caller, who may use them again and must destroy them.
void expect_solve(const problem& pb, const std::vector<mxArray*>& inputs,
                  const solve_result& d)
{
    // Drops what earlier calls left in the trace, so the check for an empty trace below covers
    // this call alone.
    mex_host_clear_output();
    mex_call_result r = checked_call(fillpix3(), 3, inputs);
    expect_volume_outputs(r, pb.dims, d);
    EXPECT_EQ(mex_host_trace(), "");  // nothing printed, nothing flushed
    destroy_outputs(r);
}

}  // namespace

TEST(Fillpix3, WrongCountsOfInputsOrOutputsRaiseAnErrorThatShowsTheCall)
{
    // 9 and 12 lie just outside the accepted 10 and 11, and 1 brings out the singular "was" in the
    // message. Plain scalars will do as inputs, because the count has to be refused before any of
    // them is looked at.
    for (int nrhs : {0, 1, 9, 12}) {
        SCOPED_TRACE(nrhs);
        std::vector<mxArray*> inputs;
        for (int k = 0; k < nrhs; ++k)
            inputs.push_back(mex_host_scalar(1.0));
        expect_refused(fillpix3(), 3, inputs, "fillpix3:badInput",
                       "fillpix3: 10 or 11 inputs are needed, but " + std::to_string(nrhs) +
                           (nrhs == 1 ? " was" : " were") + " given; call it as " + usage,
                       "");
        destroy_all(inputs);
    }
    // These inputs are good, so the number of outputs is the one thing left to refuse.
    const problem pb = slices_problem(4, 3, 2, false);
    const std::vector<mxArray*> inputs = make_inputs(pb, usual);
    expect_refused(fillpix3(), 5, inputs, "fillpix3:badOutput",
                   "fillpix3: at most 3 outputs are returned, but 5 were asked for; call it "
                   "as " + usage,
                   "");
    destroy_all(inputs);
}

// Four of the nine shapes have a single slice and take all three spacings, the other five take
// two. That makes 22 pairs, and with two overlaps and four radii 176 solves.
TEST(Fillpix3, EveryShapeSpacingAndSolverMatchesTheDirectSolve)
{
    const std::int32_t shapes[][3] = {{1, 1, 1}, {1, 9, 1}, {9, 1, 1}, {1, 1, 7}, {2, 2, 2},
                                      {5, 4, 3}, {7, 6, 5}, {12, 7, 1}, {0, 3, 2}};
    const struct {
        std::vector<double> given;  // empty: no spacing input
        // What the solver must receive for the given input: three ones if there is none, and a
        // slice spacing of 1 added to a pair.
        double solver[3];
    } spacings[] = {
        {{}, {1.0, 1.0, 1.0}},
        {{0.5, 2.0, 3.0}, {0.5, 2.0, 3.0}},
        {{2.0, 0.5}, {2.0, 0.5, 1.0}},  // only for a 2-D f
    };
    for (const auto& shape : shapes)
        for (const bool overlap : {false, true})
            for (const auto& s : spacings)
                for (const double data_radius : {0.0, -0.0, moving, nan_value}) {
                    // For the 0x3x2 shape f and both lists are empty, and the module must still
                    // succeed with an output of that shape.
                    const problem pb = slices_problem(shape[0], shape[1], shape[2], overlap);
                    if (s.given.size() == 2 && pb.P != 1)
                        continue;
                    SCOPED_TRACE(std::to_string(pb.M) + "x" + std::to_string(pb.N) + "x" +
                                 std::to_string(pb.P) + (overlap ? " overlap" : "") + ", " +
                                 std::to_string(s.given.size()) + " spacings, data_radius " +
                                 std::to_string(data_radius));
                    const fillpix3_args a = with_data_radius(data_radius);
                    // Ties the list class to the overlap, so both classes are run on every shape
                    // without another loop.
                    const list_class cls = overlap ? as_double : as_int32;
                    const std::vector<mxArray*> inputs = make_inputs(
                        pb, a, s.given.empty() ? nullptr : row(s.given), cls);
                    expect_solve(pb, inputs, direct(pb, a, s.solver));
                    destroy_all(inputs);
                }
}

TEST(Fillpix3, MaxIterIsReadAsFillpixReadsIt)
{
    const problem pb = slices_problem(6, 5, 4, false);
    for (double data_radius : {0.0, moving})
        for (const max_iter_case& c : max_iter_cases()) {
            SCOPED_TRACE(std::to_string(data_radius) + " max_iter " + std::to_string(c.given));
            fillpix3_args a = with_data_radius(data_radius);
            a.max_iter = c.given;
            // The direct solve gets the expected cap itself, whereas the module gets c.given and
            // has to derive that cap from it.
            const solve_result d = direct(pb, a, unit, c.reaches_solver);
            expect_capped(d, c.reaches_solver, pb.f);
            const std::vector<mxArray*> inputs = make_inputs(pb, a);
            expect_solve(pb, inputs, d);
            destroy_all(inputs);
        }
}

TEST(Fillpix3, OneArrayPassedAsBothListsIsReadTwiceAndLeftAlone)
{
    problem pb = slices_problem(4, 3, 3, false);
    pb.region.clear();
    // 36 is 4 * 3 * 3, so each voxel is both in the region and observed. No voxel is left
    // uncovered, which a nonzero data_radius would not allow.
    for (std::int32_t p = 1; p <= 36; ++p)
        pb.region.push_back(p);
    pb.data = pb.region;
    for (double data_radius : {0.0, moving}) {
        SCOPED_TRACE(data_radius);
        const fillpix3_args a = with_data_radius(data_radius);
        std::vector<mxArray*> inputs = make_inputs(pb, a);
        // The separate data list is destroyed first, because its only pointer is about to be
        // overwritten. If the module shifted a list to 0-based in place, its second read of the
        // shared array would find indices shifted already.
        mex_host_destroy(inputs[IN_DATA_IDX]);
        inputs[IN_DATA_IDX] = inputs[IN_REGION_IDX];
        expect_solve(pb, inputs, direct(pb, a));
        destroy_all(inputs);
    }
}

namespace {

// Bad inputs for a 4 x 3 x 2 volume (24 voxels) whose lists are otherwise
// good.
mxArray* int32_entries(std::initializer_list<std::int32_t> v)
{
    return mex_host_int32(1, v.size(), index_list(v).data());
}
mxArray* double_entries(std::initializer_list<double> v)
{
    return row(std::vector<double>(v));
}
// The zero stands between two good entries, so the message must name position 2, counted from 1.
mxArray* int32_zero() { return int32_entries({5, 0, 7}); }
// 25 is one past the last of the 24 voxels, while 1 is the lowest index allowed.
mxArray* int32_beyond() { return int32_entries({1, 25}); }
mxArray* double_fraction() { return double_entries({1, 2.5}); }
mxArray* double_nan() { return double_entries({nan_value}); }
mxArray* single_list() { return mex_host_array(mxSINGLE_CLASS, 1, 3, mxREAL); }
mxArray* logical_list() { return mex_host_array(mxLOGICAL_CLASS, 1, 3, mxREAL); }
// One entry more than an int32 can count. The array has no data behind it, so the test needs no
// gigabytes, and the module must refuse it by its size alone.
mxArray* long_list() { return mex_host_unbacked(1, 2147483648u); }
mxArray* four_d_f()
{
    const mwSize dims[] = {4, 3, 2, 2};
    return mex_host_array_nd(mxDOUBLE_CLASS, dims, 4);
}
// Only the slice count is beyond int32 here; the rows and columns are small.
mxArray* deep_f()
{
    const mwSize dims[] = {1, 2, 2147483648u};
    return mex_host_unbacked_nd(dims, 3);
}
mxArray* two_spacings() { return row({1, 1}); }
mxArray* negative_spacing() { return row({1, -1, 1}); }

// The 24 is fixed in the text, so these cases hold only for the 4 x 3 x 2 volume.
std::string entry_error(const char* name, const char* position_and_value)
{
    return std::string("fillpix3: ") + name + position_and_value +
           ", but voxel indices must be whole numbers from 1 to 24";
}
std::string class_error(const char* name, const char* given)
{
    return std::string("fillpix3: input ") + name +
           " must be a list of voxel indices, int32 or real double, but " + given +
           " was given";
}

// One input to replace and the error it must raise. make is a function and not a ready array
// because each run destroys its inputs and so needs a fresh one.
struct bad_case {
    int slot;
    mxArray* (*make)();
    const char* id;
    std::string message;
};

// Thirteen cases, two of them for f. The f cases are skipped when f itself is swapped for an array
// without data, so the loops below make 2 * (13 + 11) = 48 calls.
const bad_case bad_cases[] = {
    {IN_REGION_IDX, int32_zero, "fillpix3:badIndex", entry_error("region_idx", "(2) is 0")},
    {IN_DATA_IDX, int32_beyond, "fillpix3:badIndex", entry_error("data_idx", "(2) is 25")},
    {IN_REGION_IDX, double_fraction, "fillpix3:badIndex",
     entry_error("region_idx", "(2) is 2.5")},
    {IN_DATA_IDX, double_nan, "fillpix3:badIndex", entry_error("data_idx", "(1) is NaN")},
    {IN_REGION_IDX, single_list, "fillpix3:badIndex",
     class_error("region_idx", "a single array")},
    {IN_DATA_IDX, logical_list, "fillpix3:badIndex", class_error("data_idx", "a logical array")},
    {IN_DATA_IDX, long_list, "fillpix3:tooLarge",
     "fillpix3: input data_idx has 2147483648 entries, but at most 2147483647 are supported"},
    {IN_F, four_d_f, "fillpix3:badInput",
     "fillpix3: input f must be a real double 2-D or 3-D array, but a 4-D double array was "
     "given"},
    {IN_F, deep_f, "fillpix3:tooLarge",
     "fillpix3: input f is 1x2x2147483648, but at most 2147483647 rows, columns, slices and "
     "elements are supported"},
    {IN_DATA_RADIUS, empty_double, "fillpix3:badInput",
     "fillpix3: input data_radius must be a real numeric scalar, but an empty double array "
     "was given"},
    {IN_MAX_ITER, char_scalar, "fillpix3:badInput",
     "fillpix3: input max_iter must be a real numeric scalar, but a char array was given"},
    {IN_SPACING, two_spacings, "fillpix3:badInput",
     "fillpix3: input spacing has 2 entries, but 3 are needed: (h_r, h_c, h_s) for a 3-D f"},
    {IN_SPACING, negative_spacing, "fillpix3:badInput",
     "fillpix3: spacing(2) is -1, but voxel sizes must be positive and finite"},
};

}  // namespace

// Also with f an array whose data the host cannot make: every input is
// checked before any data of f is asked for.
TEST(Fillpix3, BadInputsRaiseTheirIdentifierAndLeaveEverythingAsItWas)
{
    const problem pb = slices_problem(4, 3, 2, false);
    for (double data_radius : {0.0, moving})
        for (const bool f_without_data : {false, true})
            for (const bad_case& c : bad_cases) {
                // The swap of f further down would overwrite the bad f and leave nothing to
                // refuse.
                if (f_without_data && c.slot == IN_F)
                    continue;
                SCOPED_TRACE(std::to_string(data_radius) + " " + c.message +
                             (f_without_data ? " (f without data)" : ""));
                // Spacing is passed every time so that slot 10 exists for the spacing cases to
                // replace.
                std::vector<mxArray*> inputs =
                    make_inputs(pb, with_data_radius(data_radius), row({1, 1, 1}));
                mex_host_destroy(inputs[static_cast<std::size_t>(c.slot)]);
                // A replaced list also leaves voxels uncovered: with region_idx set to 5, 0, 7,
                // voxel 2 is in neither list. At the nonzero radius the expected badIndex thus
                // also fixes the order, entries before coverage.
                inputs[static_cast<std::size_t>(c.slot)] = c.make();
                if (f_without_data) {
                    mex_host_destroy(inputs[IN_F]);
                    inputs[IN_F] = mex_host_unbacked_nd(pb.dims.data(), 3);
                }
                expect_refused(fillpix3(), 3, inputs, c.id, c.message, "");
                destroy_all(inputs);
            }
}

TEST(Fillpix3, AVoxelInNeitherListIsRefusedWhenTheDataMayMove)
{
    problem pb = slices_problem(4, 3, 2, false);
    pb.data.pop_back();  // voxel 12, the last of the first slice
    // NaN counts as nonzero here too, so it must lead to the coverage check and not past it.
    for (double data_radius : {moving, nan_value})
        for (list_class cls : {as_int32, as_double}) {
            SCOPED_TRACE(data_radius);
            const std::vector<mxArray*> inputs =
                make_inputs(pb, with_data_radius(data_radius), nullptr, cls);
            expect_refused(fillpix3(), 3, inputs, "fillpix3:uncoveredPixel",
                           "fillpix3: voxel 12 is in neither region_idx nor data_idx, but "
                           "with a nonzero data_radius every voxel must be listed in at "
                           "least one of them",
                           "");
            destroy_all(inputs);
        }
    // With the observed voxels held, an unlisted voxel keeps its f.
    const std::vector<mxArray*> inputs = make_inputs(pb, usual);
    expect_solve(pb, inputs, direct(pb, usual));
    destroy_all(inputs);
}

TEST(Fillpix3, AnEmptyVolumeRefusesEveryListEntry)
{
    // Written out by hand, since slices_problem would give an empty region for a volume without
    // voxels. Index 1, the lowest valid one elsewhere, is already out of range here.
    const problem pb{2, 0, 3, {2, 0, 3}, {}, {1}, {}};
    for (double data_radius : {0.0, moving}) {
        const std::vector<mxArray*> inputs = make_inputs(pb, with_data_radius(data_radius));
        expect_refused(fillpix3(), 3, inputs, "fillpix3:badIndex",
                       "fillpix3: input region_idx has 1 entry, but the volume has no voxels, "
                       "so no list may hold an entry",
                       "");
        destroy_all(inputs);
    }
}

// A solve that would never end on its own (tol = -Inf, no cap to speak of)
// is ended by a real SIGINT.
TEST(Fillpix3, SigintEndsALongSolveWhichThenReturnsItsOutputs)
{
#if !PIXTV_POSIX_SIGNALS
    GTEST_SKIP() << PIXTV_NO_POSIX_SIGNALS;
#else
    const problem pb = slices_problem(16, 14, 12, false);
    for (double data_radius : {0.0, moving}) {
        SCOPED_TRACE(data_radius);
        fillpix3_args a = with_data_radius(data_radius);
        a.tol = -inf;
        // The largest int32, which a double holds exactly, so it is a valid cap and not an
        // out-of-range value.
        a.max_iter = 2147483647.0;
        const std::vector<mxArray*> inputs = make_inputs(pb, a);

        mex_call_result r = call_under_sigint(fillpix3(), 3, inputs);
        // Stops the test if the check fails fatally, since the lines below read the outputs.
        ASSERT_NO_FATAL_FAILURE(expect_interrupted(r, a.max_iter));
        // The iterate is that of a solve capped at the count it reports.
        const auto iterations = static_cast<std::int32_t>(mxGetScalar(r.outputs[1]));
        // Where the signal lands differs from run to run, so the reference can only be computed
        // afterwards. It keeps tol at -Inf, so the direct solve is bound to end at the cap and not
        // before it.
        const solve_result capped = direct(pb, a, unit, iterations);
        EXPECT_TRUE(same_bits(mxGetPr(r.outputs[0]), capped.u.data(), capped.u.size()));
        destroy_outputs(r);
        destroy_all(inputs);
    }
    // The next solve runs normally.
    const std::vector<mxArray*> again = make_inputs(pb, usual);
    expect_solve(pb, again, direct(pb, usual));
    destroy_all(again);
#endif
}
