/*
 * Implements the work storage calls over malloc, with a request counter that decides when to fail
 * and a count of live buffers.
 */
#include "tests/support/failing_storage.h"

#include <cstdlib>
#include <cstring>

#include "core/work_storage.h"

namespace {
int fail_at = 0;   // 0: never
int requests = 0;
int live = 0;
}

void fail_work_alloc_from(int nth)
{
    fail_at = nth;
    requests = 0;
}

int live_work_buffers() { return live; }

double* work_alloc(std::size_t count)
{
    ++requests;
    // With fail_at 2 the first request succeeds and the later ones return null, leaving live
    // unchanged.
    if (fail_at > 0 && requests >= fail_at)
        return nullptr;
    double* p = static_cast<double*>(std::malloc((count == 0 ? 1 : count) * sizeof(double)));
    if (p)
        ++live;
    return p;
}

double* work_alloc_zeroed(std::size_t count)
{
    // Goes through work_alloc, so it counts as one request.
    double* p = work_alloc(count);
    if (p)
        std::memset(p, 0, count * sizeof(double));
    return p;
}

void work_release(double* p)
{
    if (p) {
        --live;
        std::free(p);
    }
}
