// Keeping the columns of the images a sweep walks side by side out of each
// other's cache sets.
#pragma once

#include <cstdint>

// Spacing, in doubles, between the column buffers of tall images and
// between the starts of the work images and the caller's images. Large
// allocations all start at the same offset into a page, so when M is a
// multiple of 512 every column of every image starts at the same address
// modulo 4 KiB, and the few columns a sweep has in use compete for the same
// cache sets; buffers kept apart by a few cache lines do not. Short columns
// need none, and must not pay for it: the work storage stays below that of
// the plain solvers.
inline std::int32_t column_gap(std::int32_t rows)
{
    return rows >= 128 ? 16 : 0;
}
