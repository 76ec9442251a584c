// calmpix3 on the embedded host: the module file is loaded and called as a
// real host calls it, and its outputs are compared bit for bit with direct
// calls of solve_denoise3.
#include <gtest/gtest.h>

#include <cstdint>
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
#include "tv/solve_denoise3.h"

namespace {

// Used both as schedule values and as entries of spacing, where they must be refused; -inf is also
// the tol that no gap can reach.
const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Input slots in call order. IN_SPACING exists only in a list that was built with a spacing, so
// indexing it in a list of seven would run past the end.
enum { IN_F, IN_ALPHA, IN_TOL, IN_L, IN_EPS, IN_MAX_ITER, IN_SCHEDULE, IN_SPACING, N_INPUTS };

// Both errors about a wrong number of inputs or outputs end with this text, which is compared in
// full; a change to the module's call line has to be made here too.
const std::string usage =
    "[u, iterations, gap] = calmpix3(f, alpha, tol, L, eps, max_iter, schedule[, spacing])";

// The scalar inputs as host doubles. The optional spacing is not among them, since it is an array
// and the number of inputs depends on it.
struct calmpix3_args {
    double alpha, tol, L, eps, max_iter, schedule;
};

// A solve that runs a few dozen iterations on the test volumes.
const calmpix3_args usual = {1.5, 1e-9, 12.0, 0.05, 40.0, 1.0};

// Loaded once, on first use, and shared by the tests of this file, including the solve that
// follows an interrupted one.
mex_entry calmpix3()
{
    static const mex_entry entry = load_module_entry(CALMPIX3_MODULE);
    return entry;
}

// An M x N x P volume as the host holds it: 2-D when P is 1.
struct volume {
    // The extents in the solver's type, always three of them. dims below is the host's view and
    // may have only two.
    std::int32_t M, N, P;
    std::vector<mwSize> dims;
    std::vector<double> f;
};

volume test_volume(std::int32_t M, std::int32_t N, std::int32_t P)
{
    std::vector<mwSize> dims = {static_cast<mwSize>(M), static_cast<mwSize>(N)};
    // Only an extent of 1 is dropped. P = 0 stays, so 2 x 3 x 0 is a 3-D array without elements.
    if (P != 1)
        dims.push_back(static_cast<mwSize>(P));
    // The volume is filled as one image of N * P columns: 5 x 4 x 3 is made as 5 x 12, 60 values.
    // In column order the slices of a volume lie one after another, so the storage is the same.
    return {M, N, P, dims, textured_image(M, N * P, 2718u, 7, 8.0)};
}

mxArray* volume_array(const volume& v)
{
    return mex_host_double_nd(v.dims.data(), static_cast<int>(v.dims.size()), v.f.data());
}

mxArray* row(std::vector<double> values)
{
    return mex_host_double(1, values.size(), values.data());
}

// The seven inputs, and spacing when it is given.
std::vector<mxArray*> make_inputs(const volume& v, const calmpix3_args& a,
                                  mxArray* spacing = nullptr)
{
    std::vector<mxArray*> inputs = {
        volume_array(v),         mex_host_scalar(a.alpha),    mex_host_scalar(a.tol),
        mex_host_scalar(a.L),    mex_host_scalar(a.eps),      mex_host_scalar(a.max_iter),
        mex_host_scalar(a.schedule)};
    // The list takes over the spacing array, and destroy_all frees it with the rest. A null
    // pointer gives the call with seven inputs.
    if (spacing != nullptr)
        inputs.push_back(spacing);
    return inputs;
}

// The voxel sizes the module is expected to use when no spacing is passed, and so the default of
// the shorter direct below.
const double unit[3] = {1.0, 1.0, 1.0};

// Reference solve. The cap and the schedule come from the last two arguments; a.max_iter and
// a.schedule are not read, so a test can put odd doubles there for the module and state here what
// they should amount to.
solve_result direct(const volume& v, const calmpix3_args& a, const double spacing[3],
                    std::int32_t max_iter, weight_schedule schedule)
{
    solve_result d{std::vector<double>(v.f.size()), -1.0, -1.0};
    EXPECT_EQ(solve_denoise3(d.u.data(), v.f.data(), a.alpha, a.tol, a.L, a.eps, v.M, v.N, v.P,
                             spacing, max_iter, d.iterations, d.gap, schedule),
              solve_ok);
    return d;
}

// Shortcut for plain inputs. It always solves with quadratic weights, whatever a.schedule says,
// and casts a.max_iter, which must therefore fit a 32-bit integer.
solve_result direct(const volume& v, const calmpix3_args& a, const double spacing[3] = unit)
{
    return direct(v, a, spacing, static_cast<std::int32_t>(a.max_iter), schedule_quadratic);
}

// Calls the module with three outputs, compares them with d and frees them. The inputs stay with
// the caller, who must still destroy them.
void expect_solve(const volume& v, const std::vector<mxArray*>& inputs, const solve_result& d)
{
    // The trace is checked after the call, so whatever earlier calls left in it has to go first.
    mex_host_clear_output();
    mex_call_result r = checked_call(calmpix3(), 3, inputs);
    expect_volume_outputs(r, v.dims, d);
    EXPECT_EQ(mex_host_trace(), "");  // nothing printed, nothing flushed
    destroy_outputs(r);
}

}  // namespace

