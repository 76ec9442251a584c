// Advice to back large storage with huge pages.
#pragma once

#include <cstddef>

// The size of a huge page where the system has them (2 MiB on Linux).
const std::size_t huge_page_bytes = std::size_t{2} << 20;

// Asks the system to back the whole huge pages within [p, p + bytes) with
// huge pages when they are first touched: one fault per 2 MiB instead of
// one per 4 KiB. For large storage not yet touched, such as a module's
// output before the solver writes it. Only advice: it changes no content,
// and nothing happens on systems without such pages.
void advise_huge_pages(void* p, std::size_t bytes);
