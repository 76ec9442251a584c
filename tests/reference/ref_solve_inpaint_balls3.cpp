/*
 * Fills a region of a volume while letting the data voxels move a little, seeking the least total
 * variation with each part inside its own ball. Each step takes value and gradient at u, adds up a
 * dual value from the two parts, and tests for a stop. It then gathers each list, scales it into
 * its ball and scatters it into y, does the same from the accumulated gradients into z, and blends
 * both over the whole volume into u. The kernels need contiguous vectors, which is why the lists
 * are gathered and scattered.
 */
#include "tests/reference/ref_solve_inpaint_balls3.h"

#include "core/vec_kernels.h"
#include "core/work_storage.h"
#include "tests/reference/ref_tv_pass3.h"
#include "tv/ball_scale.h"
#include "tv/solve_frame.h"
#include "tv/volume.h"

solve_status ref_solve_inpaint_balls3(double* u, const double* f, const std::int32_t* region_idx,
                                      const std::int32_t* data_idx, double data_radius,
                                      double region_radius, double region_centre, double tol,
                                      double L, double eps, std::int32_t M, std::int32_t N,
                                      std::int32_t P, const double spacing[3],
                                      std::int32_t n_region, std::int32_t n_data,
                                      std::int32_t max_iter, double& iterations, double& gap)
{
    const std::int32_t n = static_cast<std::int32_t>(volume_voxels(M, N, P));
    const axis_weights w = weights_of_spacing(spacing);
    const std::int32_t one = 1;
    // One centre value serves the whole region, so its product with L is formed once.
    const double L_centre = L * region_centre;

    frame_start();

    // Every pixel moves, so the accumulator and both points are full images;
    // region_tmp and data_tmp gather one list each for the kernels.
    double* grad = work_alloc(work_count(n));
    // y and z are filled only at listed voxels, yet the blend reads all n entries, so the two
    // lists must together name every voxel.
    double* y = work_alloc(work_count(n));
    double* acc = work_alloc(work_count(n));
    double* z = work_alloc(work_count(n));
    double* region_tmp = work_alloc(work_count(n_region));
    double* data_tmp = work_alloc(work_count(n_data));
    double* f_data = work_alloc(work_count(n_data));
    // A single failed block skips the whole solve; the releases and frame_finish below still run.
    const bool have_storage = grad && y && acc && z && region_tmp && data_tmp && f_data;

    double tv = 0.0;
    double dual = 0.0;
    std::int32_t i = 0;
    if (have_storage) {
        for (std::int32_t p = 0; p < n; ++p) {
            acc[p] = 0.0;
            u[p] = f[p];
        }
        for (std::int32_t j = 0; j < n_data; ++j)
            f_data[j] = f[data_idx[j]];
        double A = 0.5;
        double tau = 0.0;
        for (; i < max_iter; ++i) {
            tv = ref_tv_pass3(u, M, N, P, w, eps, grad);

            // Lower bound over the admitted images: each part at its least on
            // its own ball.
            dual = 0.0;
            for (std::int32_t j = 0; j < n_region; ++j) {
                region_tmp[j] = grad[region_idx[j]];
                dual = dual + region_tmp[j];
            }
            // The region's sum is multiplied by the centre once, after the loop. Gradients {3, 4}
            // with centre 2 give 14; the norm 5 with radius 1 then lowers the region's part to 9.
            dual = dual * region_centre;
            for (std::int32_t j = 0; j < n_data; ++j)
                data_tmp[j] = grad[data_idx[j]];
            const double inner = vec_dot(n_data, data_tmp, one, f_data, one);
            const double region_norm = vec_norm2(n_region, region_tmp, one);
            const double data_norm = vec_norm2(n_data, data_tmp, one);
            // Kept in this grouping because the order of the subtractions decides the rounding.
            const double bracket =
                (inner - region_radius * region_norm) - data_radius * data_norm;
            dual = dual + bracket;
            if (frame_should_stop(tol, tv, dual))
                break;

            // Gradient-step point: part by part the nearest point of each ball
            // to u - grad/L. Both scales are measured before y is written; the
            // data part is written last, so it wins at pixels in both lists.
            for (std::int32_t j = 0; j < n_region; ++j) {
                const std::int32_t r = region_idx[j];
                // With L = 2, u = 5, grad = 4 and centre 1 this is (10 - 4) - 2 = 4, which is L
                // times the distance 2 from the centre to u - grad/L = 3.
                region_tmp[j] = (L * u[r] - grad[r]) - L_centre;
            }
            for (std::int32_t j = 0; j < n_data; ++j) {
                const std::int32_t d = data_idx[j];
                data_tmp[j] = L * (u[d] - f[d]) - grad[d];
            }
            double s_region = ball_scale(region_tmp, n_region, region_radius, L);
            double s_data = ball_scale(data_tmp, n_data, data_radius, L);
            for (std::int32_t j = 0; j < n_region; ++j)
                y[region_idx[j]] = s_region * region_tmp[j] + region_centre;
            for (std::int32_t j = 0; j < n_data; ++j) {
                const std::int32_t d = data_idx[j];
                y[d] = s_data * data_tmp[j] + f[d];
            }

            const double a_i = schedule_weight(schedule_linear, i);
            // Must precede the gathers below, so that z already includes this step's gradient.
            vec_axpy(n, a_i, grad, one, acc, one);

            // Point from the accumulator: part by part the nearest point of
            // each ball to its centre minus acc/L.
            for (std::int32_t j = 0; j < n_region; ++j)
                region_tmp[j] = -acc[region_idx[j]];
            for (std::int32_t j = 0; j < n_data; ++j)
                data_tmp[j] = -acc[data_idx[j]];
            // The scales are measured again because region_tmp and data_tmp now hold the negated
            // sums.
            s_region = ball_scale(region_tmp, n_region, region_radius, L);
            s_data = ball_scale(data_tmp, n_data, data_radius, L);
            for (std::int32_t j = 0; j < n_region; ++j)
                z[region_idx[j]] = s_region * region_tmp[j] + region_centre;
            for (std::int32_t j = 0; j < n_data; ++j) {
                const std::int32_t d = data_idx[j];
                z[d] = f[d] + s_data * data_tmp[j];
            }

            frame_advance(schedule_linear, i, A, tau);
            // u is overwritten in place; y and z are finished by now and are not needed in the
            // next step.
            frame_blend(u, z, y, tau, n);
        }
    }

    work_release(f_data);
    work_release(data_tmp);
    work_release(region_tmp);
    work_release(z);
    work_release(acc);
    work_release(y);
    work_release(grad);
    // Its result is kept because an interrupted solve has to reach frame_results as such.
    const bool interrupted = frame_finish();
    return frame_results(have_storage, interrupted, i, tv, dual, iterations, gap);
}
