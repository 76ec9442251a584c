#include "tv/inpaint_sweep.h"

// The sweeps and blends of both solvers, one source compiled once per
// kernel set (see core/kernel_target.h).
#include "tv/inpaint_kernels_each_set.h"

kernel_table<inpaint_kernels> inpaint_kernel_table()
{
    static const kernel_set<inpaint_kernels> sets[] = {PIXTV_KERNEL_SETS(inpaint_set_kernels)};
    return kernel_table_of("inpainting", sets);
}
