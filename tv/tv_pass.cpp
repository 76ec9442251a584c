#include "tv/tv_pass.h"

#include <cstddef>
#include <cstdint>

#include "core/kernel_target.h"
#include "core/lanes4.h"
#include "tv/tv_pass_kernels.h"
#include "tv/tv_terms.h"

#define PIXTV_KERNEL_SOURCE_1 "tv/tv_terms_each_set.h"
#define PIXTV_KERNEL_SOURCE_2 "tv/tv_pass_each_set.h"
#include "core/each_kernel_set.h"

kernel_table<tv_pass_fn> tv_pass_kernel_table()
{
    static const kernel_set<tv_pass_fn> sets[] = {
#if defined(PIXTV_HAVE_AVX2_SET)
        {"avx2", kernel_need::avx2, kernels_avx2::tv_pass_lanes},
#endif
        {"portable", kernel_need::baseline, kernels_portable::tv_pass_lanes},
    };
    return kernel_table<tv_pass_fn>{"tv_pass", sets, sizeof sets / sizeof sets[0]};
}

double tv_pass(const double* u, std::int32_t M, std::int32_t N, double eps,
               double* grad, double* diff_scratch)
{
    return chosen_kernel_set(tv_pass_kernel_table()).kernels(u, M, N, eps, grad, diff_scratch);
}
