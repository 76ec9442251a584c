// The embedded host itself: what it detects about a module's conduct, since
// the module tests rely on it.
#include "tests/embedded_host/mex_host.h"

#include <gtest/gtest.h>

namespace {

// Writes three slots whatever nlhs says. With nlhs 1 the last two lie beyond the room given, which
// the host has to report as an overrun.
void entry_three_outputs(int, mxArray* plhs[], int, const mxArray*[])
{
    for (int k = 0; k < 3; ++k)
        plhs[k] = mxCreateDoubleMatrix(1, 1, mxREAL);
}

// The second array is created and its pointer dropped, so the host must reclaim it: two made, one
// reclaimed, one returned.
void entry_leaves_one(int, mxArray* plhs[], int, const mxArray*[])
{
    plhs[0] = mxCreateDoubleMatrix(2, 2, mxREAL);
    mxCreateNumericMatrix(1, 1, mxINT32_CLASS, mxREAL);
}

// The input was not created during the call, so the host counts it as foreign and hands back an
// empty slot. The caller can then destroy its input once without the output naming the same array.
void entry_returns_input(int, mxArray* plhs[], int, const mxArray* prhs[])
{
    plhs[0] = const_cast<mxArray*>(prhs[0]);
}

// The slot still holds a pointer to a dead array. It counts as made and as foreign, but not as
// reclaimed, since nothing is left to release.
void entry_returns_destroyed(int, mxArray* plhs[], int, const mxArray*[])
{
    plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
    mxDestroyArray(plhs[0]);
}

// The output exists before the error is raised, so it must be reclaimed and not returned.
void entry_raises(int, mxArray* plhs[], int, const mxArray*[])
{
    plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
    mexErrMsgIdAndTxt("mod:reason", "bad %d", 7);
}

void entry_nothing(int, mxArray*[], int, const mxArray*[]) {}

// One call and what the host should report about it; returned counts the output slots that are not
// null.
struct conduct_case {
    const char* what;
    mex_entry entry;
    int nlhs;
    bool overrun;
    int made;
    int reclaimed;
    int foreign;
    int returned;
    bool raised;
};

// Even with nargout 0 there is room for one output, so the first two rows expect the same: three
// made, one returned and the other two reclaimed.
const conduct_case conduct_cases[] = {
    {"three outputs, room for one", entry_three_outputs, 1, true, 3, 2, 0, 1, false},
    {"three outputs, nargout 0", entry_three_outputs, 0, true, 3, 2, 0, 1, false},
    {"three outputs, room for three", entry_three_outputs, 3, false, 3, 0, 0, 3, false},
    {"one array left behind", entry_leaves_one, 1, false, 2, 1, 0, 1, false},
    {"an input returned", entry_returns_input, 1, false, 0, 0, 1, 0, false},
    {"a destroyed array returned", entry_returns_destroyed, 1, false, 1, 0, 1, 0, false},
    {"an error after an output", entry_raises, 1, false, 1, 1, 0, 0, true},
    {"nothing at all", entry_nothing, 2, false, 0, 0, 0, 0, false},
};

}  // namespace

TEST(MexHost, SeesWhatAModuleDidWithItsOutputs)
{
    for (const conduct_case& c : conduct_cases) {
        SCOPED_TRACE(c.what);
        // Taken before the input is created, so the comparison at the end covers the input, the
        // outputs and whatever the module left behind.
        const int live_before = mex_host_live_arrays();
        mxArray* input = mex_host_scalar(1.0);
        const mxArray* inputs[] = {input};
        mex_call_result r = mex_host_call(c.entry, c.nlhs, inputs, 1);
        EXPECT_EQ(r.overrun, c.overrun);
        EXPECT_EQ(r.made, c.made);
        EXPECT_EQ(r.reclaimed, c.reclaimed);
        EXPECT_EQ(r.foreign_outputs, c.foreign);
        EXPECT_EQ(r.raised, c.raised);
        // There are as many slots as requested outputs, but at least one, also for nlhs 0.
        ASSERT_EQ(r.outputs.size(), static_cast<std::size_t>(c.nlhs > 1 ? c.nlhs : 1));
        int returned = 0;
        for (mxArray* a : r.outputs)
            if (a != nullptr) {
                ++returned;
                // Returned outputs belong to the caller, and the live count balances only once
                // they are destroyed.
                mex_host_destroy(a);
            }
        EXPECT_EQ(returned, c.returned);
        mex_host_destroy(input);
        EXPECT_EQ(mex_host_live_arrays(), live_before);
    }
}

