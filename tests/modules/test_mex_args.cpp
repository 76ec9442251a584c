// The shared argument readers, called from inside a host call as a gateway
// calls them: what they accept, and the identifier and message of what they
// refuse.
#include "mex/mex_args.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/embedded_host/mex_host.h"
#include "tests/modules/support/bad_arrays.h"

namespace {

enum reader { read_matrix, read_scalar, read_dims };

// What the entry below reads, and what it got; set by each case.
reader current_reader = read_matrix;
// Assigned only when arg_scalar returns, so after a refused input it still holds the value of an
// earlier case.
double scalar_read = 0.0;
std::int32_t rows_read = 0;
std::int32_t cols_read = 0;

// A gateway's signature has no room for an extra argument, so the reader is chosen through
// current_reader, which must be set before mex_host_call. The entry creates no array and leaves
// its output slots alone, which is why the cases expect r.made to be 0.
void entry_read(int, mxArray*[], int, const mxArray* prhs[])
{
    switch (current_reader) {
    case read_matrix:
        arg_real_matrix("testmod", "x", prhs[0], rows_read, cols_read);
        break;
    case read_scalar:
        scalar_read = arg_scalar("testmod", "x", prhs[0]);
        break;
    case read_dims:
        arg_pixel_dims("testmod", "x", prhs[0], rows_read, cols_read);
        break;
    }
}

// No values are given here, because the cases that use this array look only at its acceptance, not
// at its contents.
mxArray* double_2x3() { return mex_host_double(2, 3, nullptr); }
mxArray* uint8_2x3() { return mex_host_array(mxUINT8_CLASS, 2, 3, mxREAL); }
mxArray* empty_uint8() { return mex_host_array(mxUINT8_CLASS, 0, 0, mxREAL); }
mxArray* single_2x3() { return mex_host_array(mxSINGLE_CLASS, 2, 3, mxREAL); }
mxArray* logical_2x3() { return mex_host_array(mxLOGICAL_CLASS, 2, 3, mxREAL); }
// Characters are stored as 16-bit units, hence the cast. Both the matrix and the scalar reader
// must refuse this array for its class, although it has exactly one element and its code, 49,
// could pass for a number.
mxArray* char_1x1()
{
    mxArray* a = mex_host_array(mxCHAR_CLASS, 1, 1, mxREAL);
    static_cast<std::uint16_t*>(mxGetData(a))[0] = '1';
    return a;
}
// mxGetN multiplies all dimensions after the first, so this array looks like a 2x4 matrix to code
// that asks only for M and N. The number of dimensions is what gives it away.
mxArray* cube()
{
    const mwSize dims[] = {2, 2, 2};
    return mex_host_array_nd(mxDOUBLE_CLASS, dims, 3);
}
// A logical element takes one byte. The scalar reader accepts this class, whereas the matrix
// reader refuses logical arrays.
mxArray* logical_true()
{
    mxArray* a = mex_host_array(mxLOGICAL_CLASS, 1, 1, mxREAL);
    static_cast<unsigned char*>(mxGetData(a))[0] = 1;
    return a;
}
mxArray* int32_7()
{
    mxArray* a = mex_host_array(mxINT32_CLASS, 1, 1, mxREAL);
    static_cast<std::int32_t*>(mxGetData(a))[0] = 7;
    return a;
}
// The scalar reader accepts more than one element and takes the first, so this row reads as 5.
mxArray* row_5_6_7()
{
    const double v[] = {5, 6, 7};
    return mex_host_double(1, 3, v);
}
// 2147483648 is one more than the largest std::int32_t, so here the column count alone is too
// large, and in the next shape the row count alone.
mxArray* shape_1_by_2p31() { return mex_host_unbacked(1, 2147483648u); }
mxArray* shape_2p31_by_1() { return mex_host_unbacked(2147483648u, 1); }
// Each dimension fits in 32 bits, but the product 65536 * 32768 = 2147483648 is one element too
// many.
mxArray* shape_65536_by_32768() { return mex_host_unbacked(65536, 32768); }
// There are no elements at all, yet the column count cannot be held in 32 bits, so a check of the
// product alone would let this shape through.
mxArray* shape_0_by_2p31() { return mex_host_unbacked(0, 2147483648u); }
// 65536 * 32767 = 2147418112 elements, which is under the limit: one column fewer than the refused
// shape above.
mxArray* shape_65536_by_32767() { return mex_host_unbacked(65536, 32767); }
// Exactly at the limit in both rows and elements, and still accepted.
mxArray* shape_2p31m1_by_1() { return mex_host_unbacked(2147483647u, 1); }

const char* const not_matrix = "testmod: input x must be a real double matrix, but ";
const char* const not_scalar = "testmod: input x must be a real numeric scalar, but ";
const char* const too_large_tail = ", but at most 2147483647 rows, columns and elements are supported";

// The array is given as a function, not a pointer, so that it is created when its case runs and
// can be destroyed right after it.
struct reader_case {
    reader what;
    mxArray* (*make)();
    const char* id;       // "" when the input is accepted
    std::string message;  // of the error, or "" when accepted
};

// The messages are compared whole, so the article counts too: "a uint8" but "an int32" and "an
// empty". An int32 or logical scalar is fine for read_scalar, while read_matrix takes real, full,
// two-dimensional doubles, an empty one included.
const reader_case reader_cases[] = {
    {read_matrix, double_2x3, "", ""},
    {read_matrix, empty_double, "", ""},
    {read_matrix, uint8_2x3, "testmod:badInput", std::string(not_matrix) + "a uint8 array was given"},
    {read_matrix, single_2x3, "testmod:badInput", std::string(not_matrix) + "a single array was given"},
    {read_matrix, int32_7, "testmod:badInput", std::string(not_matrix) + "an int32 array was given"},
    {read_matrix, logical_2x3, "testmod:badInput", std::string(not_matrix) + "a logical array was given"},
    {read_matrix, complex_scalar, "testmod:badInput", std::string(not_matrix) + "a complex double array was given"},
    {read_matrix, sparse_scalar, "testmod:badInput", std::string(not_matrix) + "a sparse double array was given"},
    {read_matrix, cube, "testmod:badInput", std::string(not_matrix) + "a 3-D double array was given"},
    {read_matrix, cell_1x1, "testmod:badInput", std::string(not_matrix) + "a cell array was given"},
    {read_matrix, char_1x1, "testmod:badInput", std::string(not_matrix) + "a char array was given"},
    {read_scalar, row_5_6_7, "", ""},
    {read_scalar, logical_true, "", ""},
    {read_scalar, int32_7, "", ""},
    {read_scalar, empty_double, "testmod:badInput", std::string(not_scalar) + "an empty double array was given"},
    {read_scalar, empty_uint8, "testmod:badInput", std::string(not_scalar) + "an empty uint8 array was given"},
    {read_scalar, complex_scalar, "testmod:badInput", std::string(not_scalar) + "a complex double array was given"},
    {read_scalar, sparse_scalar, "testmod:badInput", std::string(not_scalar) + "a sparse double array was given"},
    {read_scalar, char_1x1, "testmod:badInput", std::string(not_scalar) + "a char array was given"},
    {read_scalar, cell_1x1, "testmod:badInput", std::string(not_scalar) + "a cell array was given"},
    {read_dims, shape_65536_by_32767, "", ""},
    {read_dims, shape_2p31m1_by_1, "", ""},
    {read_dims, shape_1_by_2p31, "testmod:tooLarge", std::string("testmod: input x is 1x2147483648") + too_large_tail},
    {read_dims, shape_2p31_by_1, "testmod:tooLarge", std::string("testmod: input x is 2147483648x1") + too_large_tail},
    {read_dims, shape_65536_by_32768, "testmod:tooLarge", std::string("testmod: input x is 65536x32768") + too_large_tail},
    {read_dims, shape_0_by_2p31, "testmod:tooLarge", std::string("testmod: input x is 0x2147483648") + too_large_tail},
};

}  // namespace

