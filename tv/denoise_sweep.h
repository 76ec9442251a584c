// The fused sweeps of the fast denoising solver.
//
// One sweep per iteration does in a single pass over the image what the
// plain solver does in a dozen: it blends the previous iteration's two
// points into u (one column ahead of the TV terms, which need the next
// column), forms the TV terms and the final gradient of each pixel, and
// from that gradient tmp, the updated acc and every running sum of the
// iteration. Each sum is one chain in index order, so all values equal those
// of the plain solver bit for bit. Points that are formed only to be blended
// (y, z) are never stored.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/kernel_sets.h"
#include "core/kernel_target.h"
#include "tv/cache_spacing.h"
#include "tv/solve_frame.h"
#include "tv/solve_status.h"

// The running sums of one sweep, each added in index order.
struct denoise_sums {
    double tv;       // term magnitudes, in term order
    double inner;    // <grad, f>
    double grad_sq;  // ||grad||^2
    double tmp_sq;   // ||tmp||^2, tmp = L f + ((-L) u + grad)
    double acc_sq;   // ||acc||^2 after acc += a_i grad
};

// The blend u = complement * (s_y tmp + f) + tau * (s_z acc + f) that turns
// the previous iteration's tmp and acc into the next u; pending is false
// when u already holds the iterate to evaluate.
struct denoise_blend {
    bool pending;
    double s_y, s_z, tau, complement;
};

// One pixel of that blend, in that order of operations.
inline double denoise_blended(double f, double tmp, double acc, const denoise_blend& b)
{
    const double y = b.s_y * tmp + f;
    const double z = b.s_z * acc + f;
    const double tau_z = b.tau * z;
    return b.complement * y + tau_z;
}

// Image geometry as swept: rows by cols, column-major. An image without TV
// terms (M or N below 2) is swept as one column of n pixels.
struct denoise_shape {
    std::int32_t rows, cols;
};

// Work arrays of a solve: tmp and acc over all pixels, and `columns`, room
// for the per-column values (d_col / den of the previous column's terms)
// that a sweep keeps from one column to the next.
struct denoise_work {
    double* tmp;
    double* acc;
    double* columns;
};

// The size of `columns` for images of `rows` rows (0 without TV terms).
inline std::size_t denoise_column_doubles(std::int32_t rows)
{
    return rows > 0 ? static_cast<std::size_t>(rows) : 0;
}

// One iteration: the pending blend into u, then the evaluation of the
// iterate: u after a blend, else u_in (the iterate as it stands: u itself,
// or f before any blend has written u, which then is neither read nor
// written). acc and tmp are updated with weight a_i even if the caller's
// stopping test then ends the solve (it discards them).
using denoise_sweep_fn = void (*)(double* u, const double* u_in, const double* f,
                                  const denoise_work& work,
                                  denoise_shape shape, double eps, double L, double neg_L,
                                  double a_i, const denoise_blend& blend, denoise_sums& sums);

// The pending blend alone, over n pixels (or voxels), for the last
// iteration.
using denoise_blend_fn = void (*)(double* u, const double* f, const double* tmp,
                                  const double* acc, std::int64_t n,
                                  const denoise_blend& blend);

struct denoise_kernels {
    denoise_sweep_fn sweep;
    denoise_blend_fn blend;
};

// The denoising solver's kernel sets ("avx2", "portable"), one source
// compiled for each instruction set (tv/denoise_sweeps.cpp): portable for
// the architecture's baseline, avx2 only on CPUs that report AVX2.
// solve_denoise takes one per solve.
kernel_table<denoise_kernels> denoise_kernel_table();

// solve_denoise with the given kernels; every kernel set gives the same bits.
solve_status solve_denoise_using(const denoise_kernels& kernels, double* u, const double* f,
                                 double alpha, double tol, double L, double eps,
                                 std::int32_t M, std::int32_t N, std::int32_t max_iter,
                                 double& iterations, double& gap, weight_schedule schedule);
