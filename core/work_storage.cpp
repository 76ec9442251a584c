#include "core/work_storage.h"

#include <limits>

#include "core/huge_pages.h"

namespace {

double* obtain(std::size_t count, bool zeroed)
{
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(double))
        return nullptr;
    return static_cast<double*>(large_storage_obtain(count * sizeof(double), zeroed));
}

}  // namespace

// Large buffers come in huge pages where the system has them
// (core/huge_pages.h).
double* work_alloc(std::size_t count)
{
    return obtain(count, false);
}

double* work_alloc_zeroed(std::size_t count)
{
    return obtain(count, true);
}

void work_release(double* p)
{
    large_storage_release(p);
}
