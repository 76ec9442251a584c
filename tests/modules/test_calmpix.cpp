// calmpix on the embedded host: the module file is loaded and called as a
// real host calls it, and its outputs are compared bit for bit with direct
// calls of solve_denoise, and of solve_denoise_channels for images of
// several channels.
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
#include "tv/solve_channels.h"
#include "tv/solve_denoise.h"

namespace {

// NaN and the infinities are handed in as schedule values, to show that such a flag picks a
// schedule instead of raising an error. As a tol, -inf keeps a solve from ending on its gap.
const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Slots of the module's positional inputs. The order has to stay that of the list built in
// make_inputs, and IN_ALPHA to IN_SCHEDULE have to stay consecutive, because the bad-input test
// walks them up to N_INPUTS (7) and subtracts IN_ALPHA to index its table of scalars.
enum { IN_F, IN_ALPHA, IN_TOL, IN_L, IN_EPS, IN_MAX_ITER, IN_SCHEDULE, N_INPUTS };

// The scalar inputs as the host passes them, all doubles. max_iter and schedule are doubles too,
// so that a test can hand over 1.999 or NaN and see what the module makes of it. Initialisers are
// positional, so the member order matters.
struct calmpix_args {
    double alpha, tol, L, eps, max_iter, schedule;
};

// A solve that runs a few dozen iterations on the test images.
const calmpix_args usual = {1.5, 1e-9, 8.0, 0.05, 40.0, 1.0};

// The static local loads the module on the first call and keeps that one entry for the whole run.
// The tests therefore share a loaded module, which is what lets a later call show whether an
// earlier one left something behind.
mex_entry calmpix()
{
    static const mex_entry entry = load_module_entry(CALMPIX_MODULE);
    return entry;
}

// Only the size varies, so equal M and N ask for the same image each time. Channel 0 of
// colour_image uses the same arguments, which allows an M x N x 1 image to be compared with a grey
// solve.
std::vector<double> test_image(std::int32_t M, std::int32_t N)
{
    return textured_image(M, N, 12345u, 7, 8.0);
}

// Builds the seven arrays in slot order. f must hold M * N values in column order. The caller owns
// the arrays and frees them with destroy_all, also after a call that raised an error.
std::vector<mxArray*> make_inputs(const std::vector<double>& f, std::int32_t M, std::int32_t N,
                                  const calmpix_args& a)
{
    return {mex_host_double(static_cast<mwSize>(M), static_cast<mwSize>(N), f.data()),
            mex_host_scalar(a.alpha), mex_host_scalar(a.tol), mex_host_scalar(a.L),
            mex_host_scalar(a.eps), mex_host_scalar(a.max_iter), mex_host_scalar(a.schedule)};
}

// The reference solve. It takes max_iter and schedule as separate arguments in the solver's own
// types and ignores a.max_iter and a.schedule: how the module converts those doubles is under
// test, so each test states the converted value itself.
solve_result direct(const std::vector<double>& f, std::int32_t M, std::int32_t N,
                    const calmpix_args& a, std::int32_t max_iter, weight_schedule schedule)
{
    // No iteration count is negative, so a count that the solve failed to write would show up as
    // -1 in the comparison.
    solve_result d{std::vector<double>(f.size()), -1.0, -1.0};
    // EXPECT and not ASSERT, because the fatal macros of googletest return without a value and
    // compile only in functions that return void.
    EXPECT_EQ(solve_denoise(d.u.data(), f.data(), a.alpha, a.tol, a.L, a.eps, M, N, max_iter,
                            d.iterations, d.gap, schedule),
              solve_ok);
    return d;
}

// An M x N x C image: channel c is a test image of its own.
std::vector<double> colour_image(std::int32_t M, std::int32_t N, std::int32_t C)
{
    std::vector<double> f;
    for (std::int32_t c = 0; c < C; ++c) {
        // The argument grows by 977 per channel: 12345, 13322 and 14299 for the first three. The
        // channels thus differ, and a module that mixed up or repeated planes would not match. The
        // cast keeps the arithmetic unsigned.
        const std::vector<double> plane =
            textured_image(M, N, 12345u + 977u * static_cast<std::uint32_t>(c), 7, 8.0);
        // Planes follow one another, so channel c starts at element M * N * c, the column-major
        // layout of an M x N x C host array. With C = 0 the image stays empty.
        f.insert(f.end(), plane.begin(), plane.end());
    }
    return f;
}

std::vector<mxArray*> make_colour_inputs(const std::vector<double>& f, std::int32_t M,
                                         std::int32_t N, std::int32_t C, const calmpix_args& a)
{
    // Borrows the six scalars from make_inputs. The 0 x 0 array made for f is only a placeholder
    // and has to be destroyed before its slot is overwritten, or it would stay alive in the host.
    std::vector<mxArray*> inputs = make_inputs({}, 0, 0, a);
    mex_host_destroy(inputs[IN_F]);
    const mwSize dims[] = {static_cast<mwSize>(M), static_cast<mwSize>(N),
                           static_cast<mwSize>(C)};
    inputs[IN_F] = mex_host_double_nd(dims, 3, f.data());
    return inputs;
}

// Unlike direct, this one takes the cap from a.max_iter with a plain cast, so it may only be
// called with a value that fits a 32-bit integer. The schedule still comes from the caller.
solve_result direct_channels(const std::vector<double>& f, std::int32_t M, std::int32_t N,
                             std::int32_t C, const calmpix_args& a, weight_schedule schedule)
{
    solve_result d{std::vector<double>(f.size()), -1.0, -1.0};
    EXPECT_EQ(solve_denoise_channels(d.u.data(), f.data(), a.alpha, a.tol, a.L, a.eps, M, N, C,
                                     static_cast<std::int32_t>(a.max_iter), d.iterations,
                                     d.gap, schedule),
              solve_ok);
    return d;
}

}  // namespace

