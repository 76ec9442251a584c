// Outputs of the gateways. A gateway makes all its outputs, lets the solver
// write into them and then hands the host only those it has room for.
#pragma once

#include <cstddef>

#include "mex.h"

#include "mex/gateway_storage.h"

// A real double M x N output that the caller writes whole before it returns
// (not zero-filled), its storage advised to huge pages (core/huge_pages.h):
// a large output is then fresh memory that costs a fault per 2 MiB when the
// solver first writes it. nullptr when it cannot be made.
mxArray* outputs_make_image(mwSize M, mwSize N);

// The same for an M x N x K array: a 2-D output when K is 1, as a host
// makes of an M x N x 1 array.
mxArray* outputs_make_array(mwSize M, mwSize N, mwSize K);

// Raises "<module>:outOfMemory": outputs of `doubles` doubles cannot be had.
[[noreturn]] void outputs_fail_no_room(const char* module, std::size_t doubles);

// Before making the outputs, whose elements come to `doubles` doubles:
// raises "<module>:outOfMemory" when that much storage cannot be had now.
// A host may raise an error of its own when it cannot make an output
// (Octave does, without an identifier); obtaining the storage once and
// releasing it first turns that into this module's error, unless memory
// runs out in between. Inline, so that the storage requests are the
// gateway's own: a Windows linker binds them to the first library after
// that defines them, which lets a test build's storage serve them.
inline void outputs_check_room(const char* module, std::size_t doubles)
{
    void* room = gateway_alloc(doubles, sizeof(double));
    if (room == nullptr)
        outputs_fail_no_room(module, doubles);
    gateway_release(room);
}

// After making `count` outputs: if any could not be made, destroys the others
// and raises "<module>:outOfMemory".
void outputs_check_made(const char* module, mxArray** outs, int count);

// Destroys all `count` outputs and raises "<module>:outOfMemory": the solve
// could not get its work storage.
[[noreturn]] void outputs_fail_no_memory(const char* module, mxArray** outs, int count);

// Stores the first max(nlhs, 1) outputs into plhs, which has room for just
// that many, and destroys the rest.
void outputs_assign(int nlhs, mxArray** plhs, mxArray** outs, int count);
