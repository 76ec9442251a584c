/*
 * Turns the arrays passed to a gateway into checked C++ values, or raises an error naming the
 * input at fault. Class and shape are tested before sizes, and sizes are compared in 64 bits
 * before they are narrowed to 32. The matrix and 3-D readers share arg_pixel_dims, while arg_int32
 * and the scalar case of arg_channel_values rest on arg_scalar. For leading entries the work is
 * split: arg_real_entries does the checking, and real_entries_data then gives the pointer without
 * checking again.
 */
#include "mex/mex_args.h"

#include <cmath>
#include <cstdio>

#include "host_shared/int32_from_double.h"
#include "mex/mex_error.h"

// Gives extents only; the caller takes the data with mxGetPr afterwards. An empty matrix passes
// with M or N at 0, so a gateway that needs pixels must refuse it itself, as pixtv_alpha does.
void arg_real_matrix(const char* module, const char* name, const mxArray* a,
                     std::int32_t& M, std::int32_t& N)
{
    if (!mxIsDouble(a) || mxIsComplex(a) || mxIsSparse(a) || mxGetNumberOfDimensions(a) != 2)
        raise_wrong_input(module, "badInput", name, "a real double matrix", a);
    arg_pixel_dims(module, name, a, M, N);
}

void arg_pixel_dims(const char* module, const char* name, const mxArray* a,
                    std::int32_t& M, std::int32_t& N)
{
    // The product has to fit as well as the sides: 46340x46340 gives 2147395600 and passes,
    // 50000x50000 gives 2.5e9 and is refused.
    const std::uint64_t limit = INT32_MAX;
    const std::uint64_t rows = mxGetM(a);
    // mxGetN multiplies all dimensions after the first, so an array of more dimensions would
    // arrive here folded into a matrix. Callers that care test the dimensions beforehand.
    const std::uint64_t cols = mxGetN(a);
    // Both factors are checked first, so the product cannot overflow.
    if (rows > limit || cols > limit || rows * cols > limit)
        raise_error(module, "tooLarge",
                    "input %s is %llux%llu, but at most %llu rows, columns and "
                    "elements are supported",
                    name, static_cast<unsigned long long>(rows),
                    static_cast<unsigned long long>(cols),
                    static_cast<unsigned long long>(limit));
    M = static_cast<std::int32_t>(rows);
    N = static_cast<std::int32_t>(cols);
}

// The text in third names the last dimension in the size error and has no other effect.
void arg_real_array3(const char* module, const char* name, const mxArray* a, const char* third,
                     std::int32_t& M, std::int32_t& N, std::int32_t& K)
{
    const mwSize ndims = mxGetNumberOfDimensions(a);
    if (!mxIsDouble(a) || mxIsComplex(a) || mxIsSparse(a) || ndims > 3)
        raise_wrong_input(module, "badInput", name, "a real double 2-D or 3-D array", a);
    // A matrix has no third size to read, so it leaves here with K = 1.
    if (ndims == 2) {
        arg_pixel_dims(module, name, a, M, N);
        K = 1;
        return;
    }
    // Here the limit covers the whole array: 2000x2000x600 has acceptable pages but 2.4e9
    // elements, and is refused.
    const std::uint64_t limit = INT32_MAX;
    const mwSize* dims = mxGetDimensions(a);
    const std::uint64_t rows = dims[0];
    const std::uint64_t cols = dims[1];
    const std::uint64_t depth = dims[2];
    // Each factor is checked before it is multiplied, so no product overflows.
    if (rows > limit || cols > limit || depth > limit || rows * cols > limit ||
        rows * cols * depth > limit)
        raise_error(module, "tooLarge",
                    "input %s is %llux%llux%llu, but at most %llu rows, columns, %s and "
                    "elements are supported",
                    name, static_cast<unsigned long long>(rows),
                    static_cast<unsigned long long>(cols),
                    static_cast<unsigned long long>(depth),
                    static_cast<unsigned long long>(limit), third);
    M = static_cast<std::int32_t>(rows);
    N = static_cast<std::int32_t>(cols);
    K = static_cast<std::int32_t>(depth);
}