TEST(Calmpix, WrongInputCountPrintsFlushesAndCreatesNothing)
{
    // 6 and 8 sit right next to the accepted count of 7, while 0 and 1 are calls where reading the
    // later slots would run past the inputs.
    for (int nrhs : {0, 1, 6, 8})
        for (int nlhs : {0, 3})
            expect_wrong_input_count(calmpix(), 7, true, nlhs, nrhs);
}

TEST(Calmpix, OutputCountsTakeOnlyWhatTheHostHasRoomFor)
{
    const std::int32_t M = 9, N = 11;
    const std::vector<double> f = test_image(M, N);
    const solve_result d = direct(f, M, N, usual, 40, schedule_quadratic);
    // nlhs = 0 is a call without an assignment, for which a host still has room for one output.
    // The reference does not depend on nlhs, so it is solved once before the loop.
    for (int nlhs = 0; nlhs <= 3; ++nlhs) {
        SCOPED_TRACE(nlhs);
        const std::vector<mxArray*> inputs = make_inputs(f, M, N, usual);
        // Counted after the inputs exist and compared before they are destroyed, so the inputs
        // cancel out. With the outputs gone, any difference is an array the call left behind.
        const int live_before = mex_host_live_arrays();
        // Empties the trace so that the check after the call sees this call alone and not the
        // output of an earlier round.
        mex_host_clear_output();
        mex_call_result r = checked_call(calmpix(), nlhs, inputs);
        // A successful solve leaves this mark in the trace as well, and the refused calls further
        // down expect the same one. The trace of calmpix3 stays empty in both cases.
        EXPECT_EQ(mex_host_trace(), "|F|");
        expect_outputs_in_room(r, nlhs, M, N, d);
        // A host may share an input's storage with other variables, so a module must not write to
        // it; the bits of f are compared after the solve.
        EXPECT_TRUE(same_bits(mxGetPr(inputs[IN_F]), f.data(), f.size()));
        destroy_outputs(r);
        EXPECT_EQ(mex_host_live_arrays(), live_before);
        destroy_all(inputs);
    }
}

