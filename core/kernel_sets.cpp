#include "core/kernel_sets.h"

#include <cstdlib>

#include "core/cpu_features.h"

bool cpu_runs(kernel_need need)
{
    switch (need) {
    case kernel_need::baseline:
        return true;
    case kernel_need::avx2:
        return cpu_has_avx2();
    }
    return false;
}

const char* forced_kernel_set_name()
{
#if defined(_MSC_VER)
#pragma warning(suppress : 4996)  // getenv: the value is only read, at once
#endif
    const char* name = std::getenv("PIXTV_KERNELS");
    return name && name[0] != '\0' ? name : nullptr;
}
