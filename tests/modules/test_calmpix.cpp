// calmpix on the embedded host: the module file is loaded and called as a
// real host calls it, and its outputs are compared bit for bit with direct
// calls of solve_denoise.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

#include "host/embedded/mex_host.h"
#include "tests/support/bits.h"
#include "tv/solve_denoise.h"

namespace {

const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

enum { IN_F, IN_ALPHA, IN_TOL, IN_L, IN_EPS, IN_MAX_ITER, IN_SCHEDULE, N_INPUTS };

struct calmpix_args {
    double alpha, tol, L, eps, max_iter, schedule;
};

// A solve that runs a few dozen iterations on the test images.
const calmpix_args usual = {1.5, 1e-9, 8.0, 0.05, 40.0, 1.0};

mex_entry calmpix_entry(const char* path)
{
    mex_module module{};
    std::string error;
    if (!mex_host_load(path, module, error))
        ADD_FAILURE() << error;
    return module.entry;  // kept loaded for the whole run
}

mex_entry calmpix()
{
    static const mex_entry entry = calmpix_entry(CALMPIX_MODULE);
    return entry;
}

// Exactly representable pixel values with some structure: a ramp plus a
// pseudo-random texture.
std::vector<double> test_image(std::int32_t M, std::int32_t N)
{
    std::vector<double> f(static_cast<std::size_t>(M) * static_cast<std::size_t>(N));
    std::uint32_t state = 12345u;
    for (std::size_t p = 0; p < f.size(); ++p) {
        state = state * 1664525u + 1013904223u;
        f[p] = static_cast<double>(p % 7) / 8.0 + static_cast<double>(state >> 20) / 4096.0;
    }
    return f;
}

std::vector<mxArray*> make_inputs(const std::vector<double>& f, std::int32_t M, std::int32_t N,
                                  const calmpix_args& a)
{
    return {mex_host_double(static_cast<mwSize>(M), static_cast<mwSize>(N), f.data()),
            mex_host_scalar(a.alpha), mex_host_scalar(a.tol), mex_host_scalar(a.L),
            mex_host_scalar(a.eps), mex_host_scalar(a.max_iter), mex_host_scalar(a.schedule)};
}

void destroy_all(const std::vector<mxArray*>& arrays)
{
    for (mxArray* a : arrays)
        mex_host_destroy(a);
}

mex_call_result call(mex_entry entry, int nlhs, const std::vector<mxArray*>& inputs)
{
    std::vector<const mxArray*> prhs(inputs.begin(), inputs.end());
    return mex_host_call(entry, nlhs, prhs.data(), static_cast<int>(prhs.size()));
}

struct direct_result {
    std::vector<double> u;
    double iterations;
    double gap;
};

direct_result direct(const std::vector<double>& f, std::int32_t M, std::int32_t N,
                     const calmpix_args& a, std::int32_t max_iter, weight_schedule schedule)
{
    direct_result d{std::vector<double>(f.size()), -1.0, -1.0};
    EXPECT_EQ(solve_denoise(d.u.data(), f.data(), a.alpha, a.tol, a.L, a.eps, M, N, max_iter,
                            d.iterations, d.gap, schedule),
              solve_ok);
    return d;
}

// The three outputs of a call equal the direct results bit for bit, and u
// has the shape of f.
void expect_outputs(const mex_call_result& r, std::int32_t M, std::int32_t N,
                    const direct_result& d)
{
    ASSERT_FALSE(r.raised) << r.error_id << ": " << r.error_message;
    ASSERT_GE(r.outputs.size(), 3u);
    const mxArray* u = r.outputs[0];
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(mxGetM(u), static_cast<std::size_t>(M));
    EXPECT_EQ(mxGetN(u), static_cast<std::size_t>(N));
    EXPECT_TRUE(same_bits(mxGetPr(u), d.u.data(), d.u.size()));
    ASSERT_NE(r.outputs[1], nullptr);
    ASSERT_NE(r.outputs[2], nullptr);
    EXPECT_TRUE(same_bits(mxGetScalar(r.outputs[1]), d.iterations)) << mxGetScalar(r.outputs[1]);
    EXPECT_TRUE(same_bits(mxGetScalar(r.outputs[2]), d.gap)) << mxGetScalar(r.outputs[2]);
}

void destroy_outputs(const mex_call_result& r)
{
    for (mxArray* a : r.outputs)
        mex_host_destroy(a);
}

}  // namespace

