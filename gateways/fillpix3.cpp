// fillpix3: TV inpainting of volumes.
//
//   [u, iterations, gap] = fillpix3(f, region_idx, data_idx, data_radius,
//                                   region_radius, region_centre, tol, L, eps,
//                                   max_iter[, spacing])
//
// fillpix for an M x N x P volume whose voxels measure spacing = (h_r, h_c,
// h_s) along rows, columns and slices (1, 1, 1 when not given; (h_r, h_c)
// for a 2-D f, a volume of one slice). Every voxel is the base of a term of
// the total variation, those on the far edges too.
//
// The lists are 1-based voxel indices, int32 or whole doubles, of any shape.
// They are only read: the solvers get 0-based copies of the gateway's own.
#include <cstddef>
#include <cstdint>

#include "mex.h"

#include "mex/gateway_storage.h"
#include "mex/mex_args.h"
#include "mex/mex_index_cover.h"
#include "mex/mex_index_list.h"
#include "mex/mex_outputs.h"
#include "tv/solve_inpaint_balls3.h"
#include "tv/solve_inpaint_fixed3.h"

namespace {

const char* const module = "fillpix3";
const char* const usage =
    "[u, iterations, gap] = fillpix3(f, region_idx, data_idx, data_radius, region_radius, "
    "region_centre, tol, L, eps, max_iter[, spacing])";

enum {
    IN_F,
    IN_REGION_IDX,
    IN_DATA_IDX,
    IN_DATA_RADIUS,
    IN_REGION_RADIUS,
    IN_REGION_CENTRE,
    IN_TOL,
    IN_L,
    IN_EPS,
    IN_MAX_ITER,
    IN_SPACING,
    N_INPUTS
};
enum { OUT_U, OUT_ITERATIONS, OUT_GAP, N_OUTPUTS };

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    arg_counts(module, usage, nlhs, nrhs, IN_SPACING, N_INPUTS, N_OUTPUTS);

    // Every input's class and shape before any input's data.
    std::int32_t M = 0, N = 0, P = 0;
    arg_real_array3(module, "f", prhs[IN_F], "slices", M, N, P);
    // At most 2^31 - 1, checked by arg_real_array3.
    const std::int32_t n = M * N * P;
    const std::int32_t n_region =
        arg_index_list_count(module, "region_idx", prhs[IN_REGION_IDX], voxel_words);
    const std::int32_t n_data =
        arg_index_list_count(module, "data_idx", prhs[IN_DATA_IDX], voxel_words);
    const double data_radius = arg_scalar(module, "data_radius", prhs[IN_DATA_RADIUS]);
    const double region_radius = arg_scalar(module, "region_radius", prhs[IN_REGION_RADIUS]);
    const double region_centre = arg_scalar(module, "region_centre", prhs[IN_REGION_CENTRE]);
    const double tol = arg_scalar(module, "tol", prhs[IN_TOL]);
    const double L = arg_scalar(module, "L", prhs[IN_L]);
    const double eps = arg_scalar(module, "eps", prhs[IN_EPS]);
    const std::int32_t max_iter = arg_int32(module, "max_iter", prhs[IN_MAX_ITER]);
    double spacing[3] = {1.0, 1.0, 1.0};
    if (nrhs > IN_SPACING)
        arg_spacing(module, "spacing", prhs[IN_SPACING], P, spacing);
    // True for +0 and -0, false for NaN.
    const bool fixed_data = data_radius == 0.0;
    if (fixed_data) {
        arg_index_list(module, "region_idx", prhs[IN_REGION_IDX], n, voxel_words);
        arg_index_list(module, "data_idx", prhs[IN_DATA_IDX], n, voxel_words);
    } else {
        check_lists_cover(module, prhs[IN_REGION_IDX], prhs[IN_DATA_IDX], n, voxel_words);
    }
    const double* f = mxGetPr(prhs[IN_F]);

    outputs_check_room(module, static_cast<std::size_t>(n) + 2);
    mxArray* out[N_OUTPUTS] = {};
    // The solver writes every voxel of u.
    out[OUT_U] = outputs_make_array(M, N, P);
    out[OUT_ITERATIONS] = mxCreateDoubleMatrix(1, 1, mxREAL);
    out[OUT_GAP] = mxCreateDoubleMatrix(1, 1, mxREAL);
    outputs_check_made(module, out, N_OUTPUTS);

    // Obtained after the outputs, since a host may leave the module from
    // inside mxCreateDoubleMatrix; from here on nothing raises while they
    // are held.
    std::int32_t* region_idx = index_list_storage(n_region);
    std::int32_t* data_idx = region_idx == nullptr ? nullptr : index_list_storage(n_data);
    if (data_idx == nullptr) {
        gateway_release(region_idx);
        outputs_fail_no_memory(module, out, N_OUTPUTS);
    }
    index_list_to_zero_based(prhs[IN_REGION_IDX], region_idx);
    index_list_to_zero_based(prhs[IN_DATA_IDX], data_idx);

    double* u = mxGetPr(out[OUT_U]);
    double& iterations = *mxGetPr(out[OUT_ITERATIONS]);
    double& gap = *mxGetPr(out[OUT_GAP]);
    const solve_status status =
        fixed_data
            ? solve_inpaint_fixed3(u, f, region_idx, data_idx, region_radius, region_centre,
                                   tol, L, eps, M, N, P, spacing, n_region, n_data, max_iter,
                                   iterations, gap)
            : solve_inpaint_balls3(u, f, region_idx, data_idx, data_radius, region_radius,
                                   region_centre, tol, L, eps, M, N, P, spacing, n_region,
                                   n_data, max_iter, iterations, gap);
    gateway_release(data_idx);
    gateway_release(region_idx);
    if (status == solve_no_memory)
        outputs_fail_no_memory(module, out, N_OUTPUTS);

    outputs_assign(nlhs, plhs, out, N_OUTPUTS);
}
