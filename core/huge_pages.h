// Large storage backed by huge pages where the system has them.
//
// On Linux, blocks of about a huge page or more are mapped directly,
// starting on a 2 MiB boundary, and advised to transparent huge pages: the
// first touch of a fresh block then costs one fault per 2 MiB instead of
// one per 4 KiB (where the system grants them; otherwise the mapping
// behaves as before), its pages come zeroed from the kernel, and release
// returns them at once. Smaller blocks, and every block on other systems
// and under AddressSanitizer (so that it guards each block's bounds), come
// from malloc.
#pragma once

#include <cstddef>

// The size of a huge page where the system has them (2 MiB on Linux).
const std::size_t huge_page_bytes = std::size_t{2} << 20;

// `bytes` bytes of storage (at least one), or nullptr when they cannot be
// had. `zeroed`: every byte zero, which fresh mapped pages are without a
// pass over them.
void* large_storage_obtain(std::size_t bytes, bool zeroed);

// Releases a block from large_storage_obtain; nullptr is ignored.
void large_storage_release(void* p);

// Asks the system to back the whole huge pages within [p, p + bytes) with
// huge pages when they are first touched. For large storage obtained
// elsewhere and not yet touched, such as a module's output before the
// solver writes it. Only advice: it changes no content, and nothing
// happens on systems without such pages.
void advise_huge_pages(void* p, std::size_t bytes);
