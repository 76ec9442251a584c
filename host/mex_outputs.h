// Outputs of the gateways. A gateway makes all its outputs, lets the solver
// write into them and then hands the host only those it has room for.
#pragma once

#include "mex.h"

// After making `count` outputs: if any could not be made, destroys the others
// and raises "<module>:outOfMemory".
void outputs_check_made(const char* module, mxArray** outs, int count);

// Destroys all `count` outputs and raises "<module>:outOfMemory": the solve
// could not get its work storage.
[[noreturn]] void outputs_fail_no_memory(const char* module, mxArray** outs, int count);

// Stores the first max(nlhs, 1) outputs into plhs, which has room for just
// that many, and destroys the rest.
void outputs_assign(int nlhs, mxArray** plhs, mxArray** outs, int count);
