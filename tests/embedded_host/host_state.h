// State of the embedded host shared by its source files: the arrays it has
// made and the error by which a module leaves a call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mex/api/mex.h"

struct mxArray_tag {
    mxClassID class_id;
    bool complex;
    bool sparse;
    std::vector<mwSize> dims;   // at least two
    std::vector<double> real;   // element storage, rounded up to whole doubles
    std::vector<double> imag;   // same size as real when complex
    bool backed;                // false: a shape without storage (size tests)
    std::uint64_t serial;       // creation order, to tell what a call made
};

// Thrown by mexErrMsgIdAndTxt and by host operations that fail; caught by
// mex_host_call, never seen by a module.
struct host_error {
    std::string id;
    std::string message;
};

// Registers a new array and gives it the next serial number. Storage for
// the elements is made unless `backed` is false.
mxArray* host_new_array(mxClassID class_id, const mwSize* dims, int ndims,
                        mxComplexity complexity, bool sparse, bool backed);

// Serial number the next array will get.
std::uint64_t host_next_serial();

// Every array alive now.
std::vector<mxArray*> host_live_list();
bool host_is_live(const mxArray* a);

// Frees an array without counting it as a module's destruction.
void host_free_array(mxArray* a);
