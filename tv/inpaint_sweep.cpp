#include "tv/inpaint_sweep.h"

#include "tv/inpaint_terms.h"
#include "tv/tv_pass_kernels.h"

kernel_table<inpaint_kernels> inpaint_kernel_table()
{
    static const kernel_set<inpaint_kernels> sets[] = {
#if defined(PIXTV_HAVE_X86_KERNELS)
        {"avx2", kernel_need::avx2,
         {fixed_sweep_avx2, fixed_blend_avx2, balls_sweep_avx2, balls_blend_avx2, true, true}},
#endif
        {"portable", kernel_need::baseline,
         {fixed_sweep_portable, fixed_blend_portable, balls_sweep_portable, balls_blend_portable,
          false, false}},
    };
    return kernel_table<inpaint_kernels>{"inpainting", sets, sizeof sets / sizeof sets[0]};
}

bool increasing(const std::int32_t* idx, std::int32_t count, bool strict)
{
    for (std::int32_t j = 1; j < count; ++j)
        if (idx[j] < idx[j - 1] || (strict && idx[j] == idx[j - 1]))
            return false;
    return true;
}

void fixed_sweep_portable(double* u, const double* f, const inpaint_lists& lists,
                          const fixed_work& work, std::int32_t M, std::int32_t N,
                          const inpaint_consts& k, const fixed_blend& blend, fixed_sums& sums)
{
    if (blend.pending)
        fixed_blend_portable(u, lists, work, blend);
    // The chains live in a local: stores into step and acc could otherwise
    // alias `sums` and force every add through memory.
    fixed_sums s{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    s.tv = tv_pass_portable(u, M, N, k.eps, work.grad, work.scratch);
    const double* grad = work.grad;
    list_cursor region{lists.region_idx, lists.n_region, 0};
    take_remaining_entries(region, [&](std::int32_t j, std::int32_t r) {
        fixed_region_entry(grad[r], u[r], work.step[j], work.acc[j], k, s);
    });
    list_cursor data{lists.data_idx, lists.n_data, 0};
    take_remaining_entries(data, [&](std::int32_t, std::int32_t d) {
        fixed_data_entry(grad[d], f[d], s);
    });
    sums = s;
}

void fixed_blend_portable(double* u, const inpaint_lists& lists, const fixed_work& work,
                          const fixed_blend& blend)
{
    for (std::int32_t j = 0; j < lists.n_region; ++j)
        u[lists.region_idx[j]] = fixed_blended(work.step[j], work.acc[j], blend);
}

void balls_blend_portable(double* u, const double* f, const balls_work& work, std::int32_t n,
                          const balls_blend& blend)
{
    for (std::int32_t p = 0; p < n; ++p)
        u[p] = balls_blended(work.in_data[p] != 0, u[p], work.grad[p], f[p], work.acc[p], blend);
}

void balls_sweep_portable(double* u, const double* f, const inpaint_lists& lists,
                          const balls_work& work, std::int32_t M, std::int32_t N,
                          const inpaint_consts& k, const balls_blend& blend, balls_sums& sums)
{
    const std::int32_t n = M * N;
    // The blend reads the previous gradient, so it runs before tv_pass.
    if (blend.pending)
        balls_blend_portable(u, f, work, n, blend);
    balls_sums s{};
    s.tv = tv_pass_portable(u, M, N, k.eps, work.grad, work.scratch);
    const double* grad = work.grad;
    double* acc = work.acc;
    for (std::int32_t p = 0; p < n; ++p)
        acc[p] = k.a_i * grad[p] + acc[p];
    list_cursor region{lists.region_idx, lists.n_region, 0};
    take_remaining_entries(region, [&](std::int32_t, std::int32_t r) {
        balls_region_entry(grad[r], u[r], acc[r], k, s);
    });
    list_cursor data{lists.data_idx, lists.n_data, 0};
    take_remaining_entries(data, [&](std::int32_t, std::int32_t d) {
        balls_data_entry(grad[d], u[d], f[d], acc[d], k, s);
    });
    sums = s;
}
