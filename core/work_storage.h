// Work storage of the solvers and gateways.
//
// Every buffer a call needs goes through these functions, so a failed
// request is seen in one place and a test build can make it fail on purpose
// by linking another definition.
#pragma once

#include <cstddef>
#include <cstdint>

// Returns storage for `count` doubles, or nullptr when it cannot be had.
// A count of zero still gives a distinct, releasable pointer.
double* work_alloc(std::size_t count);

// The same, with every byte zero (every entry +0.0). Large buffers come as
// fresh pages from the system, which are zero already: no pass over them.
double* work_alloc_zeroed(std::size_t count);

// Releases storage from work_alloc or work_alloc_zeroed; nullptr is ignored.
void work_release(double* p);

// The number of doubles for a buffer of `count` entries; a count below zero
// (an empty problem) asks for none.
inline std::size_t work_count(std::int32_t count)
{
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

// The number of doubles that hold `bytes` bytes (flags, 32-bit tables).
inline std::size_t work_count_of_bytes(std::size_t bytes)
{
    return (bytes + sizeof(double) - 1) / sizeof(double);
}