TEST(Calmpix3, WrongCountsOfInputsOrOutputsRaiseAnErrorThatShowsTheCall)
{
    // 6 and 9 are the nearest counts outside the accepted 7 and 8. The count of 1 also covers the
    // singular "1 was given".
    for (int nrhs : {0, 1, 6, 9}) {
        SCOPED_TRACE(nrhs);
        std::vector<mxArray*> inputs;
        // The values do not matter: a scalar 1.0 would even pass as f, and the error has to be
        // about the count.
        for (int k = 0; k < nrhs; ++k)
            inputs.push_back(mex_host_scalar(1.0));
        expect_refused(calmpix3(), 3, inputs, "calmpix3:badInput",
                       "calmpix3: 7 or 8 inputs are needed, but " + std::to_string(nrhs) +
                           (nrhs == 1 ? " was" : " were") + " given; call it as " + usage,
                       "");
        destroy_all(inputs);
    }
    const volume v = test_volume(4, 3, 2);
    // Four outputs are one too many whether or not the optional input is there, so neither valid
    // input count may hide the error.
    for (const bool with_spacing : {false, true}) {
        const std::vector<mxArray*> inputs =
            make_inputs(v, usual, with_spacing ? row({1, 1, 1}) : nullptr);
        expect_refused(calmpix3(), 4, inputs, "calmpix3:badOutput",
                       "calmpix3: at most 3 outputs are returned, but 4 were asked for; call "
                       "it as " + usage,
                       "");
        destroy_all(inputs);
    }
}

