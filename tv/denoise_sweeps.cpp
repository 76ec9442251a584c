// The denoising kernel sets: one source (tv/denoise_*_each_set.h)
// compiled for each instruction set.
#include <cstddef>
#include <cstdint>

#include "core/kernel_target.h"
#include "core/lanes4.h"
#include "tv/denoise_sweep.h"
#include "tv/tv_terms.h"

#define PIXTV_KERNEL_SOURCE_1 "tv/tv_terms_each_set.h"
#define PIXTV_KERNEL_SOURCE_2 "tv/denoise_parts_each_set.h"
#define PIXTV_KERNEL_SOURCE_3 "tv/denoise_stream_each_set.h"
#define PIXTV_KERNEL_SOURCE_4 "tv/denoise_sweep_each_set.h"
#include "core/each_kernel_set.h"

kernel_table<denoise_kernels> denoise_kernel_table()
{
    static const kernel_set<denoise_kernels> sets[] = {
#if defined(PIXTV_HAVE_AVX2_SET)
        {"avx2", kernel_need::avx2,
         {kernels_avx2::denoise_sweep_lanes, kernels_avx2::blend_only}},
#endif
        {"portable", kernel_need::baseline,
         {kernels_portable::denoise_sweep_lanes, kernels_portable::blend_only}},
    };
    return kernel_table<denoise_kernels>{"denoising", sets, sizeof sets / sizeof sets[0]};
}
