#include "tv/inpaint_sweep.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "core/kernel_target.h"
#include "core/lanes4.h"
#include "tv/inpaint_terms.h"
#include "tv/list_runs.h"
#include "tv/tv_terms.h"

// The sweeps and blends of both solvers, one source compiled once per
// kernel set (see core/kernel_target.h).
#define PIXTV_KERNEL_SOURCE_1 "tv/tv_terms_each_set.h"
#define PIXTV_KERNEL_SOURCE_2 "tv/inpaint_lists_each_set.h"
#define PIXTV_KERNEL_SOURCE_3 "tv/inpaint_fixed_sweep_each_set.h"
#define PIXTV_KERNEL_SOURCE_4 "tv/inpaint_balls_sweep_each_set.h"
#include "core/each_kernel_set.h"

kernel_table<inpaint_kernels> inpaint_kernel_table()
{
    static const kernel_set<inpaint_kernels> sets[] = {
#if defined(PIXTV_HAVE_AVX2_SET)
        {"avx2", kernel_need::avx2,
         {kernels_avx2::fixed_sweep, kernels_avx2::fixed_blend_alone, kernels_avx2::balls_sweep,
          kernels_avx2::balls_blend_alone}},
#endif
        {"portable", kernel_need::baseline,
         {kernels_portable::fixed_sweep, kernels_portable::fixed_blend_alone,
          kernels_portable::balls_sweep, kernels_portable::balls_blend_alone}},
    };
    return kernel_table<inpaint_kernels>{"inpainting", sets, sizeof sets / sizeof sets[0]};
}
