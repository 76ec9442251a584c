// Arrays that no module takes for any of its inputs, for the tables of
// refused calls.
#pragma once

#include "tests/embedded_host/mex_host.h"

inline mxArray* empty_double() { return mex_host_double(0, 0, nullptr); }
inline mxArray* complex_scalar() { return mex_host_array(mxDOUBLE_CLASS, 1, 1, mxCOMPLEX); }
inline mxArray* sparse_scalar() { return mex_host_sparse(1, 1); }
inline mxArray* char_scalar() { return mex_host_array(mxCHAR_CLASS, 1, 1, mxREAL); }
inline mxArray* cell_1x1() { return mex_host_array(mxCELL_CLASS, 1, 1, mxREAL); }
inline mxArray* struct_1x1() { return mex_host_array(mxSTRUCT_CLASS, 1, 1, mxREAL); }
// Shapes beyond what the modules support, without storage.
inline mxArray* wide_shape() { return mex_host_unbacked(1, 2147483648u); }
inline mxArray* big_shape() { return mex_host_unbacked(65536, 32768); }
