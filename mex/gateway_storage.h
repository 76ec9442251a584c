// Storage a gateway obtains for itself, such as converted index lists or a
// pixel mask, as opposed to the solvers' work storage (core/work_storage.h).
//
// Everything goes through these two functions so that a test build can link
// a definition that fails on request. A gateway releases what it obtained
// before it returns and before it raises an error: hosts leave the module on
// an error without unwinding, and only their own allocations are reclaimed.
#pragma once

#include <cstddef>

// Storage for `count` elements of `size` bytes each, or nullptr when it
// cannot be had (also when count * size overflows). A count of zero still
// gives a distinct, releasable pointer.
void* gateway_alloc(std::size_t count, std::size_t size);

// Releases storage from gateway_alloc; nullptr is ignored.
void gateway_release(void* p);
