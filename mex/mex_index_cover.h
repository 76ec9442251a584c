// The check a gateway with movable observed pixels makes of its two lists.
#pragma once

#include <cstdint>
#include <cstring>

#include "mex.h"

#include "mex/gateway_storage.h"
#include "mex/mex_error.h"
#include "mex/mex_index_list.h"

// With movable observed pixels the solver writes its points only at listed
// pixels but blends all of them, so a pixel in neither list is refused
// ("<module>:uncoveredPixel"). The lists (accepted by arg_index_list_count)
// are checked entry by entry while their pixels are marked, in one pass;
// every error is raised after the mask is released. Inline, so that the
// mask is the gateway's own request (see outputs_check_room).
inline void check_lists_cover(const char* module, const mxArray* region, const mxArray* data,
                              std::int32_t n, const index_words& words = pixel_words)
{
    unsigned char* mask =
        static_cast<unsigned char*>(gateway_alloc(static_cast<std::size_t>(n), 1));
    if (mask == nullptr) {
        // Bad entries are reported first, as with fixed data.
        arg_index_list(module, "region_idx", region, n, words);
        arg_index_list(module, "data_idx", data, n, words);
        raise_error(module, "outOfMemory", "not enough memory to check the %s lists",
                    words.element);
    }
    std::memset(mask, 0, static_cast<std::size_t>(n));
    const struct {
        const char* name;
        const mxArray* list;
    } lists[] = {{"region_idx", region}, {"data_idx", data}};
    for (const auto& l : lists) {
        const std::size_t bad = index_list_first_bad(l.list, n, mask);
        if (bad < mxGetNumberOfElements(l.list)) {
            gateway_release(mask);
            raise_bad_index_entry(module, l.name, l.list, bad, n, words);
        }
    }
    const std::int32_t unlisted = first_unlisted_pixel(mask, n);
    gateway_release(mask);
    if (unlisted >= 0)
        raise_error(module, "uncoveredPixel",
                    "%s %d is in neither region_idx nor data_idx, but with a nonzero "
                    "data_radius every %s must be listed in at least one of them",
                    words.element, static_cast<int>(unlisted) + 1, words.element);
}