// True means scalar holds one value for every channel. False means scalar was left untouched and
// the caller must read C doubles from the array. With C = 3, one element gives true and three give
// false; with C = 1, three elements are an error.
bool arg_channel_values(const char* module, const char* name, const mxArray* a,
                        std::int32_t C, double& scalar)
{
    const std::uint64_t elements = mxGetNumberOfElements(a);
    // arg_scalar runs before the count is tested, so an empty input for a single channel gets its
    // message. A lone element may be of any numeric class or logical, unlike the per-channel array
    // below.
    if (C <= 1 || elements == 1) {
        scalar = arg_scalar(module, name, a);
        if (elements != 1)
            raise_error(module, "badInput",
                        "input %s has %llu elements, but the image has one channel, so it "
                        "must be a scalar",
                        name, static_cast<unsigned long long>(elements));
        return true;
    }
    if (!mxIsDouble(a) || mxIsComplex(a) || mxIsSparse(a)) {
        char expected[128];
        std::snprintf(expected, sizeof expected,
                      "a real numeric scalar or a real double array of %d values, one per "
                      "channel",
                      static_cast<int>(C));
        raise_wrong_input(module, "badInput", name, expected, a);
    }
    // Only the number of elements matters, so a row and a column of C values both pass.
    if (elements != static_cast<std::uint64_t>(C))
        raise_error(module, "badInput",
                    "input %s has %llu elements, but the image has %d channels, so it must "
                    "have 1 (the same value in every channel) or %d (one per channel)",
                    name, static_cast<unsigned long long>(elements), static_cast<int>(C),
                    static_cast<int>(C));
    return false;
}

// Fills spacing whole or raises an error. P is the number of slices of f, and only P = 1 lets the
// third size be left out.
void arg_spacing(const char* module, const char* name, const mxArray* a, std::int32_t P,
                 double spacing[3])
{
    const char* const needed = P == 1 ? "2 or 3" : "3";
    // An empty 1x0 array counts as a vector here and is refused by the count test instead.
    const bool vector =
        mxGetNumberOfDimensions(a) == 2 && (mxGetM(a) == 1 || mxGetN(a) == 1);
    if (!mxIsDouble(a) || mxIsComplex(a) || mxIsSparse(a) || !vector) {
        char expected[96];
        std::snprintf(expected, sizeof expected,
                      "a real double vector of %s positive finite numbers", needed);
        raise_wrong_input(module, "badInput", name, expected, a);
    }
    const std::size_t count = mxGetNumberOfElements(a);
    if (count != 3 && !(count == 2 && P == 1))
        raise_error(module, "badInput",
                    "input %s has %llu entr%s, but %s are needed: (h_r, h_c, h_s)%s", name,
                    static_cast<unsigned long long>(count), count == 1 ? "y" : "ies", needed,
                    P == 1 ? ", or (h_r, h_c) for a 2-D f" : " for a 3-D f");
    const double* h = mxGetPr(a);
    // The condition is negated as a whole so that NaN, which fails every comparison, is refused
    // too. A third size is checked even when P is 1.
    for (std::size_t k = 0; k < count; ++k)
        if (!(h[k] > 0.0 && std::isfinite(h[k]))) {
            char value[32];
            describe_value(h[k], value, sizeof value);
            raise_error(module, "badInput",
                        "%s(%d) is %s, but voxel sizes must be positive and finite", name,
                        static_cast<int>(k) + 1, value);
        }
    // With a 2-D f, (0.5, 0.25) becomes (0.5, 0.25, 1); the entry h[2] is read only when it
    // exists.
    spacing[0] = h[0];
    spacing[1] = h[1];
    spacing[2] = count == 3 ? h[2] : 1.0;
}

