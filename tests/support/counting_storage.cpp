/*
 * Implements the work storage calls over malloc and keeps each live block's size in a fixed table,
 * from which the live and peak byte totals follow.
 */
#include "tests/support/counting_storage.h"

#include <cstdlib>
#include <cstring>

#include "core/work_storage.h"

namespace {

// A solve holds a handful of buffers; a small table of their sizes does.
struct block {
    double* p;
    std::size_t bytes;
};
// A null p marks a free slot; static storage starts them all out free.
block live_blocks[64];
std::size_t live_bytes = 0;
std::size_t peak_bytes = 0;

} // namespace

void reset_work_peak() { peak_bytes = live_bytes; }

std::size_t work_peak_bytes() { return peak_bytes; }

std::size_t work_live_bytes() { return live_bytes; }

double* work_alloc(std::size_t count)
{
    const std::size_t bytes = count * sizeof(double);
    // An empty request still asks for one byte, so that null means failure, but it is recorded as
    // 0 bytes.
    double* p = static_cast<double*>(std::malloc(bytes == 0 ? 1 : bytes));
    if (!p)
        return nullptr;
    for (block& b : live_blocks)
        if (!b.p) {
            b = block{p, bytes};
            live_bytes += bytes;
            if (live_bytes > peak_bytes)
                peak_bytes = live_bytes;
            return p;
        }
    std::abort();  // more live buffers than any solver obtains
}

double* work_alloc_zeroed(std::size_t count)
{
    double* p = work_alloc(count);
    if (p)
        std::memset(p, 0, count * sizeof(double));
    return p;
}

void work_release(double* p)
{
    if (!p)
        return;
    // The caller passes only the pointer, so the size to subtract comes from the table; clearing
    // the entry lets the slot be reused.
    for (block& b : live_blocks)
        if (b.p == p) {
            live_bytes -= b.bytes;
            b = block{nullptr, 0};
            break;
        }
    std::free(p);
}
