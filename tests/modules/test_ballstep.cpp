// ballstep on the embedded host: the module file is loaded and called as a
// real host calls it, and its output and console text are compared bit for
// bit with direct calls of trp_solve.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/trp_solve.h"
#include "tests/embedded_host/mex_host.h"
#include "tests/modules/support/bad_arrays.h"
#include "tests/modules/support/module_calls.h"
#include "tests/modules/support/test_values.h"
#include "tests/support/bits.h"

namespace {

// Serves as a real input in one problem, and elsewhere as filler in entries the module must not
// use, where a stray read would tend to spread into x.
const double nan_value = std::numeric_limits<double>::quiet_NaN();
const std::string inaccurate = "Inaccurate TRP solution. Proceed with care. \n";

// Positions in the input vectors; problem_inputs and the tests build their vectors in this order.
enum { IN_G, IN_LAM, IN_DELTA, N_INPUTS };

// The function-local static loads the module at the first use and hands the same entry to the
// later tests.
mex_entry ballstep()
{
    static const mex_entry entry = load_module_entry(BALLSTEP_MODULE);
    return entry;
}

// The expected side of a comparison. Tests with an empty g build it by hand, with no entries and
// no text, instead of running the solver.
struct direct_result {
    std::vector<double> x;
    std::string trace;  // what the solver printed, with its flushes
};

// trp_solve on the first n entries of g and lam, as the module should call it.
direct_result direct(const double* g, const double* lam, double delta, std::int32_t n)
{
    direct_result d{std::vector<double>(static_cast<std::size_t>(n)), ""};
    std::vector<double> w2(static_cast<std::size_t>(n));
    double mu = 0.0;
    // The host keeps one console record for direct solves and module calls alike. Clearing it
    // before the solve keeps earlier text out of d.trace, and clearing it afterwards keeps this
    // solve's text out of the next comparison.
    mex_host_clear_output();
    // w2 and mu are handed over because the solver takes them; they are dropped here, since the
    // module returns x alone.
    trp_solve(g, lam, delta, mu, w2.data(), n, d.x.data());
    d.trace = mex_host_trace();
    mex_host_clear_output();
    return d;
}

// The call succeeded with one output of M x N whose data and console text are
// those of the direct solve.
void expect_x(const mex_call_result& r, std::size_t M, std::size_t N, const direct_result& d)
{
    ASSERT_FALSE(r.raised) << r.error_id << ": " << r.error_message;
    EXPECT_FALSE(r.overrun);
    // One array made and none reclaimed: the module creates x and nothing else, and leaves the
    // host no stray array to clean up.
    EXPECT_EQ(r.made, 1);
    EXPECT_EQ(r.reclaimed, 0);
    ASSERT_GE(r.outputs.size(), 1u);
    const mxArray* x = r.outputs[0];
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(mxIsDouble(x) && !mxIsComplex(x));
    EXPECT_EQ(mxGetM(x), M);
    EXPECT_EQ(mxGetN(x), N);
    // Ties the expected length to the shape just checked, so that the bit comparison below covers
    // the whole of x, no less and no more.
    ASSERT_EQ(d.x.size(), M * N);
    EXPECT_TRUE(same_bits(mxGetPr(x), d.x.data(), d.x.size()));
    // Reads the console record as it stands now, so the caller must have cleared it before the
    // call and must not print or solve in between.
    EXPECT_EQ(mex_host_trace(), d.trace);
}

// One row of the table: g and lam both have M * N entries in storage order, and x is expected in
// the same M x N shape.
struct problem {
    const char* what;
    std::size_t M, N;
    std::vector<double> g, lam;
    double delta;
    const char* trace;  // what the solver prints for it
};

// Other tests pick rows by index, [2] for the boundary case and [4] for negative curvature, so new
// rows belong at the end. The table is static, which keeps references to its rows valid.
const std::vector<problem>& problems()
{
    // A texture value lies between 0 and 4095/1024, just under 4, before its offset. So lam with
    // offset -0.5 can take both signs, while offset 0.25 keeps each entry at 0.25 or more. In the
    // expected traces, |F| marks a flush of the console.
    static const std::vector<problem> table = {
        {"interior", 1, 1, {0.3}, {1.0}, 0.25, ""},
        {"free point on the bound", 1, 1, {2.0}, {1.0}, 4.0, ""},
        {"boundary", 2, 1, {3.0, 4.0}, {1.0, 1.0}, 1.0, ""},
        {"boundary, row", 1, 2, {1.0, 1.0}, {1.0, 1.0}, 0.5, ""},
        {"negative curvature", 2, 1, {1.0, 1.0}, {-1.0, 2.0}, 1.0, ""},
        {"steps short of the root", 1, 1, {1.0}, {0.0}, 1e-12,
         "Inaccurate TRP solution. Proceed with care. \n|F|"},
        {"no root above the lower bound", 2, 1, {0.0, 1.0}, {0.0, 1.0}, 10.0,
         "Inaccurate TRP solution. Proceed with care. \n|F|"},
        {"zero g, NaN multiplier", 2, 1, {0.0, 0.0}, {0.0, 1.0}, 1.0,
         "Inaccurate TRP solution. Proceed with care. \n|F|"},
        // Outside the ball after the fixed steps, at delta 0, and NaN from
        // finite inputs.
        {"outside a small ball", 2, 1, {3.0, 4.0}, {1.0, 1.0}, 1e-10,
         "Inaccurate TRP solution. Proceed with care. \n|F|"},
        {"delta 0", 2, 1, {3.0, 4.0}, {1.0, 1.0}, 0.0,
         "Inaccurate TRP solution. Proceed with care. \n|F|"},
        {"NaN from finite inputs", 2, 1, {1e-20, 2e-20}, {-1.0, 2.0}, 1.0,
         "Inaccurate TRP solution. Proceed with care. \n|F|"},
        {"NaN in g", 2, 1, {nan_value, 1.0}, {1.0, 1.0}, 1.0, ""},
        {"matrix, mixed curvature", 3, 4, texture(12, 7u, -1.0), texture(12, 99u, -0.5), 2.0, ""},
        {"matrix, positive curvature", 4, 3, texture(12, 5u, -2.0), texture(12, 11u, 0.25),
         1e6, ""},
    };
    return table;
}

// g and lam of the problem's shape, and delta.
std::vector<mxArray*> problem_inputs(const problem& p)
{
    // The arrays are new ones that belong to the caller, which ends with destroy_all.
    return {mex_host_double(p.M, p.N, p.g.data()), mex_host_double(p.M, p.N, p.lam.data()),
            mex_host_scalar(p.delta)};
}

// Calls ballstep with these inputs and checks its x and text against `d`.
void expect_solve(const std::vector<mxArray*>& inputs, std::size_t M, std::size_t N,
                  const direct_result& d)
{
    // expect_x compares the whole console record, so text from before this call has to go first.
    // The outputs are destroyed here, while the inputs stay with the caller, which may still want
    // to look at them.
    mex_host_clear_output();
    mex_call_result r = call(ballstep(), 1, inputs);
    expect_x(r, M, N, d);
    destroy_outputs(r);
}

}  // namespace

