/*
 * Storage comes straight from malloc; an empty request takes one byte, so that null can only mean
 * failure.
 */
#include "host/gateway_storage.h"

#include <cstdlib>
#include <limits>

void* gateway_alloc(std::size_t count, std::size_t size)
{
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size)
        return nullptr;
    const std::size_t bytes = count * size;
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void gateway_release(void* p)
{
    std::free(p);
}
