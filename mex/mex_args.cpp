#include "mex/mex_args.h"

#include <cstdio>

#include "host_shared/int32_from_double.h"
#include "mex/mex_error.h"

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
    const std::uint64_t limit = INT32_MAX;
    const std::uint64_t rows = mxGetM(a);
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

double arg_scalar(const char* module, const char* name, const mxArray* a)
{
    if (!(mxIsNumeric(a) || mxIsLogical(a)) || mxIsComplex(a) || mxIsSparse(a) || mxIsEmpty(a))
        raise_wrong_input(module, "badInput", name, "a real numeric scalar", a);
    return mxGetScalar(a);
}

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
    if (count > 0 && elements < static_cast<std::uint64_t>(count))
        raise_error(module, "badInput",
                    "input %s must be a real double array with at least %d element%s, "
                    "but it has %llu",
                    name, static_cast<int>(count), plural,
                    static_cast<unsigned long long>(elements));
}

const double* real_entries_data(const mxArray* a, std::int32_t count)
{
    if (count == 0)
        return nullptr;
#if defined(HAVE_OCTAVE)
    // Cutting costs two calls of the interpreter (tens of microseconds), so
    // only where making elements that are not read could cost more.
    const std::size_t elements = mxGetNumberOfElements(a);
    if (elements > static_cast<std::size_t>(count) && elements > 65536) {
        char cut[64];
        std::snprintf(cut, sizeof cut, "@(x) x(1:%d)", static_cast<int>(count));
        mxArray* text = mxCreateString(cut);
        mxArray* function = nullptr;
        mexCallMATLAB(1, &function, 1, &text, "str2func");
        mxArray* args[2] = {function, const_cast<mxArray*>(a)};
        mxArray* first = nullptr;
        mexCallMATLAB(1, &first, 2, args, "feval");
        return mxGetPr(first);
    }
#endif
    return mxGetPr(a);
}
