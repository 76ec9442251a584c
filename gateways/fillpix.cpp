// fillpix: TV inpainting.
//
//   [u, iterations, gap] = fillpix(f, region_idx, data_idx, data_radius,
//                                  region_radius, region_centre, tol, L, eps,
//                                  max_iter)
//
// Fills in the pixels listed in region_idx, which as one vector stay within
// region_radius of the constant region_centre, with least total variation.
// The pixels listed in data_idx are the observed ones: a data_radius of
// exactly zero (+0 or -0) holds them at their values in f; any other value
// lets them move, as one vector, within data_radius of those values, and then
// every pixel must be listed at least once.
//
// The lists are 1-based pixel indices, int32 or whole doubles, of any shape.
// They are only read: the solvers get 0-based copies of the gateway's own.
//
// An M x N x C f is an image of C channels (colour: C = 3), coupled in each
// pixel's TV term: the lists still name pixels (1 ... M*N), each in every
// channel, and region_centre is one value for all channels or C values,
// one per channel.
#include <cstdint>

#include "mex.h"

#include "core/host_hooks.h"
#include "mex/gateway_storage.h"
#include "mex/mex_args.h"
#include "mex/mex_error.h"
#include "mex/mex_index_cover.h"
#include "mex/mex_index_list.h"
#include "mex/mex_outputs.h"
#include "tv/solve_channels.h"

namespace {

const char* const module = "fillpix";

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
    N_INPUTS
};
enum { OUT_U, OUT_ITERATIONS, OUT_GAP, N_OUTPUTS };

// A scalar region_centre of a multichannel image as the value of every
// channel, in storage of the gateway's own.
double* centre_in_every_channel(double value, std::int32_t C)
{
    double* centre =
        static_cast<double*>(gateway_alloc(static_cast<std::size_t>(C), sizeof(double)));
    if (centre != nullptr)
        for (std::int32_t c = 0; c < C; ++c)
            centre[c] = value;
    return centre;
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    if (nrhs != N_INPUTS)
        host_print("Should contain 10 input parameters but has %i\n", nrhs);
    host_flush();
    if (nrhs != N_INPUTS)
        return;

    // Every input's class and shape before any input's data.
    std::int32_t M = 0;
    std::int32_t N = 0;
    std::int32_t C = 0;
    arg_real_array3(module, "f", prhs[IN_F], "channels", M, N, C);
    const std::int32_t n = M * N;
    const std::int32_t n_region =
        arg_index_list_count(module, "region_idx", prhs[IN_REGION_IDX]);
    const std::int32_t n_data = arg_index_list_count(module, "data_idx", prhs[IN_DATA_IDX]);
    const double data_radius = arg_scalar(module, "data_radius", prhs[IN_DATA_RADIUS]);
    const double region_radius = arg_scalar(module, "region_radius", prhs[IN_REGION_RADIUS]);
    double centre_value = 0.0;
    const bool centre_scalar =
        arg_channel_values(module, "region_centre", prhs[IN_REGION_CENTRE], C, centre_value);
    const double tol = arg_scalar(module, "tol", prhs[IN_TOL]);
    const double L = arg_scalar(module, "L", prhs[IN_L]);
    const double eps = arg_scalar(module, "eps", prhs[IN_EPS]);
    const std::int32_t max_iter = arg_int32(module, "max_iter", prhs[IN_MAX_ITER]);
    // True for +0 and -0, false for NaN.
    const bool fixed_data = data_radius == 0.0;
    if (fixed_data) {
        arg_index_list(module, "region_idx", prhs[IN_REGION_IDX], n);
        arg_index_list(module, "data_idx", prhs[IN_DATA_IDX], n);
    } else {
        check_lists_cover(module, prhs[IN_REGION_IDX], prhs[IN_DATA_IDX], n);
    }
    const double* f = mxGetPr(prhs[IN_F]);
    const double* centres = centre_scalar ? nullptr : mxGetPr(prhs[IN_REGION_CENTRE]);

    outputs_check_room(module, static_cast<std::size_t>(M) * static_cast<std::size_t>(N) *
                                       static_cast<std::size_t>(C) + 2);
    mxArray* out[N_OUTPUTS] = {};
    // The solver writes every entry of u.
    out[OUT_U] = outputs_make_array(M, N, C);
    out[OUT_ITERATIONS] = mxCreateDoubleMatrix(1, 1, mxREAL);
    out[OUT_GAP] = mxCreateDoubleMatrix(1, 1, mxREAL);
    outputs_check_made(module, out, N_OUTPUTS);

    // Obtained after the outputs, since a host may leave the module from
    // inside mxCreateDoubleMatrix; from here on nothing raises while they
    // are held.
    std::int32_t* region_idx = index_list_storage(n_region);
    std::int32_t* data_idx = region_idx == nullptr ? nullptr : index_list_storage(n_data);
    const bool own_centre = centre_scalar && C > 1;
    double* centre_copies =
        own_centre && data_idx != nullptr ? centre_in_every_channel(centre_value, C) : nullptr;
    if (data_idx == nullptr || (own_centre && centre_copies == nullptr)) {
        gateway_release(data_idx);
        gateway_release(region_idx);
        outputs_fail_no_memory(module, out, N_OUTPUTS);
    }
    index_list_to_zero_based(prhs[IN_REGION_IDX], region_idx);
    index_list_to_zero_based(prhs[IN_DATA_IDX], data_idx);
    const double* region_centre = own_centre      ? centre_copies
                                  : centre_scalar ? &centre_value
                                                  : centres;

    double* u = mxGetPr(out[OUT_U]);
    double& iterations = *mxGetPr(out[OUT_ITERATIONS]);
    double& gap = *mxGetPr(out[OUT_GAP]);
    const solve_status status =
        fixed_data ? solve_inpaint_fixed_channels(u, f, region_idx, data_idx, region_radius,
                                                  region_centre, tol, L, eps, M, N, C, n_region,
                                                  n_data, max_iter, iterations, gap)
                   : solve_inpaint_balls_channels(u, f, region_idx, data_idx, data_radius,
                                                  region_radius, region_centre, tol, L, eps, M,
                                                  N, C, n_region, n_data, max_iter, iterations,
                                                  gap);
    gateway_release(centre_copies);
    gateway_release(data_idx);
    gateway_release(region_idx);
    if (status == solve_no_memory)
        outputs_fail_no_memory(module, out, N_OUTPUTS);

    outputs_assign(nlhs, plhs, out, N_OUTPUTS);
}
