#include "core/work_storage.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

double* work_alloc(std::size_t count)
{
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(double))
        return nullptr;
    const std::size_t bytes = (count == 0 ? 1 : count) * sizeof(double);
    return static_cast<double*>(std::malloc(bytes));
}

void work_release(double* p)
{
    std::free(p);
}