TEST(Calmpix, WrongInputCountPrintsFlushesAndCreatesNothing)
{
    const int counts[] = {0, 1, 6, 8};
    const int nlhs_values[] = {0, 3};
    for (int nrhs : counts)
        for (int nlhs : nlhs_values) {
            std::vector<mxArray*> inputs;
            for (int k = 0; k < nrhs; ++k)
                inputs.push_back(mex_host_scalar(1.0));
            mex_host_clear_output();
            const int live_before = mex_host_live_arrays();
            mex_call_result r = call(calmpix(), nlhs, inputs);
            EXPECT_EQ(mex_host_trace(), "Should contain 7 input parameters but has " +
                                            std::to_string(nrhs) + "\n|F|");
            EXPECT_FALSE(r.raised);
            EXPECT_EQ(r.made, 0);
            EXPECT_FALSE(r.overrun);
            for (mxArray* a : r.outputs)
                EXPECT_EQ(a, nullptr);
            EXPECT_EQ(mex_host_live_arrays(), live_before);
            destroy_all(inputs);
        }
}

TEST(Calmpix, OutputCountsTakeOnlyWhatTheHostHasRoomFor)
{
    const std::int32_t M = 9, N = 11;
    const std::vector<double> f = test_image(M, N);
    const direct_result d = direct(f, M, N, usual, 40, schedule_quadratic);
    for (int nlhs = 0; nlhs <= 3; ++nlhs) {
        SCOPED_TRACE(nlhs);
        const std::vector<mxArray*> inputs = make_inputs(f, M, N, usual);
        const int live_before = mex_host_live_arrays();
        mex_host_clear_output();
        mex_call_result r = call(calmpix(), nlhs, inputs);
        EXPECT_EQ(mex_host_trace(), "|F|");
        EXPECT_FALSE(r.overrun);
        EXPECT_EQ(r.made, 3);
        EXPECT_EQ(r.reclaimed, 0);
        const std::size_t room = static_cast<std::size_t>(nlhs > 1 ? nlhs : 1);
        ASSERT_EQ(r.outputs.size(), room);
        for (mxArray* a : r.outputs)
            EXPECT_NE(a, nullptr);
        ASSERT_NE(r.outputs[0], nullptr);
        EXPECT_TRUE(same_bits(mxGetPr(r.outputs[0]), d.u.data(), d.u.size()));
        if (nlhs == 3)
            expect_outputs(r, M, N, d);
        EXPECT_TRUE(same_bits(mxGetPr(inputs[IN_F]), f.data(), f.size()));
        destroy_outputs(r);
        EXPECT_EQ(mex_host_live_arrays(), live_before);
        destroy_all(inputs);
    }
}

TEST(Calmpix, EveryShapeMatchesTheDirectSolve)
{
    const std::int32_t shapes[][2] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {12, 7}, {0, 3}, {3, 0}};
    for (const auto& shape : shapes) {
        const std::int32_t M = shape[0], N = shape[1];
        SCOPED_TRACE(std::to_string(M) + "x" + std::to_string(N));
        const std::vector<double> f = test_image(M, N);
        const std::vector<mxArray*> inputs = make_inputs(f, M, N, usual);
        mex_call_result r = call(calmpix(), 3, inputs);
        expect_outputs(r, M, N, direct(f, M, N, usual, 40, schedule_quadratic));
        destroy_outputs(r);
        destroy_all(inputs);
    }
}