TEST(Calmpix, EveryShapeMatchesTheDirectSolve)
{
    // Besides ordinary images the list has a single pixel, a row and a column, where one or both
    // directions have no neighbours, and two empty images, for which direct still expects solve_ok
    // and the outputs keep the shape.
    const std::int32_t shapes[][2] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {12, 7}, {0, 3}, {3, 0}};
    for (const auto& shape : shapes) {
        const std::int32_t M = shape[0], N = shape[1];
        SCOPED_TRACE(std::to_string(M) + "x" + std::to_string(N));
        const std::vector<double> f = test_image(M, N);
        const std::vector<mxArray*> inputs = make_inputs(f, M, N, usual);
        mex_call_result r = call(calmpix(), 3, inputs);
        expect_solve_outputs(r, M, N, direct(f, M, N, usual, 40, schedule_quadratic));
        destroy_outputs(r);
        destroy_all(inputs);
    }
}

// A third dimension holds channels, coupled in each pixel's TV term; u
// has f's shape. A trailing dimension of 1 is no dimension to a host, so
// M x N x 1 is the grey image.
TEST(Calmpix, ImagesOfSeveralChannelsMatchTheDirectSolve)
{
    // The zeros stand once in the rows and once in the channels. An extent of 0 at the end is kept
    // by the host, unlike a 1, so 3 x 4 x 0 remains a 3-D array.
    const std::int32_t shapes[][3] = {{9, 11, 3}, {2, 2, 2}, {1, 9, 3}, {9, 1, 2},
                                      {12, 7, 5}, {0, 3, 3}, {3, 4, 0}, {9, 11, 1}};
    for (const auto& shape : shapes) {
        const std::int32_t M = shape[0], N = shape[1], C = shape[2];
        SCOPED_TRACE(std::to_string(M) + "x" + std::to_string(N) + "x" + std::to_string(C));
        const std::vector<double> f = colour_image(M, N, C);
        for (const double schedule : {1.0, 0.0}) {
            calmpix_args a = usual;
            a.schedule = schedule;
            const std::vector<mxArray*> inputs = make_colour_inputs(f, M, N, C, a);
            const int live_before = mex_host_live_arrays();
            mex_call_result r = checked_call(calmpix(), 3, inputs);
            const solve_result d = direct_channels(
                f, M, N, C, a, schedule == 1.0 ? schedule_quadratic : schedule_linear);
            // The values are first compared as a matrix of N * C columns, the way a host counts
            // the columns of an array with more than two dimensions: 9 x 11 x 3 is seen as 9 x 33.
            // The dimension checks below then tell the real shape from such a flat one.
            expect_solve_outputs(r, M, N * C, d);
            // Fatal, since the lines below read outputs[0], which a call that raised an error need
            // not have.
            ASSERT_FALSE(r.raised);
            const mxArray* u = r.outputs[0];
            EXPECT_EQ(mxGetNumberOfDimensions(u), C == 1 ? 2u : 3u);
            if (C != 1) {
                EXPECT_EQ(mxGetDimensions(u)[2], static_cast<mwSize>(C));
            }
            // Holds for 9 x 11 (99 pixels) and 12 x 7 (84). Without it, the comparison could pass
            // on solves that all stop before their first iteration.
            if (M * N >= 50) {  // smaller balls hold the channels' means
                EXPECT_GT(d.iterations, 0.0);
            }
            if (C == 1) {
                // d comes from the channel solver and grey from the single-image solver. The
                // module's u is compared with both, so for one channel the two solvers have to
                // agree bit for bit. The 40 is usual.max_iter.
                const solve_result grey =
                    direct(f, M, N, a, 40, a.schedule == 1.0 ? schedule_quadratic : schedule_linear);
                EXPECT_TRUE(same_bits(mxGetPr(u), grey.u.data(), grey.u.size()));
            }
            destroy_outputs(r);
            EXPECT_EQ(mex_host_live_arrays(), live_before);
            destroy_all(inputs);
        }
    }
}

