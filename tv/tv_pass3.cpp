#include "tv/tv_pass3.h"

#include <cstddef>
#include <cstdint>

#include "core/kernel_target.h"
#include "core/lanes4.h"
#include "tv/tv_pass3_kernels.h"
#include "tv/volume_terms.h"

#define PIXTV_KERNEL_SOURCE_1 "tv/volume_sweep_each_set.h"
#define PIXTV_KERNEL_SOURCE_2 "tv/tv_pass3_each_set.h"
#include "core/each_kernel_set.h"

kernel_table<tv_pass3_fn> tv_pass3_kernel_table()
{
    static const kernel_set<tv_pass3_fn> sets[] = {
#if defined(PIXTV_HAVE_AVX2_SET)
        {"avx2", kernel_need::avx2, kernels_avx2::tv_pass3_lanes},
#endif
        {"portable", kernel_need::baseline, kernels_portable::tv_pass3_lanes},
    };
    return kernel_table<tv_pass3_fn>{"tv_pass3", sets, sizeof sets / sizeof sets[0]};
}

double tv_pass3(const double* u, std::int32_t M, std::int32_t N, std::int32_t P,
                const axis_weights& w, double eps, double* grad)
{
    return chosen_kernel_set(tv_pass3_kernel_table()).kernels(u, M, N, P, w, eps, grad);
}