TEST(Ballstep, WrongInputCountPrintsWithoutFlushAndCreatesNothing)
{
    // Covers no inputs, one too few and one too many, each with and without a left-hand side.
    for (int nrhs : {0, 2, 4})
        for (int nlhs : {0, 1})
            expect_wrong_input_count(ballstep(), 3, false, nlhs, nrhs);
}

TEST(Ballstep, MatchesTheDirectSolveWithItsWarnings)
{
    for (const problem& p : problems()) {
        SCOPED_TRACE(p.what);
        const std::int32_t n = static_cast<std::int32_t>(p.g.size());
        const direct_result d = direct(p.g.data(), p.lam.data(), p.delta, n);
        // Pins the direct solve to the table first. Without this, a warning lost from the solver
        // itself would be missing on both sides and the comparison below would still pass.
        EXPECT_EQ(d.trace, p.trace);
        const std::vector<mxArray*> inputs = problem_inputs(p);
        expect_solve(inputs, p.M, p.N, d);
        // The module gets the caller's own arrays, so g and lam must come back unchanged to the
        // bit.
        EXPECT_TRUE(same_bits(mxGetPr(inputs[IN_G]), p.g.data(), p.g.size()));
        EXPECT_TRUE(same_bits(mxGetPr(inputs[IN_LAM]), p.lam.data(), p.lam.size()));
        destroy_all(inputs);
    }
}