TEST(Calmpix, ScheduleOneAfterTruncationSelectsQuadraticWeights)
{
    const std::int32_t M = 8, N = 6;
    const std::vector<double> f = test_image(M, N);
    const solve_result quadratic = direct(f, M, N, usual, 40, schedule_quadratic);
    const solve_result linear = direct(f, M, N, usual, 40, schedule_linear);
    ASSERT_FALSE(same_bits(quadratic.u, linear.u));  // the table below can tell them apart

    // The value is cut towards zero and then compared with 1, so everything from 1 up to but not
    // including 2 means quadratic: 1.999 becomes 1, while 0.999 becomes 0 and 2.0 stays 2. NaN and
    // the infinities count as linear. The rows point to the two references, so nothing is solved
    // again per row.
    const struct {
        double schedule;
        const solve_result* expected;
    } cases[] = {{1.0, &quadratic}, {1.5, &quadratic}, {1.999, &quadratic},
                 {0.999, &linear},  {2.0, &linear},    {-1.0, &linear},
                 {0.0, &linear},    {nan_value, &linear}, {inf, &linear},
                 {-inf, &linear}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.schedule);
        calmpix_args a = usual;
        a.schedule = c.schedule;
        const std::vector<mxArray*> inputs = make_inputs(f, M, N, a);
        mex_call_result r = call(calmpix(), 3, inputs);
        expect_solve_outputs(r, M, N, *c.expected);
        destroy_outputs(r);
        destroy_all(inputs);
    }
}

TEST(Calmpix, MaxIterIsTruncatedAndOutOfRangeEndsTheSolveAtOnce)
{
    const std::int32_t M = 7, N = 5;
    const std::vector<double> f = test_image(M, N);
    for (const max_iter_case& c : max_iter_cases()) {
        SCOPED_TRACE(c.given);
        calmpix_args a = usual;
        a.max_iter = c.given;
        const std::vector<mxArray*> inputs = make_inputs(f, M, N, a);
        mex_call_result r = call(calmpix(), 3, inputs);
        // The cap comes from the table as the integer that should reach the solver; a.max_iter
        // still holds the raw double, which direct ignores.
        const solve_result d = direct(f, M, N, a, c.reaches_solver, schedule_quadratic);
        expect_solve_outputs(r, M, N, d);
        // Looks at the reference, not at the module's outputs. As those were just compared with d,
        // this also rules out that both solves agree only because the cap never took effect.
        expect_capped(d, c.reaches_solver, f);
        destroy_outputs(r);
        destroy_all(inputs);
    }
}

TEST(Calmpix, LogicalAndIntegerScalarsReadAsTheirValues)
{
    const std::int32_t M = 6, N = 6;
    const std::vector<double> f = test_image(M, N);
    std::vector<mxArray*> inputs = make_inputs(f, M, N, usual);
    // The double scalars are freed before typed arrays take their slots. The new elements are 1, 4
    // and 1 bytes wide, so a module that read them as doubles would get wrong values.
    mex_host_destroy(inputs[IN_ALPHA]);
    mex_host_destroy(inputs[IN_MAX_ITER]);
    mex_host_destroy(inputs[IN_SCHEDULE]);
    inputs[IN_ALPHA] = mex_host_array(mxLOGICAL_CLASS, 1, 1, mxREAL);
    static_cast<unsigned char*>(mxGetData(inputs[IN_ALPHA]))[0] = 1;
    inputs[IN_MAX_ITER] = mex_host_array(mxINT32_CLASS, 1, 1, mxREAL);
    // 25 differs from the usual cap of 40, so falling back on another value would not go
    // unnoticed.
    static_cast<std::int32_t*>(mxGetData(inputs[IN_MAX_ITER]))[0] = 25;
    inputs[IN_SCHEDULE] = mex_host_array(mxINT8_CLASS, 1, 1, mxREAL);
    static_cast<std::int8_t*>(mxGetData(inputs[IN_SCHEDULE]))[0] = 1;

    calmpix_args a = usual;
    // Logical true has to arrive as 1.0, which differs from the usual alpha of 1.5. The cap of 25
    // is passed to direct separately, so a.max_iter can stay at 40.
    a.alpha = 1.0;
    mex_call_result r = call(calmpix(), 3, inputs);
    expect_solve_outputs(r, M, N, direct(f, M, N, a, 25, schedule_quadratic));
    destroy_outputs(r);
    destroy_all(inputs);
}

