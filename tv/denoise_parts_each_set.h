// Pieces shared by the denoising sweeps on lanes4: the broadcast
// constants, the running sums, the blend and the finish of four pixels or
// one. A kernel source (core/kernel_target.h).
#if !defined(PIXTV_KERNEL_SET)
#if !defined(PIXTV_DENOISE_PARTS_EACH_SET)
#define PIXTV_DENOISE_PARTS_EACH_SET
#include <cstddef>
#include <cstdint>

#include "tv/denoise_sweep.h"

#define PIXTV_KERNEL_SOURCE "tv/denoise_parts_each_set.h"
#include "core/each_kernel_set.h"
#endif
#else

namespace PIXTV_KERNEL_NS {
namespace {
using namespace PIXTV_LANES4_NS;

struct sweep_consts {
    lanes4 eps, L, neg_L, a_i, s_y, s_z, tau, complement;
};

PIXTV_LANES4_INLINE sweep_consts broadcast(double eps, double L, double neg_L, double a_i,
                                           const denoise_blend& b)
{
    return sweep_consts{splat4(eps),   splat4(L),   splat4(neg_L), splat4(a_i),
                        splat4(b.s_y), splat4(b.s_z), splat4(b.tau), splat4(b.complement)};
}

// The running sums: tv alone, and inner, grad_sq, tmp_sq, acc_sq as the
// four lanes of one value, so that one add advances each of these four
// chains by the same pixel.
struct chains {
    double tv;
    lanes4 quad;
};

// The chains' values, at the end of a sweep, into `sums`.
PIXTV_LANES4_INLINE void store_sums(const chains& s, denoise_sums& sums)
{
    sums.tv = s.tv;
    sums.inner = lane(s.quad, 0);
    sums.grad_sq = lane(s.quad, 1);
    sums.tmp_sq = lane(s.quad, 2);
    sums.acc_sq = lane(s.quad, 3);
}

// u = complement * (s_y tmp + f) + tau * (s_z acc + f), as denoise_blended.
PIXTV_LANES4_INLINE lanes4 blend4(const double* f, const double* tmp, const double* acc,
                                  const sweep_consts& k)
{
    const lanes4 fv = load4(f);
    const lanes4 y = k.s_y * load4(tmp) + fv;
    const lanes4 z = k.s_z * load4(acc) + fv;
    const lanes4 tau_z = k.tau * z;
    return k.complement * y + tau_z;
}

// Four pixels once their gradient g is final: tmp, acc and the four sums,
// each pixel's addends added in pixel order (transpose4, add_in_order), as
// finish1 pixel by pixel.
PIXTV_LANES4_INLINE void finish4(lanes4 g, lanes4 u, lanes4 fv, lanes4 acc_old, double* tmp,
                                 double* acc, const sweep_consts& k, chains& s)
{
    const lanes4 t = k.L * fv + (k.neg_L * u + g);
    store4(tmp, t);
    const lanes4 a = k.a_i * g + acc_old;
    store4(acc, a);
    s.quad = add_in_order(s.quad, transpose4(g * fv, g * g, t * t, a * a));
}

PIXTV_LANES4_INLINE void finish1(double g, double u, double f, double& tmp, double& acc,
                                 double L, double neg_L, double a_i, chains& s)
{
    const double t = L * f + (neg_L * u + g);
    tmp = t;
    const double a = a_i * g + acc;
    acc = a;
    s.quad = s.quad + set4(g * f, g * g, t * t, a * a);
}

struct sweep_args {
    double* u;
    const double* f;
    double* tmp;
    double* acc;
    std::int32_t M;
    std::ptrdiff_t n;
    double eps, L, neg_L, a_i;
    denoise_blend blend;
};

// The pending blend over `count` consecutive pixels.
PIXTV_LANES4_INLINE void blend_run(double* u, const double* f, const double* tmp,
                                   const double* acc, std::ptrdiff_t count,
                                   const sweep_consts& k4, const denoise_blend& b)
{
    std::ptrdiff_t p = 0;
    for (; p + 4 <= count; p += 4)
        store4(u + p, blend4(f + p, tmp + p, acc + p, k4));
    for (; p < count; ++p)
        u[p] = denoise_blended(f[p], tmp[p], acc[p], b);
}

// The pending blend alone, over n pixels (or voxels).
inline void blend_only(double* u, const double* f, const double* tmp, const double* acc,
                       std::int64_t n, const denoise_blend& b)
{
    blend_run(u, f, tmp, acc, n, broadcast(0.0, 0.0, 0.0, 0.0, b), b);
}

} // namespace
} // namespace PIXTV_KERNEL_NS
#endif
