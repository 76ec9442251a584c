/*
 * Searches for the volume of least total variation within distance alpha of f, with the voxel
 * spacing entering through the axis weights of the TV pass. A constant answer returns at once;
 * otherwise each step measures value, gradient and dual value at u, tests for a stop, and blends a
 * gradient-step point with one built from all gradients so far. The outcome of storage,
 * interruption and iteration is turned into the status at the end.
 */
#include "tests/reference/ref_solve_denoise3.h"

#include "core/vec_kernels.h"
#include "core/work_storage.h"
#include "tests/reference/ref_tv_pass3.h"
#include "tv/ball_scale.h"
#include "tv/denoise_constant.h"
#include "tv/volume.h"

solve_status ref_solve_denoise3(double* u, const double* f, double alpha, double tol, double L,
                                double eps, std::int32_t M, std::int32_t N, std::int32_t P,
                                const double spacing[3], std::int32_t max_iter,
                                double& iterations, double& gap, weight_schedule schedule)
{
    // Narrowed to 32 bits: 1024 * 1024 * 2048 voxels is 2^31, already one too many.
    const std::int32_t n = static_cast<std::int32_t>(volume_voxels(M, N, P));
    const std::int32_t one = 1;
    const double neg_L = -L;
    const axis_weights w = weights_of_spacing(spacing);
    const std::size_t count = work_count(n);

    double c = 0.0;
    // A cap of 0 skips the test, so u ends as f and not as the constant.
    if (max_iter > 0 && constant_in_ball(f, n, alpha, c)) {
        for (std::int32_t p = 0; p < n; ++p)
            u[p] = c;
        iterations = 0.0;
        gap = 0.0;
        return solve_ok;
    }

    frame_start();

    double* grad = work_alloc(count);
    double* y = work_alloc(count);
    double* acc = work_alloc(count);
    double* z = work_alloc(count);
    double* tmp = work_alloc(count);
    const bool have_storage = grad && y && acc && z && tmp;

    double tv = 0.0;
    double dual = 0.0;
    std::int32_t i = 0;
    if (have_storage) {
        for (std::int32_t p = 0; p < n; ++p) {
            acc[p] = 0.0;
            u[p] = f[p];
        }
        double A = 0.5;
        double tau = 0.0;
        for (; i < max_iter; ++i) {
            tv = ref_tv_pass3(u, M, N, P, w, eps, grad);
            const double inner = vec_dot(n, grad, one, f, one);
            const double norm = vec_norm2(n, grad, one);
            // Taken at the same u as tv, so the two can be compared.
            dual = inner - alpha * norm;
            if (frame_should_stop(tol, tv, dual))
                break;

            // Gradient-step point: y = f + s * (grad + (-L) u + L f).
            for (std::int32_t p = 0; p < n; ++p)
                tmp[p] = grad[p];
            vec_axpy(n, neg_L, u, one, tmp, one);
            vec_axpy(n, L, f, one, tmp, one);
            double s = -ball_scale(tmp, n, alpha, L);
            for (std::int32_t p = 0; p < n; ++p)
                y[p] = f[p];
            vec_axpy(n, s, tmp, one, y, one);

            const double a_i = schedule_weight(schedule, i);
            vec_axpy(n, a_i, grad, one, acc, one);

            for (std::int32_t p = 0; p < n; ++p)
                z[p] = f[p];
            // acc is a sum of gradients and z must move against it, hence the minus.
            s = -ball_scale(acc, n, alpha, L);
            vec_axpy(n, s, acc, one, z, one);

            frame_advance(schedule, i, A, tau);
            frame_blend(u, z, y, tau, n);
        }
    }

    work_release(tmp);
    work_release(z);
    work_release(acc);
    work_release(y);
    work_release(grad);
    // Called on every path that reached frame_start, also when storage failed.
    const bool interrupted = frame_finish();
    return frame_results(have_storage, interrupted, i, tv, dual, iterations, gap);
}