// Spells out the expected text instead of taking it from a direct solve. The input is that of the
// problem with no root above the lower bound: g and lam are both (0, 1) and delta is 10.
TEST(Ballstep, WarningIsPrintedAndFlushedOnTheHostConsole)
{
    const double g[] = {0.0, 1.0};
    const double lam[] = {0.0, 1.0};
    const std::vector<mxArray*> inputs = {mex_host_double(2, 1, g), mex_host_double(2, 1, lam),
                                          mex_host_scalar(10.0)};
    mex_host_clear_output();
    mex_call_result r = call(ballstep(), 1, inputs);
    ASSERT_FALSE(r.raised);
    EXPECT_EQ(mex_host_output(), inaccurate);
    // The output holds the text alone, while the trace also shows where the flush came: once,
    // after the whole message.
    EXPECT_EQ(mex_host_trace(), inaccurate + "|F|");
    EXPECT_EQ(mex_host_flushes(), 1);
    destroy_outputs(r);
    destroy_all(inputs);
}

namespace {

// lam as something other than the shape of g: a g of n entries reads the
// first n entries of lam in storage order.
struct lam_shape {
    const char* what;
    // The product of the dimensions must be at least the number of entries in g; nine or sixteen
    // entries for a g of six are fine.
    std::vector<mwSize> dims;
};

// Fills the array in storage order and pads it with NaN. With six values, a 1x9 array gets NaN at
// indices 6 to 8, and a 4x4 one at 6 to 15.
mxArray* lam_array(const lam_shape& s, const std::vector<double>& values)
{
    mxArray* a = mex_host_array_nd(mxDOUBLE_CLASS, s.dims.data(), static_cast<int>(s.dims.size()));
    double* data = mxGetPr(a);
    for (std::size_t i = 0; i < mxGetNumberOfElements(a); ++i)
        data[i] = i < values.size() ? values[i] : nan_value;  // extra entries: never read
    return a;
}

}  // namespace

TEST(Ballstep, LamOfAnyShapeWithEnoughEntriesGivesTheSameX)
{
    const std::size_t M = 6, N = 1;
    const std::vector<double> g = texture(6, 3u, -2.0);
    const std::vector<double> lam = texture(6, 17u, -1.0);
    const double delta = 1.5;
    // One direct solve serves all the shapes, because the first six entries of lam are the same in
    // each of them.
    const direct_result d = direct(g.data(), lam.data(), delta, 6);
    const lam_shape shapes[] = {
        {"column", {6, 1}}, {"row", {1, 6}},        {"2x3", {2, 3}},
        {"1x2x3", {1, 2, 3}}, {"longer row", {1, 9}}, {"4x4", {4, 4}},
    };
    for (const lam_shape& s : shapes) {
        SCOPED_TRACE(s.what);
        const std::vector<mxArray*> inputs = {mex_host_double(M, N, g.data()), lam_array(s, lam),
                                              mex_host_scalar(delta)};
        expect_solve(inputs, M, N, d);
        destroy_all(inputs);
    }

    // g as a 2x3 matrix, lam as a column: x takes the shape of g.
    const std::vector<mxArray*> inputs = {mex_host_double(2, 3, g.data()),
                                          mex_host_double(6, 1, lam.data()),
                                          mex_host_scalar(delta)};
    // The same six numbers must now come back as 2x3, although lam is 6x1.
    expect_solve(inputs, 2, 3, d);
    destroy_all(inputs);
}

// The two inputs are the same pointer, so a module that used one of them as scratch space would
// spoil the other, and the result would differ from the direct solve.
TEST(Ballstep, OneArrayAsBothGAndLam)
{
    const double v[] = {2.0, 3.0, 0.5};
    const direct_result d = direct(v, v, 1.0, 3);
    mxArray* both = mex_host_double(3, 1, v);
    const std::vector<mxArray*> inputs = {both, both, mex_host_scalar(1.0)};
    expect_solve(inputs, 3, 1, d);
    EXPECT_TRUE(same_bits(mxGetPr(both), v, 3));
    destroy_all(inputs);  // `both` once
}

namespace {

mxArray* delta_scalar() { return mex_host_scalar(0.5); }
// The entries after the first are decoys: a delta of 100 or -1 would be a different problem from
// the expected 0.5.
mxArray* delta_row()
{
    const double v[] = {0.5, 100.0, -1.0};
    return mex_host_double(1, 3, v);
}
// Storage is by columns, so 0.5 is the first element and the NaN sits right below it in the first
// column.
mxArray* delta_matrix()
{
    const double v[] = {0.5, nan_value, 7.0, 0.0};
    return mex_host_double(2, 2, v);
}
// An integer class has to be converted by value: the int32 1 must reach the solver as 1.0, and the
// 50 must be ignored.
mxArray* delta_int32_one()
{
    const std::int32_t v[] = {1, 50};
    return mex_host_int32(1, 2, v);
}
// A logical element takes one byte, so it is written through a byte pointer; true has to count as
// a delta of 1.0.
mxArray* delta_true()
{
    mxArray* a = mex_host_array(mxLOGICAL_CLASS, 1, 1, mxREAL);
    static_cast<unsigned char*>(mxGetData(a))[0] = 1;
    return a;
}

}  // namespace

