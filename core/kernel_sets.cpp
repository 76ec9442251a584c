#include "core/kernel_sets.h"

#include <cstdlib>

bool cpu_runs(kernel_need need)
{
    switch (need) {
    case kernel_need::baseline:
        return true;
    case kernel_need::avx2:
        // libgcc fills this in at load time; it also checks that the OS
        // saves the 256-bit registers.
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
        return __builtin_cpu_supports("avx2");
#else
        return false;
#endif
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
