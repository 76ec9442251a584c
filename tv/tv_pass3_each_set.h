// tv_pass3 on lanes4, a kernel source (core/kernel_target.h) of
// tv/tv_pass3.cpp.
#if !defined(PIXTV_KERNEL_SET)
#if !defined(PIXTV_TV_PASS3_EACH_SET)
#define PIXTV_TV_PASS3_EACH_SET
#include <cstddef>
#include <cstdint>

#include "tv/tv_pass3_kernels.h"
#include "tv/volume_sweep_each_set.h"

#define PIXTV_KERNEL_SOURCE "tv/tv_pass3_each_set.h"
#include "core/each_kernel_set.h"
#endif
#else

namespace PIXTV_KERNEL_NS {
namespace {

// The pass alone: each voxel's gradient is stored, and grad carries what
// later voxels receive.
struct pass3_policy {
    const double* iterate;
    double* grad;

    // A bare pass has no pending blend to apply ahead of the sweep's reads, so this hook is empty.
    PIXTV_LANES4_INLINE void blend_upto(std::ptrdiff_t) {}
    PIXTV_LANES4_INLINE void between_blocks() {}
    // Entries p to p + 3 also hold the shares carried from earlier voxels, and the store replaces
    // them, so g must already include them.
    PIXTV_LANES4_INLINE void finish4(std::ptrdiff_t p, lanes4 g, lanes4) { store4(grad + p, g); }
    PIXTV_LANES4_INLINE void finish1(std::ptrdiff_t p, double g, double) { grad[p] = g; }
    PIXTV_LANES4_INLINE void column_done(std::ptrdiff_t) {}
};

inline double tv_pass3_lanes(const double* u, std::int32_t M, std::int32_t N, std::int32_t P,
                             const axis_weights& w, double eps, double* grad)
{
    const std::int64_t n = volume_voxels(M, N, P);
    // An empty volume, or the negative count that the solvers answer with solve_no_memory, returns
    // 0 and leaves grad untouched.
    if (n <= 0)
        return 0.0;
    // M is widened before the product: 50000 * 50000 = 2500000000 would overflow 32 bits.
    const volume_geometry g{M, N, P, static_cast<std::ptrdiff_t>(M) * N,
                            static_cast<std::ptrdiff_t>(n)};
    pass3_policy pol{u, grad};
    carry_in_grad carry{grad, false};
    return volume_sweep(pol, carry, g, volume_consts_of(w, eps));
}

constexpr tv_pass3_fn tv_pass3_set_kernels = tv_pass3_lanes;

} // namespace
} // namespace PIXTV_KERNEL_NS
#endif
