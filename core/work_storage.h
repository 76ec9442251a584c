// Work storage of the solvers and gateways.
//
// Every buffer a call needs goes through these two functions, so a failed
// request is seen in one place and a test build can make it fail on purpose
// by linking another definition.
#pragma once

#include <cstddef>

// Returns storage for `count` doubles, or nullptr when it cannot be had.
// A count of zero still gives a distinct, releasable pointer.
double* work_alloc(std::size_t count);

// Releases storage from work_alloc; nullptr is ignored.
void work_release(double* p);
