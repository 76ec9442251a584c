// The kernel sets of a solver's table that this machine runs: the tests
// check each of them, not only the one a solve takes. And PIXTV_KERNELS
// set for a while, to check the set a solve takes.
#pragma once

#include <cstdlib>
#include <vector>

#include "core/kernel_sets.h"

template <typename Kernels>
std::vector<kernel_set<Kernels>> runnable_sets(const kernel_table<Kernels>& table)
{
    std::vector<kernel_set<Kernels>> sets;
    for (std::size_t i = 0; i < table.count; ++i)
        if (cpu_runs(table.sets[i].needs))
            sets.push_back(table.sets[i]);
    return sets;
}

// PIXTV_KERNELS for as long as the object lives (null: unset); unset again
// at its end.
class forced_kernels {
public:
    explicit forced_kernels(const char* name) { set(name); }
    ~forced_kernels() { set(nullptr); }
    forced_kernels(const forced_kernels&) = delete;
    forced_kernels& operator=(const forced_kernels&) = delete;

private:
    static void set(const char* name)
    {
#if defined(_WIN32)
        _putenv_s("PIXTV_KERNELS", name ? name : "");
#else
        if (name)
            setenv("PIXTV_KERNELS", name, 1);
        else
            unsetenv("PIXTV_KERNELS");
#endif
    }
};