TEST(Ballstep, DeltaContributesItsFirstElement)
{
    const double g[] = {3.0, 4.0, -1.0};
    const double lam[] = {1.0, 2.0, 0.5};
    // Pairs each way of making delta with the double that the direct solve is given in its place.
    const struct {
        mxArray* (*make)();
        double reaches_solver;
    } cases[] = {{delta_scalar, 0.5}, {delta_row, 0.5},  {delta_matrix, 0.5},
                 {delta_int32_one, 1.0}, {delta_true, 1.0}};
    for (const auto& c : cases) {
        const std::vector<mxArray*> inputs = {mex_host_double(3, 1, g), mex_host_double(3, 1, lam),
                                              c.make()};
        // Names the failing case by class and element count, such as "double 3" for the row.
        SCOPED_TRACE(std::string(mxGetClassName(inputs[IN_DELTA])) + " " +
                     std::to_string(mxGetNumberOfElements(inputs[IN_DELTA])));
        // The direct solve is an argument, so it has finished, and cleared the console, before
        // expect_solve makes its call.
        expect_solve(inputs, 3, 1, direct(g, lam, c.reaches_solver, 3));
        destroy_all(inputs);
    }
}

TEST(Ballstep, EmptyGGivesAnEmptyXOfItsShape)
{
    const std::size_t shapes[][2] = {{0, 0}, {0, 3}, {3, 0}};
    const double lam_values[] = {1.0, 2.0};
    // With no entries in g, lam needs none either, so a lam of 0 and a lam of 2 must both be
    // accepted.
    for (const auto& shape : shapes)
        for (std::size_t lam_count : {std::size_t{0}, std::size_t{2}}) {
            SCOPED_TRACE(std::to_string(shape[0]) + "x" + std::to_string(shape[1]) + ", lam of " +
                         std::to_string(lam_count));
            // The empty arrays of the embedded host have no data at all, so
            // any read of an entry would fault.
            const std::vector<mxArray*> inputs = {mex_host_double(shape[0], shape[1], nullptr),
                                                  mex_host_double(1, lam_count, lam_values),
                                                  mex_host_scalar(1.0)};
            // The expected text is empty as well: an empty problem must not print the accuracy
            // warning.
            expect_solve(inputs, shape[0], shape[1], direct_result{{}, ""});
            destroy_all(inputs);
        }
}