TEST(MexHost, AnErrorCarriesItsIdentifierAndMessage)
{
    mex_call_result r = mex_host_call(entry_raises, 1, nullptr, 0);
    EXPECT_TRUE(r.raised);
    EXPECT_EQ(r.error_id, "mod:reason");
    EXPECT_EQ(r.error_message, "bad 7");
}

TEST(MexHost, KeepsPrintedTextWithItsFlushPoints)
{
    // Printed text is kept across calls, so earlier output has to go before the exact comparisons
    // below.
    mex_host_clear_output();
    mexPrintf("a%d\n", 1);
    EXPECT_EQ(mexEvalString("drawnow;"), 0);
    mexPrintf("b");
    // The host refuses this command with a nonzero status and adds nothing to the text. Only the
    // drawnow leaves a mark, |F|, at its place in the trace.
    EXPECT_NE(mexEvalString("disp(1)"), 0);
    EXPECT_EQ(mex_host_output(), "a1\nb");
    EXPECT_EQ(mex_host_trace(), "a1\n|F|b");
    EXPECT_EQ(mex_host_flushes(), 1);
    mex_host_clear_output();
    EXPECT_EQ(mex_host_trace(), "");
}

TEST(MexHost, CountsDestructionsOfDeadArrays)
{
    // The count runs on across tests, so only the difference matters. The second destruction of
    // the same array adds one, and destroying null adds nothing.
    const int bad_before = mex_host_bad_destroys();
    mxArray* a = mxCreateDoubleMatrix(1, 1, mxREAL);
    mxDestroyArray(a);
    mxDestroyArray(a);
    mxDestroyArray(nullptr);
    EXPECT_EQ(mex_host_bad_destroys(), bad_before + 1);
}

TEST(MexHost, ArraysReportTheirShapeAndClass)
{
    // The trailing dimension of 1 is dropped, leaving three. N is the product of those after the
    // first, 3 * 4 = 12, and 2 * 12 gives the 24 elements.
    const mwSize dims[] = {2, 3, 4, 1};
    mxArray* cube = mex_host_array_nd(mxSINGLE_CLASS, dims, 4);
    EXPECT_EQ(mxGetNumberOfDimensions(cube), 3u);
    EXPECT_EQ(mxGetM(cube), 2u);
    EXPECT_EQ(mxGetN(cube), 12u);
    EXPECT_EQ(mxGetNumberOfElements(cube), 24u);
    EXPECT_STREQ(mxGetClassName(cube), "single");
    EXPECT_EQ(mxGetPr(cube), nullptr);  // only a double array has a real part to give
    EXPECT_NE(mxGetData(cube), nullptr);

    mxArray* z = mex_host_array(mxDOUBLE_CLASS, 1, 2, mxCOMPLEX);
    EXPECT_TRUE(mxIsComplex(z));
    EXPECT_NE(mex_host_imag(z), nullptr);

    mxArray* flags = mex_host_array(mxLOGICAL_CLASS, 1, 1, mxREAL);
    static_cast<unsigned char*>(mxGetData(flags))[0] = 1;
    EXPECT_EQ(mxGetScalar(flags), 1.0);
    EXPECT_FALSE(mxIsNumeric(flags));

    const std::int32_t index_values[] = {4, -2, 7};
    mxArray* indices = mex_host_int32(3, 1, index_values);
    EXPECT_TRUE(mxIsInt32(indices));
    EXPECT_EQ(static_cast<std::int32_t*>(mxGetData(indices))[1], -2);
    EXPECT_EQ(mxGetScalar(indices), 4.0);

    // Five columns but no rows make no elements: the host gives no data pointer, and the scalar
    // read falls back to 0.
    mxArray* empty = mex_host_double(0, 5, nullptr);
    EXPECT_TRUE(mxIsEmpty(empty));
    EXPECT_EQ(mxGetPr(empty), nullptr);
    EXPECT_EQ(mxGetScalar(empty), 0.0);

    for (mxArray* a : {cube, z, flags, indices, empty})
        mex_host_destroy(a);
}