TEST(Calmpix3, EveryShapeAndSpacingMatchesTheDirectSolve)
{
    // A zero appears in each of the three directions once, and a length of 1 in each as well, so
    // every direction is tried both without elements and without neighbours.
    const std::int32_t shapes[][3] = {{1, 1, 1}, {1, 9, 1}, {9, 1, 1}, {1, 1, 7}, {2, 2, 2},
                                      {5, 4, 3}, {7, 6, 5}, {12, 7, 1}, {0, 3, 2}, {3, 0, 1},
                                      {2, 3, 0}};
    // given is what the module receives and solver what it should pass on. They differ in two
    // rows: no spacing means 1, 1, 1, and two entries for a 2-D f are completed by a 1, so {2.0,
    // 0.5} becomes {2.0, 0.5, 1.0}.
    const struct {
        std::vector<double> given;  // empty: no spacing input
        bool as_column;
        double solver[3];
    } spacings[] = {
        {{}, false, {1.0, 1.0, 1.0}},
        {{1.0, 1.0, 1.0}, false, {1.0, 1.0, 1.0}},
        {{0.5, 2.0, 3.0}, true, {0.5, 2.0, 3.0}},
        {{1e-3, 1.0, 1e6}, false, {1e-3, 1.0, 1e6}},
        {{2.0, 0.5}, false, {2.0, 0.5, 1.0}},  // only for a 2-D f
    };
    for (const auto& shape : shapes)
        for (const auto& s : spacings) {
            const volume v = test_volume(shape[0], shape[1], shape[2]);
            // Two entries are an error for a 3-D f, which the table of bad inputs covers. P = 0
            // counts as 3-D and is skipped too.
            if (s.given.size() == 2 && v.P != 1)
                continue;
            SCOPED_TRACE(std::to_string(v.M) + "x" + std::to_string(v.N) + "x" +
                         std::to_string(v.P) + ", " + std::to_string(s.given.size()) +
                         " spacings from " + std::to_string(s.solver[0]));
            mxArray* spacing = nullptr;
            if (!s.given.empty())
                spacing = s.as_column ? mex_host_double(s.given.size(), 1, s.given.data())
                                      : row(s.given);
            const std::vector<mxArray*> inputs = make_inputs(v, usual, spacing);
            expect_solve(v, inputs, direct(v, usual, s.solver));
            destroy_all(inputs);
        }
}

TEST(Calmpix3, ScheduleAndMaxIterAreReadAsCalmpixReadsThem)
{
    const volume v = test_volume(6, 5, 4);
    const solve_result quadratic = direct(v, usual, unit, 40, schedule_quadratic);
    const solve_result linear = direct(v, usual, unit, 40, schedule_linear);
    // Without a difference between the two references the rows below would prove nothing about
    // which schedule was chosen.
    ASSERT_FALSE(same_bits(quadratic.u, linear.u));
    const struct {
        double schedule;
        const solve_result* expected;
    } cases[] = {{1.999, &quadratic}, {0.999, &linear}, {2.0, &linear}, {nan_value, &linear}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.schedule);
        calmpix3_args a = usual;
        a.schedule = c.schedule;
        const std::vector<mxArray*> inputs = make_inputs(v, a);
        expect_solve(v, inputs, *c.expected);
        destroy_all(inputs);
    }
    for (const max_iter_case& c : max_iter_cases()) {
        SCOPED_TRACE(c.given);
        calmpix3_args a = usual;
        a.max_iter = c.given;
        // Needs the full form of direct: the table has values outside the integer range, which the
        // short form would cast.
        const solve_result d = direct(v, a, unit, c.reaches_solver, schedule_quadratic);
        expect_capped(d, c.reaches_solver, v.f);
        // Passes unit spacing explicitly, while the loop above leaves it out, so the scalars are
        // read with seven inputs and with eight.
        const std::vector<mxArray*> inputs = make_inputs(v, a, row({1, 1, 1}));
        expect_solve(v, inputs, d);
        destroy_all(inputs);
    }
}

TEST(Calmpix3, OutputCountsTakeOnlyWhatTheHostHasRoomFor)
{
    const volume v = test_volume(5, 4, 3);
    const solve_result d = direct(v, usual);
    for (int nlhs = 0; nlhs <= 3; ++nlhs) {
        SCOPED_TRACE(nlhs);
        const std::vector<mxArray*> inputs = make_inputs(v, usual);
        const int live_before = mex_host_live_arrays();
        mex_call_result r = checked_call(calmpix3(), nlhs, inputs);
        EXPECT_FALSE(r.raised);
        // Three arrays are made whatever nlhs is, although the host takes fewer. The live count
        // below then shows that those without room were not left behind.
        EXPECT_EQ(r.made, 3);
        EXPECT_EQ(r.reclaimed, 0);
        // nlhs = 0 still gives one output, so the sizes for 0, 1, 2 and 3 are 1, 1, 2 and 3.
        ASSERT_EQ(r.outputs.size(), static_cast<std::size_t>(nlhs > 1 ? nlhs : 1));
        if (nlhs == 3)
            expect_volume_outputs(r, v.dims, d);
        else
            EXPECT_TRUE(same_bits(mxGetPr(r.outputs[0]), d.u.data(), d.u.size()));
        destroy_outputs(r);
        EXPECT_EQ(mex_host_live_arrays(), live_before);
        destroy_all(inputs);
    }
}