TEST(MexArgs, AcceptOrRefuseWithIdentifierAndMessage)
{
    for (const reader_case& c : reader_cases) {
        mxArray* input = c.make();
        SCOPED_TRACE(std::string(mxGetClassName(input)) + " / " + c.message);
        current_reader = c.what;
        const mxArray* inputs[] = {input};
        mex_call_result r = mex_host_call(entry_read, 1, inputs, 1);
        // An empty identifier marks an accepted input, so whether the call must raise follows from
        // the table without a field of its own.
        EXPECT_EQ(r.raised, c.id[0] != '\0');
        EXPECT_EQ(r.error_id, c.id);
        EXPECT_EQ(r.error_message, c.message);
        EXPECT_EQ(r.made, 0);
        // The input was made outside the call and still belongs to the test, whether or not the
        // reader refused it.
        mex_host_destroy(input);
    }
}

TEST(MexArgs, ReadValuesAsGiven)
{
    struct value_case {
        mxArray* (*make)();
        double scalar;
    };
    // The three inputs store their elements as double, one byte and 32-bit integer, so each value
    // shows that the reader converts from the array's own class.
    const value_case cases[] = {{row_5_6_7, 5.0}, {logical_true, 1.0}, {int32_7, 7.0}};
    current_reader = read_scalar;
    for (const value_case& c : cases) {
        mxArray* input = c.make();
        const mxArray* inputs[] = {input};
        mex_host_call(entry_read, 1, inputs, 1);
        EXPECT_EQ(scalar_read, c.scalar);
        mex_host_destroy(input);
    }

    // Rows and columns differ here, so swapped results would be noticed.
    current_reader = read_dims;
    mxArray* input = shape_65536_by_32767();
    const mxArray* inputs[] = {input};
    mex_host_call(entry_read, 1, inputs, 1);
    EXPECT_EQ(rows_read, 65536);
    EXPECT_EQ(cols_read, 32767);
    mex_host_destroy(input);
}
