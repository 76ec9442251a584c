#include "mex/gateway_storage.h"

#include <limits>

#include "core/huge_pages.h"

// Large lists come in huge pages where the system has them
// (core/huge_pages.h).
void* gateway_alloc(std::size_t count, std::size_t size)
{
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size)
        return nullptr;
    return large_storage_obtain(count * size, false);
}

void gateway_release(void* p)
{
    large_storage_release(p);
}