namespace {

// The refusal test recognises this function and good_lam by address in the table, so a good input
// there has to use them and not a look-alike.
mxArray* good_g()
{
    const double v[] = {1.0, -2.0, 3.0};
    return mex_host_double(3, 1, v);
}
mxArray* good_lam()
{
    const double v[] = {1.0, 0.5, -0.25};
    return mex_host_double(3, 1, v);
}
mxArray* good_delta() { return mex_host_scalar(2.0); }
// Paired with an empty lam to get the message that asks for "at least 1 element", in the singular.
mxArray* scalar_g() { return mex_host_scalar(1.0); }

// These makers keep the good 3x1 shape, so that the class or storage of the array is the one
// reason to refuse it.
mxArray* uint8_3x1() { return mex_host_array(mxUINT8_CLASS, 3, 1, mxREAL); }
mxArray* single_3x1() { return mex_host_array(mxSINGLE_CLASS, 3, 1, mxREAL); }
mxArray* logical_3x1() { return mex_host_array(mxLOGICAL_CLASS, 3, 1, mxREAL); }
mxArray* int32_3x1() { return mex_host_array(mxINT32_CLASS, 3, 1, mxREAL); }
mxArray* complex_3x1() { return mex_host_array(mxDOUBLE_CLASS, 3, 1, mxCOMPLEX); }
mxArray* sparse_3x1() { return mex_host_sparse(3, 1); }
mxArray* char_3x1() { return mex_host_array(mxCHAR_CLASS, 3, 1, mxREAL); }
// Right class but three dimensions, which g may not have, though lam may.
mxArray* cube_2x2x2()
{
    const mwSize dims[] = {2, 2, 2};
    return mex_host_array_nd(mxDOUBLE_CLASS, dims, 3);
}
// One entry short of what a g of three needs.
mxArray* double_2x1() { return mex_host_double(2, 1, nullptr); }
mxArray* empty_row() { return mex_host_double(1, 0, nullptr); }

const std::string bad_g = "ballstep: input g must be a real double matrix, but ";
// The count of 3 is written into the text, so this prefix fits rows whose g is good_g; the row
// with scalar_g spells out its own message.
const std::string bad_lam =
    "ballstep: input lam must be a real double array with at least 3 elements, but ";
const std::string bad_delta = "ballstep: input delta must be a real numeric scalar, but ";
const std::string too_large =
    ", but at most 2147483647 rows, columns and elements are supported";

// The three makers are called afresh for each run, and the identifier and the whole message are
// what the module must raise.
struct bad_case {
    mxArray* (*g)();
    mxArray* (*lam)();
    mxArray* (*delta)();
    const char* id;
    std::string message;
};

// Each row breaks one input and keeps the others good, so the message can name just one culprit.
// The two tooLarge rows reach the limit in different ways: 1x2147483648 has too many columns,
// while 65536x32768 has dimensions that fit but a product of 2147483648, one above the limit. The
// message prefixes are defined above in the same file and so are initialised before this table
// uses them.
const bad_case bad_cases[] = {
    {uint8_3x1, good_lam, good_delta, "ballstep:badInput", bad_g + "a uint8 array was given"},
    {single_3x1, good_lam, good_delta, "ballstep:badInput", bad_g + "a single array was given"},
    {logical_3x1, good_lam, good_delta, "ballstep:badInput", bad_g + "a logical array was given"},
    {complex_3x1, good_lam, good_delta, "ballstep:badInput", bad_g + "a complex double array was given"},
    {sparse_3x1, good_lam, good_delta, "ballstep:badInput", bad_g + "a sparse double array was given"},
    {char_3x1, good_lam, good_delta, "ballstep:badInput", bad_g + "a char array was given"},
    {cell_1x1, good_lam, good_delta, "ballstep:badInput", bad_g + "a cell array was given"},
    {cube_2x2x2, good_lam, good_delta, "ballstep:badInput", bad_g + "a 3-D double array was given"},
    {wide_shape, good_lam, good_delta, "ballstep:tooLarge", "ballstep: input g is 1x2147483648" + too_large},
    {big_shape, good_lam, good_delta, "ballstep:tooLarge", "ballstep: input g is 65536x32768" + too_large},
    {good_g, double_2x1, good_delta, "ballstep:badInput", bad_lam + "it has 2"},
    {good_g, empty_double, good_delta, "ballstep:badInput", bad_lam + "it has 0"},
    {scalar_g, empty_row, good_delta, "ballstep:badInput",
     "ballstep: input lam must be a real double array with at least 1 element, but it has 0"},
    {good_g, uint8_3x1, good_delta, "ballstep:badInput", bad_lam + "a uint8 array was given"},
    {good_g, int32_3x1, good_delta, "ballstep:badInput", bad_lam + "an int32 array was given"},
    {good_g, single_3x1, good_delta, "ballstep:badInput", bad_lam + "a single array was given"},
    {good_g, logical_3x1, good_delta, "ballstep:badInput", bad_lam + "a logical array was given"},
    {good_g, complex_3x1, good_delta, "ballstep:badInput", bad_lam + "a complex double array was given"},
    {good_g, sparse_3x1, good_delta, "ballstep:badInput", bad_lam + "a sparse double array was given"},
    {good_g, cell_1x1, good_delta, "ballstep:badInput", bad_lam + "a cell array was given"},
    {good_g, good_lam, empty_double, "ballstep:badInput", bad_delta + "an empty double array was given"},
    {good_g, good_lam, empty_row, "ballstep:badInput", bad_delta + "an empty double array was given"},
    {good_g, good_lam, complex_scalar, "ballstep:badInput", bad_delta + "a complex double array was given"},
    {good_g, good_lam, sparse_scalar, "ballstep:badInput", bad_delta + "a sparse double array was given"},
    {good_g, good_lam, char_scalar, "ballstep:badInput", bad_delta + "a char array was given"},
    {good_g, good_lam, cell_1x1, "ballstep:badInput", bad_delta + "a cell array was given"},
    {good_g, good_lam, struct_1x1, "ballstep:badInput", bad_delta + "a struct array was given"},
};

}  // namespace