namespace {

// Takes the list by value so that callers can write the extents in braces; the number of
// dimensions follows from its length.
mxArray* shaped(mxClassID class_id, std::vector<mwSize> dims)
{
    return mex_host_array_nd(class_id, dims.data(), static_cast<int>(dims.size()));
}
mxArray* uint8_f() { return shaped(mxUINT8_CLASS, {4, 3, 2}); }
mxArray* complex_f() { return mex_host_array(mxDOUBLE_CLASS, 4, 3, mxCOMPLEX); }
mxArray* sparse_f() { return mex_host_sparse(4, 3); }
mxArray* four_d_f() { return shaped(mxDOUBLE_CLASS, {4, 3, 2, 2}); }
mxArray* unbacked(std::vector<mwSize> dims)
{
    return mex_host_unbacked_nd(dims.data(), static_cast<int>(dims.size()));
}
// Three ways past the limit. Here a single extent is 2^31; next, all extents fit but 2^11 * 2^10 *
// 2^10 = 2^31 elements do not; last, one slice alone has 65536 * 65536 = 2^32 elements, a product
// that wraps to 0 in 32 bits and so would look small.
mxArray* deep_f() { return unbacked({1, 1, 2147483648u}); }
mxArray* many_slices_f() { return unbacked({2048, 1024, 1024}); }
mxArray* wide_slices_f() { return unbacked({65536, 65536, 2}); }
// Has the right length of 3, so only its class can be the reason for the refusal; the complex and
// sparse ones follow the same idea.
mxArray* int32_spacing() { return mex_host_array(mxINT32_CLASS, 1, 3, mxREAL); }
mxArray* complex_spacing() { return mex_host_array(mxDOUBLE_CLASS, 1, 3, mxCOMPLEX); }
mxArray* sparse_spacing() { return mex_host_sparse(1, 3); }
mxArray* matrix_spacing() { return mex_host_double(3, 3, nullptr); }
// Three elements, but along the third dimension, so the array is no vector although its element
// count is right.
mxArray* cube_spacing() { return shaped(mxDOUBLE_CLASS, {1, 1, 3}); }
mxArray* two_spacings() { return row({1, 1}); }
mxArray* four_spacings() { return row({1, 1, 1, 1}); }
mxArray* one_spacing() { return row({1}); }
mxArray* zero_spacing() { return row({1, 0, 1}); }
// -0.0 compares equal to 0 and is refused like it, and the message has to keep the sign, "-0".
mxArray* minus_zero_spacing() { return row({-0.0, 1, 1}); }
mxArray* negative_spacing() { return row({1, 1, -2}); }
// NaN makes both x > 0 and x <= 0 false, so it needs a case of its own beside zero and the
// negative number.
mxArray* nan_spacing() { return row({nan_value, 1, 1}); }
mxArray* inf_spacing() { return row({1, inf, 1}); }

// Defined above bad_cases because the table is built from these strings at start-up, in the order
// of definition.
const std::string bad_f = "calmpix3: input f must be a real double 2-D or 3-D array, but ";
const std::string bad_spacing =
    "calmpix3: input spacing must be a real double vector of 3 positive finite numbers, but ";
std::string bad_scalar(const char* name)
{
    return std::string("calmpix3: input ") + name + " must be a real numeric scalar, but ";
}
// Wording for a 3-D f. For a 2-D one the limit is stated without slices, so that row of the table
// spells out its message.
std::string too_large(const char* dims)
{
    return std::string("calmpix3: input f is ") + dims +
           ", but at most 2147483647 rows, columns, slices and elements are supported";
}
// entry holds the position, counted from 1, and the value: "(2) is 0" gives "calmpix3: spacing(2)
// is 0, but ...".
std::string bad_size(const char* entry)
{
    return std::string("calmpix3: spacing") + entry +
           ", but voxel sizes must be positive and finite";
}

// A call that must be refused. flat_f is needed because the messages about spacing depend on f: a
// 2-D one allows 2 or 3 entries, a 3-D one only 3.
struct bad_case {
    int slot;
    mxArray* (*make)();
    const char* id;
    std::string message;
    bool flat_f;  // with a 2-D f
};

// The bad values of spacing sit at different positions, so the reported position is checked along
// with the value. One entry with a 2-D f and two with a 3-D f are each one short of the smallest
// accepted count.
const bad_case bad_cases[] = {
    {IN_F, uint8_f, "calmpix3:badInput", bad_f + "a 3-D uint8 array was given", false},
    {IN_F, complex_f, "calmpix3:badInput", bad_f + "a complex double array was given", false},
    {IN_F, sparse_f, "calmpix3:badInput", bad_f + "a sparse double array was given", false},
    {IN_F, four_d_f, "calmpix3:badInput", bad_f + "a 4-D double array was given", false},
    {IN_F, cell_1x1, "calmpix3:badInput", bad_f + "a cell array was given", false},
    {IN_F, deep_f, "calmpix3:tooLarge", too_large("1x1x2147483648"), false},
    {IN_F, many_slices_f, "calmpix3:tooLarge", too_large("2048x1024x1024"), false},
    {IN_F, wide_slices_f, "calmpix3:tooLarge", too_large("65536x65536x2"), false},
    {IN_F, wide_shape, "calmpix3:tooLarge",
     "calmpix3: input f is 1x2147483648, but at most 2147483647 rows, columns and elements "
     "are supported",
     false},
    {IN_ALPHA, empty_double, "calmpix3:badInput",
     bad_scalar("alpha") + "an empty double array was given", false},
    {IN_MAX_ITER, char_scalar, "calmpix3:badInput",
     bad_scalar("max_iter") + "a char array was given", false},
    {IN_SCHEDULE, cell_1x1, "calmpix3:badInput",
     bad_scalar("schedule") + "a cell array was given", false},
    {IN_SPACING, int32_spacing, "calmpix3:badInput", bad_spacing + "an int32 array was given",
     false},
    {IN_SPACING, complex_spacing, "calmpix3:badInput",
     bad_spacing + "a complex double array was given", false},
    {IN_SPACING, sparse_spacing, "calmpix3:badInput",
     bad_spacing + "a sparse double array was given", false},
    {IN_SPACING, matrix_spacing, "calmpix3:badInput", bad_spacing + "a double array was given",
     false},
    {IN_SPACING, cube_spacing, "calmpix3:badInput", bad_spacing + "a 3-D double array was given",
     false},
    {IN_SPACING, empty_double, "calmpix3:badInput",
     bad_spacing + "an empty double array was given", false},
    {IN_SPACING, two_spacings, "calmpix3:badInput",
     "calmpix3: input spacing has 2 entries, but 3 are needed: (h_r, h_c, h_s) for a 3-D f",
     false},
    {IN_SPACING, four_spacings, "calmpix3:badInput",
     "calmpix3: input spacing has 4 entries, but 3 are needed: (h_r, h_c, h_s) for a 3-D f",
     false},
    {IN_SPACING, one_spacing, "calmpix3:badInput",
     "calmpix3: input spacing has 1 entry, but 2 or 3 are needed: (h_r, h_c, h_s), or "
     "(h_r, h_c) for a 2-D f",
     true},
    {IN_SPACING, cell_1x1, "calmpix3:badInput",
     "calmpix3: input spacing must be a real double vector of 2 or 3 positive finite "
     "numbers, but a cell array was given",
     true},
    {IN_SPACING, zero_spacing, "calmpix3:badInput", bad_size("(2) is 0"), false},
    {IN_SPACING, minus_zero_spacing, "calmpix3:badInput", bad_size("(1) is -0"), false},
    {IN_SPACING, negative_spacing, "calmpix3:badInput", bad_size("(3) is -2"), false},
    {IN_SPACING, nan_spacing, "calmpix3:badInput", bad_size("(1) is NaN"), false},
    {IN_SPACING, inf_spacing, "calmpix3:badInput", bad_size("(2) is Inf"), true},
};

}  // namespace

