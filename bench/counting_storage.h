// Work storage that records how much a call obtains, for the benchmarks.
#pragma once

#include <cstddef>

// Forgets what was recorded; the next peak starts from the live storage.
void reset_work_peak();

// The most bytes of work storage live at once since reset_work_peak.
std::size_t work_peak_bytes();
