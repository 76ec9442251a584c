// The kernel sets of a solver's table that this machine runs: the tests
// check each of them, not only the one a solve takes.
#pragma once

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
