/*
 * Serves both kinds of storage from malloc through one shared pair of helpers, each kind with its
 * own pool of counters. A request is counted, then refused or handed out; a release lowers the
 * live count. Setting a new failure point restarts the request counts but not the live ones, so a
 * kept block still shows afterwards.
 */
#include "tests/modules/scarce_storage.h"

#include <cstdlib>
#include <cstring>

#include "core/work_storage.h"
#include "mex/gateway_storage.h"

namespace {

struct scarce_pool {
    int fail_at;   // 0: never
    int requests;
    int live;
};

scarce_pool work = {0, 0, 0};
scarce_pool gateway = {0, 0, 0};

void* take(scarce_pool& pool, std::size_t bytes)
{
    ++pool.requests;
    // Refused requests count too: with fail_at 2, request 1 succeeds and 2, 3 and later fail.
    if (pool.fail_at > 0 && pool.requests >= pool.fail_at)
        return nullptr;
    // malloc(0) may return nullptr, which would pass for a refusal.
    void* p = std::malloc(bytes == 0 ? 1 : bytes);
    if (p != nullptr)
        ++pool.live;
    return p;
}

void give_back(scarce_pool& pool, void* p)
{
    if (p != nullptr) {
        --pool.live;
        std::free(p);
    }
}

}  // namespace

extern "C" {

void scarce_fail_from(int work_nth, int gateway_nth)
{
    work.fail_at = work_nth;
    work.requests = 0;
    gateway.fail_at = gateway_nth;
    gateway.requests = 0;
}

int scarce_live_work() { return work.live; }
int scarce_live_gateway() { return gateway.live; }

}  // extern "C"

// Sizes in the tests are small, so the products cannot overflow.
double* work_alloc(std::size_t count)
{
    return static_cast<double*>(take(work, count * sizeof(double)));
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
    give_back(work, p);
}

void* gateway_alloc(std::size_t count, std::size_t size)
{
    return take(gateway, count * size);
}

void gateway_release(void* p)
{
    give_back(gateway, p);
}
