// pixtv_alpha: the alpha of calmpix chosen from the data.
//
//   [alpha, u] = pixtv_alpha(f, sigma, tol, L, eps, max_iter, schedule)
//
// The radius that minimises Stein's unbiased risk estimate of the error of
// calmpix(f, alpha, tol, L, eps, max_iter, schedule) for Gaussian noise of
// standard deviation sigma (tv/choose_alpha.h); u is that restoration.
// Every input after f may be left out or given as []: sigma is then
// estimated (core/noise_sigma.h), and the others take the values the help
// recommends (eps 0.01, L 8/eps, tol numel(f)*eps/4, max_iter 2000, the
// quadratic schedule).
#include "mex.h"

#include <cmath>
#include <cstdint>

#include "core/noise_sigma.h"
#include "mex/mex_args.h"
#include "mex/mex_error.h"
#include "mex/mex_outputs.h"
#include "tv/choose_alpha.h"

namespace {

const char* const module = "pixtv_alpha";

enum { IN_F, IN_SIGMA, IN_TOL, IN_L, IN_EPS, IN_MAX_ITER, IN_SCHEDULE, MAX_INPUTS };
enum { OUT_ALPHA, OUT_U, N_OUTPUTS };

// Whether input k was given and is not [].
bool given(int nrhs, const mxArray* prhs[], int k)
{
    return nrhs > k && !(mxIsDouble(prhs[k]) && mxIsEmpty(prhs[k]));
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    if (nrhs < 1)
        raise_error(module, "notEnoughInputs", "needs the image f: alpha = pixtv_alpha(f)");
    if (nrhs > MAX_INPUTS)
        raise_error(module, "tooManyInputs",
                    "takes at most 7 inputs, f, sigma, tol, L, eps, max_iter and schedule, "
                    "but %d were given",
                    nrhs);
    if (nlhs > N_OUTPUTS)
        raise_error(module, "tooManyOutputs",
                    "has two outputs, alpha and u, but %d were asked for", nlhs);

    std::int32_t M = 0, N = 0;
    arg_real_matrix(module, "f", prhs[IN_F], M, N);
    if (M == 0 || N == 0)
        raise_error(module, "badInput", "input f must not be empty");
    const double n = static_cast<double>(M) * static_cast<double>(N);
    const bool estimate = !given(nrhs, prhs, IN_SIGMA);
    double sigma = estimate ? 0.0 : arg_scalar(module, "sigma", prhs[IN_SIGMA]);
    if (!estimate && !(sigma > 0.0 && std::isfinite(sigma)))
        raise_error(module, "badInput", "input sigma must be a finite number > 0, but %g was given",
                    sigma);
    const double eps = given(nrhs, prhs, IN_EPS) ? arg_scalar(module, "eps", prhs[IN_EPS]) : 0.01;
    const double L = given(nrhs, prhs, IN_L) ? arg_scalar(module, "L", prhs[IN_L]) : 8.0 / eps;
    const double tol =
        given(nrhs, prhs, IN_TOL) ? arg_scalar(module, "tol", prhs[IN_TOL]) : n * eps / 4.0;
    const std::int32_t max_iter =
        given(nrhs, prhs, IN_MAX_ITER) ? arg_int32(module, "max_iter", prhs[IN_MAX_ITER]) : 2000;
    const std::int32_t schedule =
        given(nrhs, prhs, IN_SCHEDULE) ? arg_int32(module, "schedule", prhs[IN_SCHEDULE]) : 1;
    const double* f = mxGetPr(prhs[IN_F]);

    if (estimate) {
        if (noise_patch_count(M, N, 1) < noise_min_patches)
            raise_error(module, "tooSmall",
                        "input f is %dx%d, too small to estimate the noise from (at least "
                        "%dx%d pixels for a square image); give sigma",
                        static_cast<int>(M), static_cast<int>(N),
                        static_cast<int>(noise_min_square_side),
                        static_cast<int>(noise_min_square_side));
        if (noise_sigma(f, M, N, 1, sigma) == noise_no_memory)
            raise_error(module, "outOfMemory", "not enough memory for the noise estimate");
        if (!(sigma > 0.0 && std::isfinite(sigma)))
            raise_error(module, "noNoise",
                        "the noise estimate of f is %g, so there is no noise to remove; give "
                        "sigma",
                        sigma);
    }

    outputs_check_room(module, static_cast<std::size_t>(M) * static_cast<std::size_t>(N) + 1);
    mxArray* out[N_OUTPUTS] = {};
    out[OUT_ALPHA] = mxCreateDoubleMatrix(1, 1, mxREAL);
    // choose_alpha writes every pixel of u.
    out[OUT_U] = outputs_make_image(M, N);
    outputs_check_made(module, out, N_OUTPUTS);

    alpha_choice choice;
    const alpha_status status =
        choose_alpha(mxGetPr(out[OUT_U]), f, sigma, tol, L, eps, M, N, max_iter,
                     schedule == 1 ? schedule_quadratic : schedule_linear, alpha_search{},
                     choice);
    if (status == alpha_no_memory)
        outputs_fail_no_memory(module, out, N_OUTPUTS);
    *mxGetPr(out[OUT_ALPHA]) = choice.alpha;
    outputs_assign(nlhs, plhs, out, N_OUTPUTS);
}
