// The volume inpainting kernel sets: one source
// (tv/inpaint3_sweep_each_set.h) compiled for each instruction set.
#include "tv/inpaint3_sweep.h"
#include "tv/inpaint3_sweep_each_set.h"

kernel_table<inpaint3_kernels> inpaint3_kernel_table()
{
    static const kernel_set<inpaint3_kernels> sets[] = {PIXTV_KERNEL_SETS(inpaint3_set_kernels)};
    return kernel_table_of("volume inpainting", sets);
}
