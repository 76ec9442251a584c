/*
 * Runs a volume pass through the kernel that chosen_kernel_set picks from the table of sets; the
 * choice is asked for anew on every call.
 */
#include "tv/tv_pass3.h"

#include <cstdint>

#include "tv/tv_pass3_each_set.h"
#include "tv/tv_pass3_kernels.h"

kernel_table<tv_pass3_fn> tv_pass3_kernel_table()
{
    static const kernel_set<tv_pass3_fn> sets[] = {PIXTV_KERNEL_SETS(tv_pass3_set_kernels)};
    return kernel_table_of("tv_pass3", sets);
}

double tv_pass3(const double* u, std::int32_t M, std::int32_t N, std::int32_t P,
                const axis_weights& w, double eps, double* grad)
{
    return chosen_kernel_set(tv_pass3_kernel_table()).kernels(u, M, N, P, w, eps, grad);
}
