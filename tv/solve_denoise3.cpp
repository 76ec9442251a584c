#include "tv/solve_denoise3.h"

#include <cmath>
#include <cstddef>

#include "core/work_storage.h"
#include "tv/ball_scale_norm.h"
#include "tv/denoise_constant.h"
#include "tv/tv_pass3.h"
#include "tv/volume.h"

solve_status solve_denoise3(double* u, const double* f, double alpha, double tol, double L,
                            double eps, std::int32_t M, std::int32_t N, std::int32_t P,
                            const double spacing[3], std::int32_t max_iter, double& iterations,
                            double& gap, weight_schedule schedule)
{
    const std::int64_t n = volume_voxels(M, N, P);
    if (n < 0)
        return solve_no_memory;
    const double neg_L = -L;
    const axis_weights w = weights_of_spacing(spacing);
    const std::size_t count = static_cast<std::size_t>(n);

    double c = 0.0;
    if (constant_in_ball(f, n, alpha, c)) {
        for (std::int64_t p = 0; p < n; ++p)
            u[p] = c;
        iterations = 0.0;
        gap = 0.0;
        return solve_ok;
    }

    frame_start();

    double* grad = work_alloc(count);
    double* acc = work_alloc(count);
    double* tmp = work_alloc(count);
    const bool have_storage = grad && acc && tmp;

    double tv = 0.0;
    double dual = 0.0;
    std::int32_t i = 0;
    if (have_storage) {
        for (std::int64_t p = 0; p < n; ++p) {
            acc[p] = 0.0;
            u[p] = f[p];
        }
        double A = 0.5;
        double tau = 0.0;
        for (; i < max_iter; ++i) {
            tv = tv_pass3(u, M, N, P, w, eps, grad);
            double inner = 0.0, grad_sq = 0.0;
            for (std::int64_t p = 0; p < n; ++p)
                inner = inner + grad[p] * f[p];
            for (std::int64_t p = 0; p < n; ++p)
                grad_sq = grad_sq + grad[p] * grad[p];
            dual = inner - alpha * std::sqrt(grad_sq);
            if (frame_should_stop(tol, tv, dual))
                break;

            // tmp = L f + ((-L) u + grad); y = s tmp + f.
            double tmp_sq = 0.0;
            for (std::int64_t p = 0; p < n; ++p) {
                tmp[p] = L * f[p] + (neg_L * u[p] + grad[p]);
                tmp_sq = tmp_sq + tmp[p] * tmp[p];
            }
            const double s_y = -ball_scale_of_norm(std::sqrt(tmp_sq), alpha, L);

            const double a_i = schedule_weight(schedule, i);
            double acc_sq = 0.0;
            for (std::int64_t p = 0; p < n; ++p) {
                acc[p] = a_i * grad[p] + acc[p];
                acc_sq = acc_sq + acc[p] * acc[p];
            }
            // z = s_z acc + f.
            const double s_z = -ball_scale_of_norm(std::sqrt(acc_sq), alpha, L);

            frame_advance(schedule, i, A, tau);
            const double complement = 1.0 - tau;
            for (std::int64_t p = 0; p < n; ++p) {
                const double y = s_y * tmp[p] + f[p];
                const double z = s_z * acc[p] + f[p];
                const double tau_z = tau * z;
                u[p] = complement * y + tau_z;
            }
        }
    }

    work_release(tmp);
    work_release(acc);
    work_release(grad);
    frame_finish();
    return frame_results(have_storage, i, tv, dual, iterations, gap);
}
