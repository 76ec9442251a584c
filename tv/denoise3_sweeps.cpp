// The volume denoising kernel sets: one source (tv/volume_sweep_each_set.h,
// tv/denoise_parts_each_set.h, tv/denoise3_sweep_each_set.h) compiled for
// each instruction set.
#include "tv/denoise3_sweep.h"
#include "tv/denoise3_sweep_each_set.h"

kernel_table<denoise3_kernels> denoise3_kernel_table()
{
    static const kernel_set<denoise3_kernels> sets[] = {PIXTV_KERNEL_SETS(denoise3_set_kernels)};
    return kernel_table_of("volume denoising", sets);
}
