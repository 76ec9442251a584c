// Work storage that is never available: linked into a test build of a
// module in place of the core's, to drive the out-of-memory path.
#include "core/work_storage.h"

double* work_alloc(std::size_t /*count*/)
{
    return nullptr;
}

double* work_alloc_zeroed(std::size_t /*count*/)
{
    return nullptr;
}

void work_release(double* /*p*/)
{
}
