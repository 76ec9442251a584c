// ballstep: trust-region subproblem of a diagonal quadratic.
//
//   x = ballstep(g, lam, delta)
//
// Minimises 0.5*x'*diag(lam)*x - g'*x subject to ||x||^2 <= delta. x has the
// size of g; the first numel(g) elements of lam, in storage order, are the
// diagonal, whatever the shape of lam. The multiplier is not returned.
#include <cstddef>
#include <cstdint>

#include "mex.h"

#include "core/host_hooks.h"
#include "core/trp_solve.h"
#include "core/work_storage.h"
#include "mex/mex_args.h"
#include "mex/mex_outputs.h"

namespace {

const char* const module = "ballstep";

enum { IN_G, IN_LAM, IN_DELTA, N_INPUTS };
enum { OUT_X, N_OUTPUTS };

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    // Unlike the image modules, the count message is not flushed.
    if (nrhs != N_INPUTS) {
        host_print("Should contain 3 input parameters but has %i\n", nrhs);
        return;
    }

    std::int32_t M = 0;
    std::int32_t N = 0;
    arg_real_matrix(module, "g", prhs[IN_G], M, N);
    const std::int32_t n = M * N;
    arg_real_entries(module, "lam", prhs[IN_LAM], n);
    const double delta = arg_scalar(module, "delta", prhs[IN_DELTA]);
    const double* g = mxGetPr(prhs[IN_G]);
    const double* lam = real_entries_data(prhs[IN_LAM], n);

    outputs_check_room(module, static_cast<std::size_t>(n));
    mxArray* out[N_OUTPUTS] = {};
    out[OUT_X] = mxCreateDoubleMatrix(M, N, mxREAL);
    outputs_check_made(module, out, N_OUTPUTS);

    // An empty problem has nothing to solve, and its arrays nothing to read.
    if (n > 0) {
        double* w2 = work_alloc(static_cast<std::size_t>(n));
        if (w2 == nullptr)
            outputs_fail_no_memory(module, out, N_OUTPUTS);
        double mu = 0.0;  // the solver's multiplier, not returned
        trp_solve(g, lam, delta, mu, w2, n, mxGetPr(out[OUT_X]));
        work_release(w2);
    }

    outputs_assign(nlhs, plhs, out, N_OUTPUTS);
}
