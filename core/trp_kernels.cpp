#include "core/trp_kernels.h"

#include <cstdint>

#include "core/kernel_target.h"
#include "core/lanes4.h"

#define PIXTV_KERNEL_SOURCE_1 "core/trp_kernels_each_set.h"
#include "core/each_kernel_set.h"

kernel_table<trp_kernels> trp_kernel_table()
{
    // Four-wide divisions keep the divider ahead of the add chains.
    static const kernel_set<trp_kernels> sets[] = {
#if defined(PIXTV_HAVE_AVX2_SET)
        {"avx2", kernel_need::avx2,
         {kernels_avx2::trp_interior_point, kernels_avx2::trp_shifted_point,
          kernels_avx2::trp_newton_sums}},
#endif
        {"portable", kernel_need::baseline,
         {kernels_portable::trp_interior_point, kernels_portable::trp_shifted_point,
          kernels_portable::trp_newton_sums}},
    };
    return kernel_table<trp_kernels>{"trust-region", sets, sizeof sets / sizeof sets[0]};
}
