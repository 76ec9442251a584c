// The volume denoising sweep on lanes4 and the kernels of its table. A
// kernel source (core/kernel_target.h) of tv/denoise3_sweeps.cpp.
#if !defined(PIXTV_KERNEL_SET)
#if !defined(PIXTV_DENOISE3_SWEEP_EACH_SET)
#define PIXTV_DENOISE3_SWEEP_EACH_SET
#include <cstddef>
#include <cstdint>

#include "tv/denoise3_sweep.h"
// In this order, which keeps GCC's code for the AVX2 sweep as measured
// (after the other, it allocates the registers a little differently).
#include "tv/volume_sweep_each_set.h"
#include "tv/denoise_parts_each_set.h"

#define PIXTV_KERNEL_SOURCE "tv/denoise3_sweep_each_set.h"
#include "core/each_kernel_set.h"
#endif
#else

namespace PIXTV_KERNEL_NS {
namespace {

// The pending blend runs as a stream over the voxels in storage order,
// `blend3_lead` voxels ahead of what the terms need, so that its loads have
// time to arrive. It may run into later voxels: their tmp and acc still
// hold the previous iteration's values until those voxels are finished.
constexpr std::ptrdiff_t blend3_lead = 64;

struct denoise3_policy {
    const double* iterate;  // u after a blend, else the caller's iterate
    double* u;
    const double* f;
    double* tmp;
    double* acc;
    std::ptrdiff_t n;
    sweep_consts k4;
    double L, neg_L, a_i;
    denoise_blend blend;
    std::ptrdiff_t cursor;  // u is blended below here
    chains s;

    PIXTV_LANES4_INLINE void blend_upto(std::ptrdiff_t end)
    {
        if (!blend.pending || cursor >= end)
            return;
        const std::ptrdiff_t target = end + blend3_lead < n ? end + blend3_lead : n;
        for (; cursor + 4 <= target; cursor += 4)
            store4(u + cursor, blend4(f + cursor, tmp + cursor, acc + cursor, k4));
        if (target == n)
            for (; cursor < n; ++cursor)
                u[cursor] = denoise_blended(f[cursor], tmp[cursor], acc[cursor], blend);
    }
    // Four voxels more, once per block of terms: the stream keeps ahead of
    // the terms and its loads overlap their divisions.
    PIXTV_LANES4_INLINE void between_blocks()
    {
        if (blend.pending && cursor + 4 <= n) {
            store4(u + cursor, blend4(f + cursor, tmp + cursor, acc + cursor, k4));
            cursor += 4;
        }
    }
    PIXTV_LANES4_INLINE void finish4(std::ptrdiff_t p, lanes4 g, lanes4 u0)
    {
        ::PIXTV_KERNEL_NS::finish4(g, u0, load4(f + p), load4(acc + p), tmp + p, acc + p, k4, s);
    }
    PIXTV_LANES4_INLINE void finish1(std::ptrdiff_t p, double g, double u0)
    {
        ::PIXTV_KERNEL_NS::finish1(g, u0, f[p], tmp[p], acc[p], L, neg_L, a_i, s);
    }
    PIXTV_LANES4_INLINE void column_done(std::ptrdiff_t) {}
};

PIXTV_KERNEL_NOINLINE void denoise3_sweep_lanes(double* u, const double* u_in, const double* f,
                                                const denoise3_work& work, std::int32_t M,
                                                std::int32_t N, std::int32_t P,
                                                const axis_weights& w, double eps, double L,
                                                double neg_L, double a_i,
                                                const denoise_blend& blend, denoise_sums& sums)
{
    const std::int64_t n = volume_voxels(M, N, P);
    const volume_geometry g{M, N, P, static_cast<std::ptrdiff_t>(M) * N,
                            static_cast<std::ptrdiff_t>(n > 0 ? n : 0)};
    // The chains and every pointer live in locals (registers): stores into
    // u, tmp and acc could otherwise alias the caller's objects.
    denoise3_policy pol{blend.pending ? u : u_in,
                        u,
                        f,
                        work.tmp,
                        work.acc,
                        g.n,
                        broadcast(eps, L, neg_L, a_i, blend),
                        L,
                        neg_L,
                        a_i,
                        blend,
                        0,
                        chains{0.0, zero4()}};
    carry_buffers carry{work.left, work.back, false};
    const double tv = volume_sweep(pol, carry, g, volume_consts_of(w, eps));
    double quad[4];
    store4(quad, pol.s.quad);
    sums = denoise_sums{tv, quad[0], quad[1], quad[2], quad[3]};
}

constexpr denoise3_kernels denoise3_set_kernels{denoise3_sweep_lanes, blend_only};

} // namespace
} // namespace PIXTV_KERNEL_NS
#endif
