// calmpix: constrained TV denoising.
//
//   [u, iterations, gap] = calmpix(f, alpha, tol, L, eps, max_iter, schedule)
//
// Among the images within distance alpha of f, seeks one of least total
// variation. schedule 1 (after truncation) selects the quadratic weights,
// any other value the linear ones. An M x N x C f is an image of C
// channels (colour: C = 3), coupled in each pixel's TV term; an M x N one
// is solved as the grey image it is.
#include "mex.h"

#include "core/host_hooks.h"
#include "mex/mex_args.h"
#include "mex/mex_outputs.h"
#include "tv/solve_channels.h"

namespace {

const char* const module = "calmpix";

enum { IN_F, IN_ALPHA, IN_TOL, IN_L, IN_EPS, IN_MAX_ITER, IN_SCHEDULE, N_INPUTS };
enum { OUT_U, OUT_ITERATIONS, OUT_GAP, N_OUTPUTS };

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    if (nrhs != N_INPUTS)
        host_print("Should contain 7 input parameters but has %i\n", nrhs);
    host_flush();
    if (nrhs != N_INPUTS)
        return;

    std::int32_t M = 0;
    std::int32_t N = 0;
    std::int32_t C = 0;
    arg_real_array3(module, "f", prhs[IN_F], "channels", M, N, C);
    const double alpha = arg_scalar(module, "alpha", prhs[IN_ALPHA]);
    const double tol = arg_scalar(module, "tol", prhs[IN_TOL]);
    const double L = arg_scalar(module, "L", prhs[IN_L]);
    const double eps = arg_scalar(module, "eps", prhs[IN_EPS]);
    const std::int32_t max_iter = arg_int32(module, "max_iter", prhs[IN_MAX_ITER]);
    const std::int32_t schedule = arg_int32(module, "schedule", prhs[IN_SCHEDULE]);
    const double* f = mxGetPr(prhs[IN_F]);

    outputs_check_room(module, static_cast<std::size_t>(M) * static_cast<std::size_t>(N) *
                                       static_cast<std::size_t>(C) + 2);
    mxArray* out[N_OUTPUTS] = {};
    // The solver writes every entry of u.
    out[OUT_U] = outputs_make_array(M, N, C);
    out[OUT_ITERATIONS] = mxCreateDoubleMatrix(1, 1, mxREAL);
    out[OUT_GAP] = mxCreateDoubleMatrix(1, 1, mxREAL);
    outputs_check_made(module, out, N_OUTPUTS);

    const solve_status status =
        solve_denoise_channels(mxGetPr(out[OUT_U]), f, alpha, tol, L, eps, M, N, C, max_iter,
                               *mxGetPr(out[OUT_ITERATIONS]), *mxGetPr(out[OUT_GAP]),
                               schedule == 1 ? schedule_quadratic : schedule_linear);
    if (status == solve_no_memory)
        outputs_fail_no_memory(module, out, N_OUTPUTS);

    outputs_assign(nlhs, plhs, out, N_OUTPUTS);
}