namespace {

// These makers take no arguments so that their addresses fit bad_case::make. They use the 4 x 3
// size of the valid f, so that only the class or storage is wrong.
mxArray* uint8_f() { return mex_host_array(mxUINT8_CLASS, 4, 3, mxREAL); }
mxArray* single_f() { return mex_host_array(mxSINGLE_CLASS, 4, 3, mxREAL); }
mxArray* logical_f() { return mex_host_array(mxLOGICAL_CLASS, 4, 3, mxREAL); }
mxArray* complex_f() { return mex_host_array(mxDOUBLE_CLASS, 4, 3, mxCOMPLEX); }
mxArray* sparse_f() { return mex_host_sparse(4, 3); }
mxArray* four_d_f()
{
    // The last extent is 2 because a host drops trailing extents of 1, which would turn this into
    // an acceptable 3-D array.
    const mwSize dims[] = {4, 3, 3, 2};
    return mex_host_array_nd(mxDOUBLE_CLASS, dims, 4);
}
mxArray* uint8_colour_f()
{
    const mwSize dims[] = {4, 3, 3};
    return mex_host_array_nd(mxUINT8_CLASS, dims, 3);
}
// 2^31 elements of colour, and channels beyond a 32-bit count.
mxArray* big_colour_f()
{
    // Each extent is far below the limit; only the product, 2^10 * 2^10 * 2^11 = 2147483648,
    // exceeds 2147483647, by one. The array has no data behind it, so the test needs no memory for
    // it.
    const mwSize dims[] = {1024, 1024, 2048};
    return mex_host_unbacked_nd(dims, 3);
}
mxArray* many_channels_f()
{
    const mwSize dims[] = {1, 1, 2147483648u};
    return mex_host_unbacked_nd(dims, 3);
}

// Start of the expected text; each table row adds what was given. It has to stand above bad_cases,
// since objects of one source file are initialised in the order of their definitions and the table
// reads it while being built.
const std::string bad_matrix = "calmpix: input f must be a real double 2-D or 3-D array, but ";
std::string bad_scalar(const char* name)
{
    return std::string("calmpix: input ") + name + " must be a real numeric scalar, but ";
}

// One refused call: make builds the array that replaces the valid input in slot. It is a function
// and not a ready array because every run destroys its inputs, and most rows are used more than
// once.
struct bad_case {
    int slot;
    mxArray* (*make)();
    const char* id;
    std::string message;
};

// Messages are given in full. The size limit is worded by the shape of f: channels are mentioned
// only for a 3-D array. 65536 x 32768 is 2^31 elements with both extents in range, whereas 1 x
// 2147483648 already has too many columns.
const bad_case bad_cases[] = {
    {IN_F, uint8_f, "calmpix:badInput", bad_matrix + "a uint8 array was given"},
    {IN_F, single_f, "calmpix:badInput", bad_matrix + "a single array was given"},
    {IN_F, logical_f, "calmpix:badInput", bad_matrix + "a logical array was given"},
    {IN_F, complex_f, "calmpix:badInput", bad_matrix + "a complex double array was given"},
    {IN_F, sparse_f, "calmpix:badInput", bad_matrix + "a sparse double array was given"},
    {IN_F, four_d_f, "calmpix:badInput", bad_matrix + "a 4-D double array was given"},
    {IN_F, uint8_colour_f, "calmpix:badInput", bad_matrix + "a 3-D uint8 array was given"},
    {IN_F, cell_1x1, "calmpix:badInput", bad_matrix + "a cell array was given"},
    {IN_F, struct_1x1, "calmpix:badInput", bad_matrix + "a struct array was given"},
    {IN_F, wide_shape, "calmpix:tooLarge",
     "calmpix: input f is 1x2147483648, but at most 2147483647 rows, columns and elements are supported"},
    {IN_F, big_shape, "calmpix:tooLarge",
     "calmpix: input f is 65536x32768, but at most 2147483647 rows, columns and elements are supported"},
    {IN_F, big_colour_f, "calmpix:tooLarge",
     "calmpix: input f is 1024x1024x2048, but at most 2147483647 rows, columns, channels and elements are supported"},
    {IN_F, many_channels_f, "calmpix:tooLarge",
     "calmpix: input f is 1x1x2147483648, but at most 2147483647 rows, columns, channels and elements are supported"},
    {IN_ALPHA, empty_double, "calmpix:badInput", bad_scalar("alpha") + "an empty double array was given"},
    {IN_TOL, complex_scalar, "calmpix:badInput", bad_scalar("tol") + "a complex double array was given"},
    {IN_L, char_scalar, "calmpix:badInput", bad_scalar("L") + "a char array was given"},
    {IN_EPS, cell_1x1, "calmpix:badInput", bad_scalar("eps") + "a cell array was given"},
    {IN_MAX_ITER, empty_double, "calmpix:badInput", bad_scalar("max_iter") + "an empty double array was given"},
    {IN_SCHEDULE, sparse_scalar, "calmpix:badInput", bad_scalar("schedule") + "a sparse double array was given"},
};

}  // namespace

