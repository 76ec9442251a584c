// calmpix3: constrained TV denoising of volumes.
//
//   [u, iterations, gap] = calmpix3(f, alpha, tol, L, eps, max_iter, schedule[, spacing])
//
// calmpix for an M x N x P volume whose voxels measure spacing = (h_r, h_c,
// h_s) along rows, columns and slices (1, 1, 1 when not given; (h_r, h_c)
// for a 2-D f, a volume of one slice). Every voxel is the base of a term of
// the total variation, those on the far edges too.
#include <cstddef>
#include <cstdint>

#include "mex.h"

#include "mex/mex_args.h"
#include "mex/mex_outputs.h"
#include "tv/solve_denoise3.h"

namespace {

const char* const module = "calmpix3";
const char* const usage =
    "[u, iterations, gap] = calmpix3(f, alpha, tol, L, eps, max_iter, schedule[, spacing])";

enum { IN_F, IN_ALPHA, IN_TOL, IN_L, IN_EPS, IN_MAX_ITER, IN_SCHEDULE, IN_SPACING, N_INPUTS };
enum { OUT_U, OUT_ITERATIONS, OUT_GAP, N_OUTPUTS };

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    arg_counts(module, usage, nlhs, nrhs, IN_SPACING, N_INPUTS, N_OUTPUTS);

    std::int32_t M = 0, N = 0, P = 0;
    arg_real_array3(module, "f", prhs[IN_F], "slices", M, N, P);
    const double alpha = arg_scalar(module, "alpha", prhs[IN_ALPHA]);
    const double tol = arg_scalar(module, "tol", prhs[IN_TOL]);
    const double L = arg_scalar(module, "L", prhs[IN_L]);
    const double eps = arg_scalar(module, "eps", prhs[IN_EPS]);
    const std::int32_t max_iter = arg_int32(module, "max_iter", prhs[IN_MAX_ITER]);
    const std::int32_t schedule = arg_int32(module, "schedule", prhs[IN_SCHEDULE]);
    double spacing[3] = {1.0, 1.0, 1.0};
    if (nrhs > IN_SPACING)
        arg_spacing(module, "spacing", prhs[IN_SPACING], P, spacing);
    const double* f = mxGetPr(prhs[IN_F]);

    const std::size_t n = static_cast<std::size_t>(M) * static_cast<std::size_t>(N) *
                          static_cast<std::size_t>(P);
    outputs_check_room(module, n + 2);
    mxArray* out[N_OUTPUTS] = {};
    // The solver writes every voxel of u.
    out[OUT_U] = outputs_make_array(M, N, P);
    out[OUT_ITERATIONS] = mxCreateDoubleMatrix(1, 1, mxREAL);
    out[OUT_GAP] = mxCreateDoubleMatrix(1, 1, mxREAL);
    outputs_check_made(module, out, N_OUTPUTS);

    const solve_status status =
        solve_denoise3(mxGetPr(out[OUT_U]), f, alpha, tol, L, eps, M, N, P, spacing, max_iter,
                       *mxGetPr(out[OUT_ITERATIONS]), *mxGetPr(out[OUT_GAP]),
                       schedule == 1 ? schedule_quadratic : schedule_linear);
    if (status == solve_no_memory)
        outputs_fail_no_memory(module, out, N_OUTPUTS);

    outputs_assign(nlhs, plhs, out, N_OUTPUTS);
}