TEST(Calmpix, ScheduleOneAfterTruncationSelectsQuadraticWeights)
{
    const std::int32_t M = 8, N = 6;
    const std::vector<double> f = test_image(M, N);
    const direct_result quadratic = direct(f, M, N, usual, 40, schedule_quadratic);
    const direct_result linear = direct(f, M, N, usual, 40, schedule_linear);
    ASSERT_FALSE(same_bits(quadratic.u, linear.u));  // the table below can tell them apart

    const struct {
        double schedule;
        const direct_result* expected;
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
        expect_outputs(r, M, N, *c.expected);
        destroy_outputs(r);
        destroy_all(inputs);
    }
}

TEST(Calmpix, MaxIterIsTruncatedAndOutOfRangeEndsTheSolveAtOnce)
{
    const std::int32_t M = 7, N = 5;
    const std::vector<double> f = test_image(M, N);
    const struct {
        double given;
        std::int32_t reaches_solver;
    } cases[] = {{3.9, 3}, {40.5, 40}, {-0.7, 0}, {nan_value, INT32_MIN},
                 {1e10, INT32_MIN}, {-inf, INT32_MIN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        calmpix_args a = usual;
        a.max_iter = c.given;
        const std::vector<mxArray*> inputs = make_inputs(f, M, N, a);
        mex_call_result r = call(calmpix(), 3, inputs);
        const direct_result d = direct(f, M, N, a, c.reaches_solver, schedule_quadratic);
        expect_outputs(r, M, N, d);
        if (c.reaches_solver <= 0) {
            EXPECT_TRUE(same_bits(d.u, f));
            EXPECT_EQ(d.iterations, 0.0);
            EXPECT_EQ(d.gap, 0.0);
        } else {
            EXPECT_EQ(d.iterations, static_cast<double>(c.reaches_solver));
        }
        destroy_outputs(r);
        destroy_all(inputs);
    }
}

TEST(Calmpix, LogicalAndIntegerScalarsReadAsTheirValues)
{
    const std::int32_t M = 6, N = 6;
    const std::vector<double> f = test_image(M, N);
    std::vector<mxArray*> inputs = make_inputs(f, M, N, usual);
    mex_host_destroy(inputs[IN_ALPHA]);
    mex_host_destroy(inputs[IN_MAX_ITER]);
    mex_host_destroy(inputs[IN_SCHEDULE]);
    inputs[IN_ALPHA] = mex_host_array(mxLOGICAL_CLASS, 1, 1, mxREAL);
    static_cast<unsigned char*>(mxGetData(inputs[IN_ALPHA]))[0] = 1;
    inputs[IN_MAX_ITER] = mex_host_array(mxINT32_CLASS, 1, 1, mxREAL);
    static_cast<std::int32_t*>(mxGetData(inputs[IN_MAX_ITER]))[0] = 25;
    inputs[IN_SCHEDULE] = mex_host_array(mxINT8_CLASS, 1, 1, mxREAL);
    static_cast<std::int8_t*>(mxGetData(inputs[IN_SCHEDULE]))[0] = 1;

    calmpix_args a = usual;
    a.alpha = 1.0;
    mex_call_result r = call(calmpix(), 3, inputs);
    expect_outputs(r, M, N, direct(f, M, N, a, 25, schedule_quadratic));
    destroy_outputs(r);
    destroy_all(inputs);
}

namespace {

mxArray* uint8_f() { return mex_host_array(mxUINT8_CLASS, 4, 3, mxREAL); }
mxArray* single_f() { return mex_host_array(mxSINGLE_CLASS, 4, 3, mxREAL); }
mxArray* logical_f() { return mex_host_array(mxLOGICAL_CLASS, 4, 3, mxREAL); }
mxArray* complex_f() { return mex_host_array(mxDOUBLE_CLASS, 4, 3, mxCOMPLEX); }
mxArray* sparse_f() { return mex_host_sparse(4, 3); }
mxArray* cell_1x1() { return mex_host_array(mxCELL_CLASS, 1, 1, mxREAL); }
mxArray* struct_1x1() { return mex_host_array(mxSTRUCT_CLASS, 1, 1, mxREAL); }
mxArray* char_1x1() { return mex_host_array(mxCHAR_CLASS, 1, 1, mxREAL); }
mxArray* cube_f()
{
    const mwSize dims[] = {4, 3, 2};
    return mex_host_array_nd(mxDOUBLE_CLASS, dims, 3);
}
mxArray* empty_double() { return mex_host_double(0, 0, nullptr); }
mxArray* complex_scalar() { return mex_host_array(mxDOUBLE_CLASS, 1, 1, mxCOMPLEX); }
mxArray* sparse_scalar() { return mex_host_sparse(1, 1); }
mxArray* wide_shape() { return mex_host_unbacked(1, 2147483648u); }
mxArray* big_shape() { return mex_host_unbacked(65536, 32768); }

const std::string bad_matrix = "calmpix: input f must be a real double matrix, but ";
std::string bad_scalar(const char* name)
{
    return std::string("calmpix: input ") + name + " must be a real numeric scalar, but ";
}

struct bad_case {
    int slot;
    mxArray* (*make)();
    const char* id;
    std::string message;
};

const bad_case bad_cases[] = {
    {IN_F, uint8_f, "calmpix:badInput", bad_matrix + "a uint8 array was given"},
    {IN_F, single_f, "calmpix:badInput", bad_matrix + "a single array was given"},
    {IN_F, logical_f, "calmpix:badInput", bad_matrix + "a logical array was given"},
    {IN_F, complex_f, "calmpix:badInput", bad_matrix + "a complex double array was given"},
    {IN_F, sparse_f, "calmpix:badInput", bad_matrix + "a sparse double array was given"},
    {IN_F, cube_f, "calmpix:badInput", bad_matrix + "a 3-D double array was given"},
    {IN_F, cell_1x1, "calmpix:badInput", bad_matrix + "a cell array was given"},
    {IN_F, struct_1x1, "calmpix:badInput", bad_matrix + "a struct array was given"},
    {IN_F, wide_shape, "calmpix:tooLarge",
     "calmpix: input f is 1x2147483648, but at most 2147483647 rows, columns and elements are supported"},
    {IN_F, big_shape, "calmpix:tooLarge",
     "calmpix: input f is 65536x32768, but at most 2147483647 rows, columns and elements are supported"},
    {IN_ALPHA, empty_double, "calmpix:badInput", bad_scalar("alpha") + "an empty double array was given"},
    {IN_TOL, complex_scalar, "calmpix:badInput", bad_scalar("tol") + "a complex double array was given"},
    {IN_L, char_1x1, "calmpix:badInput", bad_scalar("L") + "a char array was given"},
    {IN_EPS, cell_1x1, "calmpix:badInput", bad_scalar("eps") + "a cell array was given"},
    {IN_MAX_ITER, empty_double, "calmpix:badInput", bad_scalar("max_iter") + "an empty double array was given"},
    {IN_SCHEDULE, sparse_scalar, "calmpix:badInput", bad_scalar("schedule") + "a sparse double array was given"},
};

}  // namespace

TEST(Calmpix, BadInputsRaiseTheirIdentifierAndLeaveEverythingAsItWas)
{
    const std::int32_t M = 4, N = 3;
    const std::vector<double> f = test_image(M, N);
    for (const bad_case& c : bad_cases) {
        SCOPED_TRACE(c.message);
        std::vector<mxArray*> inputs = make_inputs(f, M, N, usual);
        mex_host_destroy(inputs[static_cast<std::size_t>(c.slot)]);
        inputs[static_cast<std::size_t>(c.slot)] = c.make();
        const int live_before = mex_host_live_arrays();

        mex_call_result r = call(calmpix(), 3, inputs);
        EXPECT_TRUE(r.raised);
        EXPECT_EQ(r.error_id, c.id);
        EXPECT_EQ(r.error_message, c.message);
        EXPECT_EQ(r.made, 0);
        EXPECT_FALSE(r.overrun);
        EXPECT_EQ(mex_host_live_arrays(), live_before);
        if (c.slot != IN_F) {
            EXPECT_TRUE(same_bits(mxGetPr(inputs[IN_F]), f.data(), f.size()));
        }
        const double scalars[] = {usual.alpha, usual.tol, usual.L, usual.eps, usual.max_iter,
                                  usual.schedule};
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
    const mex_entry nomem = calmpix_entry(CALMPIX_NOMEM_MODULE);
    ASSERT_NE(nomem, nullptr);
    const std::int32_t M = 5, N = 4;
    const std::vector<double> f = test_image(M, N);
    const std::vector<mxArray*> inputs = make_inputs(f, M, N, usual);
    const int live_before = mex_host_live_arrays();
    mex_call_result r = call(nomem, 3, inputs);
    EXPECT_TRUE(r.raised);
    EXPECT_EQ(r.error_id, "calmpix:outOfMemory");
    EXPECT_EQ(r.error_message, "calmpix: not enough memory for the work storage of the solve");
    EXPECT_EQ(r.made, 3);
    EXPECT_EQ(r.reclaimed, 0);  // the gateway destroyed them itself
    EXPECT_EQ(mex_host_live_arrays(), live_before);
    EXPECT_TRUE(same_bits(mxGetPr(inputs[IN_F]), f.data(), f.size()));
    destroy_all(inputs);
}

namespace {

std::atomic<int> stray_interrupts{0};

extern "C" void count_stray_interrupt(int)
{
    stray_interrupts.fetch_add(1);
}

}  // namespace

// A solve that would never end on its own (tol = -Inf, no cap to speak of)
// is ended by a real SIGINT. Until the solve installs its handler the signals
// land in the test's own handler, so one is sent every millisecond until the
// call returns.
TEST(Calmpix, SigintEndsALongSolveWhichThenReturnsItsOutputs)
{
    struct sigaction quiet = {};
    quiet.sa_handler = count_stray_interrupt;
    sigemptyset(&quiet.sa_mask);
    struct sigaction previous = {};
    ASSERT_EQ(sigaction(SIGINT, &quiet, &previous), 0);

    const std::int32_t M = 48, N = 40;
    const std::vector<double> f = test_image(M, N);
    calmpix_args a = usual;
    a.tol = -inf;
    a.max_iter = 2147483647.0;
    const std::vector<mxArray*> inputs = make_inputs(f, M, N, a);

    std::atomic<bool> done{false};
    std::thread sender([&done] {
        while (!done.load()) {
            kill(getpid(), SIGINT);
            usleep(1000);
        }
    });
    mex_call_result r = call(calmpix(), 3, inputs);
    done.store(true);
    sender.join();
    sigaction(SIGINT, &previous, nullptr);

    ASSERT_FALSE(r.raised);
    const double iterations = mxGetScalar(r.outputs[1]);
    EXPECT_LT(iterations, a.max_iter);
    EXPECT_GE(iterations, 0.0);
    // The iterate is that of a solve capped at the count it reports.
    const direct_result capped =
        direct(f, M, N, a, static_cast<std::int32_t>(iterations), schedule_quadratic);
    EXPECT_TRUE(same_bits(mxGetPr(r.outputs[0]), capped.u.data(), capped.u.size()));
    EXPECT_TRUE(std::isfinite(mxGetScalar(r.outputs[2])));
    destroy_outputs(r);
    destroy_all(inputs);

    // The next solve runs normally.
    const std::vector<mxArray*> again = make_inputs(f, M, N, usual);
    mex_call_result r2 = call(calmpix(), 3, again);
    expect_outputs(r2, M, N, direct(f, M, N, usual, 40, schedule_quadratic));
    destroy_outputs(r2);
    destroy_all(again);
}