// Also with f an array whose data the host cannot make (as Octave may not
// for a range), grey or of three channels: every input is checked before
// any data is asked for.
TEST(Calmpix, BadInputsRaiseTheirIdentifierAndLeaveEverythingAsItWas)
{
    const std::int32_t M = 4, N = 3;
    const std::vector<double> f = test_image(M, N);
    // 0 keeps the real f, while 1 and 3 replace it by an array without data that has that many
    // channels.
    for (const mwSize f_without_data : {0, 1, 3})
    for (const bad_case& c : bad_cases) {
        // In these rows f itself is the bad input, and replacing it would remove the reason for
        // the refusal.
        if (f_without_data != 0 && c.slot == IN_F)
            continue;
        SCOPED_TRACE(c.message + " (f without data, channels: " +
                     std::to_string(f_without_data) + ")");
        std::vector<mxArray*> inputs = make_inputs(f, M, N, usual);
        mex_host_destroy(inputs[static_cast<std::size_t>(c.slot)]);
        inputs[static_cast<std::size_t>(c.slot)] = c.make();
        if (f_without_data != 0) {
            mex_host_destroy(inputs[IN_F]);
            // M and N are constants known at compile time and not negative, so the braces accept
            // them as mwSize; with run-time values this would be a narrowing error.
            const mwSize dims[] = {M, N, f_without_data};
            inputs[IN_F] = mex_host_unbacked_nd(dims, 3);
        }
        expect_refused(calmpix(), 3, inputs, c.id, c.message, "|F|");
        // There are bits to compare only if the original f is still in its slot, neither replaced
        // by the row's array nor by one without data.
        if (c.slot != IN_F && f_without_data == 0) {
            EXPECT_TRUE(same_bits(mxGetPr(inputs[IN_F]), f.data(), f.size()));
        }
        const double scalars[] = {usual.alpha, usual.tol, usual.L, usual.eps, usual.max_iter,
                                  usual.schedule};
        // The scalars that were valid must be unchanged. The table starts at alpha, so slot IN_TOL
        // (2) is compared with scalars[1].
        for (int k = IN_ALPHA; k < N_INPUTS; ++k)
            if (k != c.slot) {
                EXPECT_TRUE(same_bits(mxGetScalar(inputs[static_cast<std::size_t>(k)]),
                                      scalars[k - IN_ALPHA]));
            }
        destroy_all(inputs);
    }
}

