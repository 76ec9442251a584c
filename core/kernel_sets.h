// Tables of kernel sets: each solver lists the sets of the build, fastest
// first, each with a name, its functions and what it needs from the CPU;
// the last one, "portable", runs everywhere. A table is built from the one
// name its kernel source gives the kernels of each set (PIXTV_KERNEL_SETS
// below; core/kernel_target.h). A solve takes the first set this CPU runs,
// or the one the environment variable PIXTV_KERNELS names (to compare sets
// in one session, or to test one). A name the table lacks, or a set this
// CPU cannot run, is reported on the host console and the usual choice
// stands. Every set gives the same bits for every finite value.
#pragma once

#include <cstddef>
#include <cstring>

#include "core/host_hooks.h"
#include "core/kernel_target.h"

// What a kernel set needs from the CPU beyond the architecture's baseline
// (SSE2 on x86-64, NEON on aarch64).
enum class kernel_need { baseline, avx2 };

// Whether this CPU (and OS) runs code that needs `need`.
bool cpu_runs(kernel_need need);

template <typename Kernels>
struct kernel_set {
    const char* name;
    kernel_need needs;
    Kernels kernels;
};

// A solver's table: `count` sets, the last one with kernel_need::baseline.
template <typename Kernels>
struct kernel_table {
    const char* solver;  // for messages
    const kernel_set<Kernels>* sets;
    std::size_t count;
};

// A solver's table of `count` sets.
template <typename Kernels, std::size_t count>
kernel_table<Kernels> kernel_table_of(const char* solver, const kernel_set<Kernels> (&sets)[count])
{
    return kernel_table<Kernels>{solver, sets, count};
}

// The entries of a table, one per set of the build in table order, each
// holding kernels_<set>::kernels (a name its kernel source defines in
// every set's copy):
//     static const kernel_set<some_kernels> sets[] = {PIXTV_KERNEL_SETS(some_set_kernels)};
#define PIXTV_KERNEL_SETS(kernels) PIXTV_EACH_KERNEL_SET(PIXTV_KERNEL_SET_ENTRY, kernels)
#define PIXTV_KERNEL_SET_ENTRY(set, need, kernels) \
    {#set, kernel_need::need, PIXTV_KERNEL_JOIN(kernels_, set)::kernels},

// The value of PIXTV_KERNELS, or null when it is unset or empty.
const char* forced_kernel_set_name();

// The set a solve takes now: see the top of this file.
template <typename Kernels>
const kernel_set<Kernels>& chosen_kernel_set(const kernel_table<Kernels>& table)
{
    std::size_t usual = table.count - 1;
    for (std::size_t i = 0; i < table.count; ++i) {
        if (cpu_runs(table.sets[i].needs)) {
            usual = i;
            break;
        }
    }
    const char* forced = forced_kernel_set_name();
    if (!forced)
        return table.sets[usual];
    for (std::size_t i = 0; i < table.count; ++i) {
        if (std::strcmp(forced, table.sets[i].name) != 0)
            continue;
        if (cpu_runs(table.sets[i].needs))
            return table.sets[i];
        host_print("PIXTV_KERNELS=%s: this CPU cannot run that %s kernel set; using %s.\n",
                   forced, table.solver, table.sets[usual].name);
        host_flush();
        return table.sets[usual];
    }
    host_print("PIXTV_KERNELS=%s: no such %s kernel set (", forced, table.solver);
    for (std::size_t i = 0; i < table.count; ++i)
        host_print(i == 0 ? "%s" : ", %s", table.sets[i].name);
    host_print("); using %s.\n", table.sets[usual].name);
    host_flush();
    return table.sets[usual];
}
