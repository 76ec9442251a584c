// The volume denoising kernel sets: one source (tv/volume_sweep_each_set.h,
// tv/denoise_parts_each_set.h, tv/denoise3_sweep_each_set.h) compiled for
// each instruction set.
#include <cstddef>
#include <cstdint>

#include "core/kernel_target.h"
#include "core/lanes4.h"
#include "tv/denoise3_sweep.h"
#include "tv/volume_terms.h"

#define PIXTV_KERNEL_SOURCE_1 "tv/volume_sweep_each_set.h"
#define PIXTV_KERNEL_SOURCE_2 "tv/denoise_parts_each_set.h"
#define PIXTV_KERNEL_SOURCE_3 "tv/denoise3_sweep_each_set.h"
#include "core/each_kernel_set.h"

kernel_table<denoise3_kernels> denoise3_kernel_table()
{
    static const kernel_set<denoise3_kernels> sets[] = {
#if defined(PIXTV_HAVE_AVX2_SET)
        {"avx2", kernel_need::avx2,
         {kernels_avx2::denoise3_sweep_lanes, kernels_avx2::denoise3_blend_only}},
#endif
        {"portable", kernel_need::baseline,
         {kernels_portable::denoise3_sweep_lanes, kernels_portable::denoise3_blend_only}},
    };
    return kernel_table<denoise3_kernels>{"volume denoising", sets, sizeof sets / sizeof sets[0]};
}