// Also with f an array whose data the host cannot make: every input is
// checked before any data of f is asked for.
TEST(Calmpix3, BadInputsRaiseTheirIdentifierAndLeaveEverythingAsItWas)
{
    for (const bool f_without_data : {false, true})
        for (const bad_case& c : bad_cases) {
            // The array without data would take the place of the bad f that the row is about.
            if (f_without_data && c.slot == IN_F)
                continue;
            SCOPED_TRACE(c.message + (f_without_data ? " (f without data)" : ""));
            const volume v = c.flat_f ? test_volume(4, 3, 1) : test_volume(4, 3, 2);
            // A valid spacing is always included, so that slot IN_SPACING exists and can be
            // replaced like the others.
            std::vector<mxArray*> inputs = make_inputs(v, usual, row({1, 1, 1}));
            mex_host_destroy(inputs[static_cast<std::size_t>(c.slot)]);
            inputs[static_cast<std::size_t>(c.slot)] = c.make();
            if (f_without_data) {
                mex_host_destroy(inputs[IN_F]);
                // Keeps the dimensions of v, so a 2-D f stays 2-D and the expected message about
                // spacing still applies.
                inputs[IN_F] = unbacked(v.dims);
            }
            expect_refused(calmpix3(), 3, inputs, c.id, c.message, "");
            destroy_all(inputs);
        }
}

