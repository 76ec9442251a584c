// Work storage that records how much a call obtains, for the benchmarks
// and the storage tests. Linked ahead of the core library, its work_alloc
// and work_release are the ones used.
#pragma once

#include <cstddef>

// Forgets what was recorded; the next peak starts from the live storage.
void reset_work_peak();

// The most bytes of work storage live at once since reset_work_peak.
std::size_t work_peak_bytes();

// The bytes of work storage live now.
std::size_t work_live_bytes();