// The accepted range is worded to fit: 3 and 3 give "3", 2 and 3 give "2 or 3", 2 and 5 give "2 to
// 5".
void arg_counts(const char* module, const char* usage, int nlhs, int nrhs, int least, int most,
                int outputs)
{
    char takes[32];
    if (least == most)
        std::snprintf(takes, sizeof takes, "%d", least);
    else if (most == least + 1)
        std::snprintf(takes, sizeof takes, "%d or %d", least, most);
    else
        std::snprintf(takes, sizeof takes, "%d to %d", least, most);
    if (nrhs < least || nrhs > most)
        raise_error(module, "badInput", "%s inputs are needed, but %d %s given; call it as %s",
                    takes, nrhs, nrhs == 1 ? "was" : "were", usage);
    if (nlhs > outputs)
        raise_error(module, "badOutput",
                    "at most %d outputs are returned, but %d were asked for; call it as %s",
                    outputs, nlhs, usage);
}

// A longer array passes and only its first element is read, so a caller that needs exactly one
// must count for itself, as arg_channel_values does.
double arg_scalar(const char* module, const char* name, const mxArray* a)
{
    if (!(mxIsNumeric(a) || mxIsLogical(a)) || mxIsComplex(a) || mxIsSparse(a) || mxIsEmpty(a))
        raise_wrong_input(module, "badInput", name, "a real numeric scalar", a);
    return mxGetScalar(a);
}

// A value out of range raises no error here: 2.9 gives 2, NaN gives INT32_MIN, and judging the
// result is left to the caller.
std::int32_t arg_int32(const char* module, const char* name, const mxArray* a)
{
    return int32_from_double(arg_scalar(module, name, a));
}

void arg_real_entries(const char* module, const char* name, const mxArray* a,
                      std::int32_t count)
{
    const char* const plural = count == 1 ? "" : "s";
    if (!mxIsDouble(a) || mxIsComplex(a) || mxIsSparse(a)) {
        char expected[96];
        std::snprintf(expected, sizeof expected,
                      "a real double array with at least %d element%s",
                      static_cast<int>(count), plural);
        raise_wrong_input(module, "badInput", name, expected, a);
    }
    // Fewer elements would send the reader past the end of the array.
    const std::uint64_t elements = mxGetNumberOfElements(a);
    // The test on count comes first because a negative one would turn into a huge unsigned number
    // in the cast.
    if (count > 0 && elements < static_cast<std::uint64_t>(count))
        raise_error(module, "badInput",
                    "input %s must be a real double array with at least %d element%s, "
                    "but it has %llu",
                    name, static_cast<int>(count), plural,
                    static_cast<unsigned long long>(elements));
}

// Call it after arg_real_entries has accepted the same array and count. Only the first count
// elements may be read through the result, since it may point to a shortened copy.
const double* real_entries_data(const mxArray* a, std::int32_t count)
{
    if (count == 0)
        return nullptr;
#if defined(HAVE_OCTAVE)
    // Cutting costs two calls of the interpreter (tens of microseconds), so
    // only where making elements that are not read could cost more.
    const std::size_t elements = mxGetNumberOfElements(a);
    // Both conditions must hold: 100000 elements with count 10 are cut, 65536 are not.
    if (elements > static_cast<std::size_t>(count) && elements > 65536) {
        char cut[64];
        std::snprintf(cut, sizeof cut, "@(x) x(1:%d)", static_cast<int>(count));
        // The interpreter builds the function from its text and applies it to the array, which
        // leaves a new array of just count elements.
        mxArray* text = mxCreateString(cut);
        mxArray* function = nullptr;
        mexCallMATLAB(1, &function, 1, &text, "str2func");
        // The cast only satisfies the signature of mexCallMATLAB; the indexing reads the array and
        // does not change it.
        mxArray* args[2] = {function, const_cast<mxArray*>(a)};
        mxArray* first = nullptr;
        mexCallMATLAB(1, &first, 2, args, "feval");
        // The pointer leads into first, so first must not be destroyed here. The host reclaims it
        // when the gateway returns, and the pointer must not be kept beyond that.
        return mxGetPr(first);
    }
#endif
    return mxGetPr(a);
}
