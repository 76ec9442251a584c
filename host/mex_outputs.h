// Outputs of the gateways. A gateway makes all its outputs, lets the solver
// write into them and then hands the host only those it has room for.
#pragma once

#include "mex.h"

// A real double M x N output that the caller writes whole before it returns
// (not zero-filled), its storage advised to huge pages (core/huge_pages.h):
// a large output is then fresh memory that costs a fault per 2 MiB when the
// solver first writes it. nullptr when it cannot be made.
mxArray* outputs_make_image(mwSize M, mwSize N);

// After making `count` outputs: if any could not be made, destroys the others
// and raises "<module>:outOfMemory".
void outputs_check_made(const char* module, mxArray** outs, int count);

// Destroys all `count` outputs and raises "<module>:outOfMemory": the solve
// could not get its work storage.
[[noreturn]] void outputs_fail_no_memory(const char* module, mxArray** outs, int count);

// Stores the first max(nlhs, 1) outputs into plhs, which has room for just
// that many, and destroys the rest.
void outputs_assign(int nlhs, mxArray** plhs, mxArray** outs, int count);