// A solve that would never end on its own (tol = -Inf, no cap to speak of)
// is ended by a real SIGINT.
TEST(Calmpix3, SigintEndsALongSolveWhichThenReturnsItsOutputs)
{
#if !PIXTV_POSIX_SIGNALS
    GTEST_SKIP() << PIXTV_NO_POSIX_SIGNALS;
#else
    const volume v = test_volume(16, 14, 12);
    // Must hold the same numbers as the row passed to the module below, or the reference would
    // solve another problem. The 2.5 differs from the default of 1, so a lost spacing would change
    // the result.
    const double spacing[3] = {1.0, 1.0, 2.5};
    calmpix3_args a = usual;
    a.tol = -inf;
    a.max_iter = 2147483647.0;
    const std::vector<mxArray*> inputs = make_inputs(v, a, row({1.0, 1.0, 2.5}));

    mex_call_result r = call_under_sigint(calmpix3(), 3, inputs);
    // Ends the test if the helper failed fatally, since the outputs are read right after.
    ASSERT_NO_FATAL_FAILURE(expect_interrupted(r, a.max_iter));
    // The iterate is that of a solve capped at the count it reports.
    const auto iterations = static_cast<std::int32_t>(mxGetScalar(r.outputs[1]));
    // The count is known only after the signal has struck, so the reference is solved afterwards
    // with that count as its cap.
    const solve_result capped = direct(v, a, spacing, iterations, schedule_quadratic);
    EXPECT_TRUE(same_bits(mxGetPr(r.outputs[0]), capped.u.data(), capped.u.size()));
    destroy_outputs(r);
    destroy_all(inputs);

    // The next solve runs normally.
    const std::vector<mxArray*> again = make_inputs(v, usual);
    // Runs without spacing after a call that had one: neither the interrupt nor the earlier voxel
    // sizes may carry over.
    expect_solve(v, again, direct(v, usual));
    destroy_all(again);
#endif
}
