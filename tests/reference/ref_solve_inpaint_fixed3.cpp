/*
 * Fills a region of a volume by seeking the least total variation with the region inside a ball
 * around a constant, while the other voxels keep their f values. The TV pass still runs over the
 * whole volume, since the region's gradient depends on its surroundings, but the points y and z
 * and the accumulator hold region entries only. Each step measures value and dual value at u,
 * tests for a stop, builds both points in list order, blends them and scatters the result back
 * into u.
 */
#include "tests/reference/ref_solve_inpaint_fixed3.h"

#include "core/vec_kernels.h"
#include "core/work_storage.h"
#include "tests/reference/ref_tv_pass3.h"
#include "tv/ball_scale.h"
#include "tv/solve_frame.h"
#include "tv/volume.h"

solve_status ref_solve_inpaint_fixed3(double* u, const double* f, const std::int32_t* region_idx,
                                      const std::int32_t* data_idx, double region_radius,
                                      double region_centre, double tol, double L, double eps,
                                      std::int32_t M, std::int32_t N, std::int32_t P,
                                      const double spacing[3], std::int32_t n_region,
                                      std::int32_t n_data, std::int32_t max_iter,
                                      double& iterations, double& gap)
{
    const std::int32_t n = static_cast<std::int32_t>(volume_voxels(M, N, P));
    const axis_weights w = weights_of_spacing(spacing);
    const std::int32_t one = 1;
    const double L_centre = L * region_centre;

    frame_start();

    // Only the region moves, so the accumulator and both points are region
    // vectors; entry j belongs to pixel region_idx[j].
    double* grad = work_alloc(work_count(n));
    double* y = work_alloc(work_count(n_region));
    double* acc = work_alloc(work_count(n_region));
    double* z = work_alloc(work_count(n_region));
    double* region_tmp = work_alloc(work_count(n_region));
    double* data_tmp = work_alloc(work_count(n_data));
    double* f_data = work_alloc(work_count(n_data));
    // Checked once before the first write to u, so a storage failure leaves u untouched.
    const bool have_storage = grad && y && acc && z && region_tmp && data_tmp && f_data;

    double tv = 0.0;
    double dual = 0.0;
    std::int32_t i = 0;
    if (have_storage) {
        // Gives the voxels outside the region their final values; the loop writes to u only at
        // region_idx.
        for (std::int32_t p = 0; p < n; ++p)
            u[p] = f[p];
        for (std::int32_t j = 0; j < n_data; ++j)
            f_data[j] = f[data_idx[j]];
        for (std::int32_t j = 0; j < n_region; ++j)
            acc[j] = 0.0;
        double A = 0.5;
        double tau = 0.0;
        for (; i < max_iter; ++i) {
            tv = ref_tv_pass3(u, M, N, P, w, eps, grad);

            // Lower bound over the admitted images: the region part at its
            // least on the region ball, the observed pixels at their f values.
            dual = 0.0;
            for (std::int32_t j = 0; j < n_region; ++j) {
                region_tmp[j] = grad[region_idx[j]];
                dual = dual + region_tmp[j];
            }
            // For region gradients {1, 2, 3} and centre 2 the term is 6 * 2 = 12.
            dual = dual * region_centre;
            for (std::int32_t j = 0; j < n_data; ++j)
                data_tmp[j] = grad[data_idx[j]];
            const double inner = vec_dot(n_data, data_tmp, one, f_data, one);
            const double region_norm = vec_norm2(n_region, region_tmp, one);
            // The data voxels cannot move, so they add the plain product grad . f, and only the
            // region's ball lowers the bound.
            const double bracket = inner - region_radius * region_norm;
            dual = dual + bracket;
            if (frame_should_stop(tol, tv, dual))
                break;

            // Gradient-step point: the region ball's point nearest to
            // u - grad/L, from the vector L*(u - grad/L - centre).
            for (std::int32_t j = 0; j < n_region; ++j) {
                const std::int32_t r = region_idx[j];
                region_tmp[j] = (L * u[r] - grad[r]) - L_centre;
            }
            // One scale for the whole vector keeps its direction, so y lies on the line from the
            // centre to u - grad/L.
            double s = ball_scale(region_tmp, n_region, region_radius, L);
            for (std::int32_t j = 0; j < n_region; ++j)
                y[j] = s * region_tmp[j] + region_centre;

            const double a_i = schedule_weight(schedule_linear, i);
            // region_tmp holds the step vector at this point, so the gradient is gathered a second
            // time.
            for (std::int32_t j = 0; j < n_region; ++j)
                region_tmp[j] = grad[region_idx[j]];
            vec_axpy(n_region, a_i, region_tmp, one, acc, one);

            // Point from the accumulator: the region ball's point nearest to
            // centre - acc/L.
            for (std::int32_t j = 0; j < n_region; ++j)
                region_tmp[j] = -acc[j];
            s = ball_scale(region_tmp, n_region, region_radius, L);
            for (std::int32_t j = 0; j < n_region; ++j)
                z[j] = s * region_tmp[j] + region_centre;

            frame_advance(schedule_linear, i, A, tau);
            // region_tmp is free again once z is built, so it receives the blend.
            frame_blend(region_tmp, z, y, tau, n_region);
            for (std::int32_t j = 0; j < n_region; ++j)
                u[region_idx[j]] = region_tmp[j];
        }
    }

    work_release(f_data);
    work_release(data_tmp);
    work_release(region_tmp);
    work_release(z);
    work_release(acc);
    work_release(y);
    work_release(grad);
    // Runs after the releases, whether the loop ended by the stop test, by the cap or was skipped.
    const bool interrupted = frame_finish();
    return frame_results(have_storage, interrupted, i, tv, dual, iterations, gap);
}