TEST(Calmpix, NoWorkStorageRaisesOutOfMemoryAndDestroysTheOutputs)
{
    const mex_entry nomem = load_module_entry(CALMPIX_NOMEM_MODULE);
    // Stops here if the module could not be loaded, because the call below would go through a null
    // entry.
    ASSERT_NE(nomem, nullptr);
    const std::int32_t M = 5, N = 4;
    const std::vector<double> f = test_image(M, N);
    const std::vector<mxArray*> inputs = make_inputs(f, M, N, usual);
    const int live_before = mex_host_live_arrays();
    mex_call_result r = checked_call(nomem, 3, inputs);
    expect_out_of_memory(r, "calmpix", "calmpix: not enough memory for the work storage of the solve",
                         3);
    // destroy_outputs is not called in this test, so the count can only return to its old value if
    // no output of the failed call is still alive.
    EXPECT_EQ(mex_host_live_arrays(), live_before);
    EXPECT_TRUE(same_bits(mxGetPr(inputs[IN_F]), f.data(), f.size()));
    destroy_all(inputs);
}

// With SIGINT ignored, as under nohup or in a background job, the SIGINTs
// sent during a solve end nothing: it runs to its cap and gives the bits
// of an undisturbed solve.
TEST(Calmpix, IgnoredSigintLeavesTheSolveToItsEnd)
{
#if !PIXTV_POSIX_SIGNALS
    GTEST_SKIP() << PIXTV_NO_POSIX_SIGNALS;
#else
    const std::int32_t M = 48, N = 40;
    const std::vector<double> f = test_image(M, N);
    calmpix_args a = usual;
    // No gap is at or below -inf, so only the cap of 4000 can end the solve. That many iterations
    // give the signals time to arrive while it runs.
    a.tol = -inf;
    a.max_iter = 4000;
    const std::vector<mxArray*> inputs = make_inputs(f, M, N, a);
    mex_call_result r = call_under_sigint(calmpix(), 3, inputs, true);
    // The iteration count is compared too, so a solve that a signal cut short would fail even if
    // its u were close.
    expect_solve_outputs(r, M, N, direct(f, M, N, a, 4000, schedule_quadratic));
    destroy_outputs(r);
    destroy_all(inputs);
#endif
}

// A solve that would never end on its own (tol = -Inf, no cap to speak of)
// is ended by a real SIGINT.
TEST(Calmpix, SigintEndsALongSolveWhichThenReturnsItsOutputs)
{
#if !PIXTV_POSIX_SIGNALS
    GTEST_SKIP() << PIXTV_NO_POSIX_SIGNALS;
#else
    const std::int32_t M = 48, N = 40;
    const std::vector<double> f = test_image(M, N);
    calmpix_args a = usual;
    a.tol = -inf;
    // The largest 32-bit integer, still in range, so it is used as a cap and does not end the
    // solve at once.
    a.max_iter = 2147483647.0;
    const std::vector<mxArray*> inputs = make_inputs(f, M, N, a);

    mex_call_result r = call_under_sigint(calmpix(), 3, inputs);
    // A fatal failure inside a helper returns from the helper only. The wrapper ends the test as
    // well, before the outputs are read below.
    ASSERT_NO_FATAL_FAILURE(expect_interrupted(r, a.max_iter));
    // The iterate is that of a solve capped at the count it reports.
    const auto iterations = static_cast<std::int32_t>(mxGetScalar(r.outputs[1]));
    // Where the signal lands differs from run to run, so the reference can be solved only after
    // the call, with the reported count as its cap.
    const solve_result capped = direct(f, M, N, a, iterations, schedule_quadratic);
    EXPECT_TRUE(same_bits(mxGetPr(r.outputs[0]), capped.u.data(), capped.u.size()));
    destroy_outputs(r);
    destroy_all(inputs);

    // The next solve runs normally.
    const std::vector<mxArray*> again = make_inputs(f, M, N, usual);
    // The same loaded module is called again, so an interrupt still remembered from the first call
    // would end this solve early and the outputs would differ.
    mex_call_result r2 = call(calmpix(), 3, again);
    expect_solve_outputs(r2, M, N, direct(f, M, N, usual, 40, schedule_quadratic));
    destroy_outputs(r2);
    destroy_all(again);
#endif
}
