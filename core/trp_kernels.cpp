#include "core/trp_kernels.h"

#include "core/trp_kernels_each_set.h"

kernel_table<trp_kernels> trp_kernel_table()
{
    // Four-wide divisions keep the divider ahead of the add chains.
    static const kernel_set<trp_kernels> sets[] = {PIXTV_KERNEL_SETS(trp_set_kernels)};
    return kernel_table_of("trust-region", sets);
}
