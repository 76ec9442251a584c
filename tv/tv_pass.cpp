/*
 * Forwards each tv_pass call to the kernel that chosen_kernel_set picks from a table of kernel
 * sets, whose entries all share the tv_pass_fn signature.
 */
#include "tv/tv_pass.h"

#include <cstdint>

#include "tv/tv_pass_each_set.h"
#include "tv/tv_pass_kernels.h"

kernel_table<tv_pass_fn> tv_pass_kernel_table()
{
    static const kernel_set<tv_pass_fn> sets[] = {PIXTV_KERNEL_SETS(tv_pass_set_kernels)};
    return kernel_table_of("tv_pass", sets);
}

double tv_pass(const double* u, std::int32_t M, std::int32_t N, double eps,
               double* grad, double* diff_scratch)
{
    return chosen_kernel_set(tv_pass_kernel_table()).kernels(u, M, N, eps, grad, diff_scratch);
}
