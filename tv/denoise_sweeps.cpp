// The denoising kernel sets: one source (tv/denoise_*_each_set.h)
// compiled for each instruction set.
#include "tv/denoise_sweep.h"
#include "tv/denoise_sweep_each_set.h"

kernel_table<denoise_kernels> denoise_kernel_table()
{
    static const kernel_set<denoise_kernels> sets[] = {PIXTV_KERNEL_SETS(denoise_set_kernels)};
    return kernel_table_of("denoising", sets);
}
