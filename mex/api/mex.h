// The MEX interface as our modules use it, for builds against our embedded
// host (tests/embedded_host). Builds for a real host put that host's own
// mex.h on the include path instead; the gateways include "mex.h" and use
// only what is declared here, so they compile unchanged against either.
//
// Declared from what the gateways need: array queries, creation and
// destruction of real double and numeric matrices, printing, the console
// flush and the error exit.
#pragma once

#include <cstddef>

extern "C" {

typedef struct mxArray_tag mxArray;  // opaque; owned by the host

typedef std::size_t mwSize;
typedef std::size_t mwIndex;

typedef enum {
    mxUNKNOWN_CLASS = 0,
    mxCELL_CLASS,
    mxSTRUCT_CLASS,
    mxLOGICAL_CLASS,
    mxCHAR_CLASS,
    mxVOID_CLASS,
    mxDOUBLE_CLASS,
    mxSINGLE_CLASS,
    mxINT8_CLASS,
    mxUINT8_CLASS,
    mxINT16_CLASS,
    mxUINT16_CLASS,
    mxINT32_CLASS,
    mxUINT32_CLASS,
    mxINT64_CLASS,
    mxUINT64_CLASS,
    mxFUNCTION_CLASS
} mxClassID;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

// The entry point every module defines; the host calls it once per call with
// room for max(nlhs, 1) outputs in plhs.
void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

// Queries. Rows are the first dimension; columns the product of the others.
std::size_t mxGetM(const mxArray* a);
std::size_t mxGetN(const mxArray* a);
std::size_t mxGetNumberOfElements(const mxArray* a);
mwSize mxGetNumberOfDimensions(const mxArray* a);
// The mxGetNumberOfDimensions sizes, first the rows; at least two.
const mwSize* mxGetDimensions(const mxArray* a);
mxClassID mxGetClassID(const mxArray* a);
const char* mxGetClassName(const mxArray* a);
bool mxIsDouble(const mxArray* a);
bool mxIsInt32(const mxArray* a);
bool mxIsLogical(const mxArray* a);
bool mxIsNumeric(const mxArray* a);
bool mxIsComplex(const mxArray* a);
bool mxIsSparse(const mxArray* a);
bool mxIsEmpty(const mxArray* a);

// Data. mxGetPr gives the real part of a double array; mxGetData the
// storage of any numeric or logical array. Column-major.
double* mxGetPr(const mxArray* a);
void* mxGetData(const mxArray* a);
// The first element converted to double (0 for an empty array).
double mxGetScalar(const mxArray* a);

// Creation and destruction. Created arrays are zero-filled.
mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity);
mxArray* mxCreateNumericMatrix(mwSize m, mwSize n, mxClassID class_id,
                               mxComplexity complexity);
// The same without the zero fill: for an output the module writes whole.
mxArray* mxCreateUninitNumericMatrix(mwSize m, mwSize n, mxClassID class_id,
                                     mxComplexity complexity);
// An array of `ndims` dimensions of the sizes in `dims`, not zero-filled.
mxArray* mxCreateUninitNumericArray(mwSize ndims, const mwSize* dims, mxClassID class_id,
                                    mxComplexity complexity);
void mxDestroyArray(mxArray* a);

// Console and errors.
int mexPrintf(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
int mexEvalString(const char* command);
// Leaves the module at once; the host reports the error to the caller.
[[noreturn]] void mexErrMsgIdAndTxt(const char* id, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

}  // extern "C"
