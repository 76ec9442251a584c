// The embedded host as tests drive it: load a module, call it the way a real
// host does, make input arrays, read what the module printed and check that
// no array was leaked or written out of bounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mex/api/mex.h"

typedef void (*mex_entry)(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

struct mex_module {
    void* handle;     // from library_open (shared_library.h)
    mex_entry entry;  // the module's mexFunction
};

// Loads a module file and resolves its mexFunction. On failure returns false
// and says why in `error`.
bool mex_host_load(const char* path, mex_module& module, std::string& error);
void mex_host_unload(mex_module& module);

struct mex_call_result {
    bool raised;                // the module left through mexErrMsgIdAndTxt
    std::string error_id;       // "module:reason" when raised
    std::string error_message;
    // The max(nlhs, 1) output slots; nullptr where the module stored nothing.
    // The caller owns the arrays (mex_host_destroy). All nullptr when raised.
    std::vector<mxArray*> outputs;
    bool overrun;         // a slot beyond max(nlhs, 1) was written
    int made;             // arrays the module made during the call, kept or not
    // Arrays the module made and neither returned nor destroyed, reclaimed
    // by the host; after an error that is every array still alive.
    int reclaimed;
    int foreign_outputs;  // slots holding an array the call did not make (or destroyed)
};

// Calls `entry` with room for max(nlhs, 1) outputs, followed by guard slots.
// Arrays the module made but did not return are reclaimed and counted; when
// the module raises an error every array it made is destroyed.
mex_call_result mex_host_call(mex_entry entry, int nlhs, const mxArray* const* inputs,
                              int nrhs);

// Array makers: zero-filled, column-major.
mxArray* mex_host_array(mxClassID class_id, mwSize m, mwSize n, mxComplexity complexity);
mxArray* mex_host_array_nd(mxClassID class_id, const mwSize* dims, int ndims);
mxArray* mex_host_double(mwSize m, mwSize n, const double* values);  // values may be null
mxArray* mex_host_double_nd(const mwSize* dims, int ndims, const double* values);
mxArray* mex_host_scalar(double value);
mxArray* mex_host_int32(mwSize m, mwSize n, const std::int32_t* values);  // values may be null
mxArray* mex_host_sparse(mwSize m, mwSize n);    // a sparse double with no entries
mxArray* mex_host_unbacked(mwSize m, mwSize n);  // a double shape without storage
mxArray* mex_host_unbacked_nd(const mwSize* dims, int ndims);
// False for an array made without storage (unbacked or sparse): asking for
// its data, which a module must not do, is a host error.
bool mex_host_has_storage(const mxArray* a);
void* mex_host_imag(mxArray* a);                 // imaginary storage of a complex array
void mex_host_destroy(mxArray* a);

// What modules printed since the last clear; the trace shows every
// "drawnow;" as "|F|".
const std::string& mex_host_output();
const std::string& mex_host_trace();
int mex_host_flushes();
void mex_host_clear_output();

// Arrays alive now, and destructions of arrays that were not alive.
int mex_host_live_arrays();
int mex_host_bad_destroys();