// Also with a good g, and a good lam, replaced by arrays of their shape
// whose data the host cannot make (as Octave may not for a range): every
// input is checked before any data is asked for.
TEST(Ballstep, BadInputsRaiseTheirIdentifierAndLeaveEverythingAsItWas)
{
    for (const bool without_data : {false, true})
        for (const bad_case& c : bad_cases) {
            // A row with a bad g is about g itself, and the first pass has covered it. Putting an
            // array without data in its place would remove the very thing under test.
            if (without_data && c.g != good_g)
                continue;
            SCOPED_TRACE(c.message + (without_data ? " (inputs without data)" : ""));
            // In the second pass g is good in the row and gets replaced, whereas lam is replaced
            // only where it is good; a bad lam or delta stays, so the same message is still
            // expected.
            const std::vector<mxArray*> inputs = {
                without_data ? mex_host_unbacked(3, 1) : c.g(),
                without_data && c.lam == good_lam ? mex_host_unbacked(3, 1) : c.lam(),
                c.delta()};
            expect_refused(ballstep(), 1, inputs, c.id, c.message, "");
            destroy_all(inputs);
        }
}

TEST(Ballstep, NoWorkStorageRaisesOutOfMemoryAndDestroysTheOutput)
{
    const mex_entry nomem = load_module_entry(BALLSTEP_NOMEM_MODULE);
    ASSERT_NE(nomem, nullptr);
    const problem& p = problems()[2];  // one that runs the Newton steps
    const std::vector<mxArray*> inputs = problem_inputs(p);
    // Both counts are taken once the inputs exist, so the checks below see just what the call
    // itself made or destroyed.
    const int live_before = mex_host_live_arrays();
    const int bad_destroys_before = mex_host_bad_destroys();
    mex_host_clear_output();
    mex_call_result r = checked_call(nomem, 1, inputs);
    // The final 1 is the number of outputs made before the failure: x exists by the time the work
    // storage is asked for, and has to be destroyed again.
    expect_out_of_memory(r, "ballstep",
                         "ballstep: not enough memory for the work storage of the solve", 1);
    EXPECT_EQ(mex_host_bad_destroys(), bad_destroys_before);
    EXPECT_EQ(mex_host_live_arrays(), live_before);
    // The failure must come before the solver prints anything.
    EXPECT_EQ(mex_host_trace(), "");
    EXPECT_TRUE(same_bits(mxGetPr(inputs[IN_G]), p.g.data(), p.g.size()));
    destroy_all(inputs);

    // An empty problem needs no work storage and still gets its empty x.
    const std::vector<mxArray*> empty = {mex_host_double(0, 3, nullptr),
                                         mex_host_double(0, 0, nullptr), mex_host_scalar(1.0)};
    // Uses the same module that has just run out of memory, so success here shows that the empty
    // case does not ask for work storage.
    mex_call_result e = call(nomem, 1, empty);
    expect_x(e, 0, 3, direct_result{{}, ""});
    destroy_outputs(e);
    destroy_all(empty);
}

TEST(Ballstep, OutputCountsTakeOnlyWhatTheHostHasRoomFor)
{
    const problem& p = problems()[4];  // negative curvature
    const direct_result d =
        direct(p.g.data(), p.lam.data(), p.delta, static_cast<std::int32_t>(p.g.size()));
    // nlhs 0 still has one slot, for x; nlhs 2 has a second slot, which the module must leave
    // null.
    for (int nlhs = 0; nlhs <= 2; ++nlhs) {
        SCOPED_TRACE(nlhs);
        const std::vector<mxArray*> inputs = problem_inputs(p);
        const int live_before = mex_host_live_arrays();
        const int bad_destroys_before = mex_host_bad_destroys();
        mex_host_clear_output();
        mex_call_result r = call(ballstep(), nlhs, inputs);
        expect_x(r, p.M, p.N, d);
        ASSERT_EQ(r.outputs.size(), static_cast<std::size_t>(nlhs > 1 ? nlhs : 1));
        // Has a pass to make only for nlhs 2; the size assertion above guards the indexing.
        for (std::size_t k = 1; k < r.outputs.size(); ++k)
            EXPECT_EQ(r.outputs[k], nullptr);  // the multiplier is never returned
        EXPECT_EQ(r.foreign_outputs, 0);
        // x has to go before the live count is compared, and the inputs after it, because the
        // baseline was taken with the inputs alive and x not yet made.
        destroy_outputs(r);
        EXPECT_EQ(mex_host_live_arrays(), live_before);
        EXPECT_EQ(mex_host_bad_destroys(), bad_destroys_before);
        destroy_all(inputs);
    }
}
