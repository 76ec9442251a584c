// The denoising sweep on lanes4: the sweep of an image with TV terms
// (tv/denoise_stream_each_set.h) or of one without, and the kernels of the
// denoising table. A kernel source (core/kernel_target.h) of
// tv/denoise_sweeps.cpp.
#if !defined(PIXTV_KERNEL_SET)
#if !defined(PIXTV_DENOISE_SWEEP_EACH_SET)
#define PIXTV_DENOISE_SWEEP_EACH_SET
#include <cstddef>
#include <cstdint>

#include "tv/denoise_parts_each_set.h"
#include "tv/denoise_stream_each_set.h"

#define PIXTV_KERNEL_SOURCE "tv/denoise_sweep_each_set.h"
#include "core/each_kernel_set.h"
#endif
#else

namespace PIXTV_KERNEL_NS {
namespace {

// An image without terms: every gradient entry is 0.0.
inline void flat_sweep(const sweep_args& a, const sweep_consts& k4, std::int32_t n, chains& s)
{
    const lanes4 zero = zero4();
    std::int32_t p = 0;
    for (; p + 4 <= n; p += 4) {
        if (a.blend.pending)
            store4(a.u + p, blend4(a.f + p, a.tmp + p, a.acc + p, k4));
        finish4(zero, load4(a.u + p), load4(a.f + p), load4(a.acc + p), a.tmp + p, a.acc + p,
                k4, s);
    }
    for (; p < n; ++p) {
        if (a.blend.pending)
            a.u[p] = denoise_blended(a.f[p], a.tmp[p], a.acc[p], a.blend);
        finish1(0.0, a.u[p], a.f[p], a.tmp[p], a.acc[p], a.L, a.neg_L, a.a_i, s);
    }
}

inline void denoise_sweep_lanes(double* u, const double* u_in, const double* f,
                                const denoise_work& work, denoise_shape shape, double eps,
                                double L, double neg_L, double a_i, const denoise_blend& blend,
                                denoise_sums& sums)
{
    const std::int32_t M = shape.rows;
    const std::int32_t N = shape.cols;
    // The sweep writes through a.u only to blend; without a blend it reads
    // the iterate from u_in (f before the first blend). One pointer for both
    // keeps the blending sweep's code as it is.
    double* const iterate = blend.pending ? u : const_cast<double*>(u_in);
    const sweep_args a{iterate, f, work.tmp, work.acc, M, static_cast<std::ptrdiff_t>(M) * N,
                       eps,     L, neg_L,    a_i,      blend};
    const sweep_consts k4 = broadcast(eps, L, neg_L, a_i, blend);
    // The chains live in a local (registers): stores into tmp and acc could
    // otherwise alias `sums` and force every add through memory.
    chains s{0.0, zero4()};
    if (M > 0 && N == 1)
        flat_sweep(a, k4, M, s);
    else if (M > 0 && N > 1)
        blend.pending ? column_sweep<true>(a, k4, N, work.columns, s)
                      : column_sweep<false>(a, k4, N, work.columns, s);
    store_sums(s, sums);
}

constexpr denoise_kernels denoise_set_kernels{denoise_sweep_lanes, blend_only};

} // namespace
} // namespace PIXTV_KERNEL_NS
#endif
