// The sweeps and blends of the volume inpainting solvers on lanes4, and the
// kernels of their table. A kernel source (core/kernel_target.h) of
// tv/inpaint3_sweeps.cpp. Each four-lane line does the scalar line of
// tv/inpaint_terms.h on four entries.
#if !defined(PIXTV_KERNEL_SET)
#if !defined(PIXTV_INPAINT3_SWEEP_EACH_SET)
#define PIXTV_INPAINT3_SWEEP_EACH_SET
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tv/inpaint3_sweep.h"
#include "tv/inpaint_terms.h"
#include "tv/tv_pass3_each_set.h"
#include "tv/volume_sweep_each_set.h"
// Last, which keeps GCC's code for the sweeps as measured (before the
// others, it inlines and allocates a little differently).
#include "tv/inpaint_blends_each_set.h"

#define PIXTV_KERNEL_SOURCE "tv/inpaint3_sweep_each_set.h"
#include "core/each_kernel_set.h"
#endif
#else

namespace PIXTV_KERNEL_NS {
namespace {
using namespace PIXTV_LANES4_NS;

// The flag bytes of voxels p .. p + 3, as one word; each kind of flag
// times ones4 is the word of four voxels that all have it.
PIXTV_LANES4_INLINE std::uint32_t flags4(const unsigned char* flags, std::ptrdiff_t p)
{
    std::uint32_t word;
    std::memcpy(&word, flags + p, sizeof word);
    return word;
}
constexpr std::uint32_t ones4 = 0x01010101u;

inline bool observed(const unsigned char* flags, std::ptrdiff_t p)
{
    return (flags[p] & voxel_in_data) != 0;
}

// ---- fixed data --------------------------------------------------------------

// How far the blend of the region entries runs ahead of what the terms
// need, in voxels.
constexpr std::ptrdiff_t fixed3_lead = 64;

// By voxel (see tv/inpaint3_sweep.h): step and acc are kept per region
// entry, and each voxel's shares of the sums are taken as its gradient is
// formed; four voxels at a time where all four are only observed or only
// in the region, else voxel by voxel. The region list increases strictly,
// so its entries come in voxel order: the sweep's entry is the count of
// region voxels it has passed. The blend walks the region's runs a slice
// and a column ahead of the terms, a column's worth at a time.
struct fixed3_voxel_policy {
    const double* iterate;
    double* u;
    bool copy;  // u_in is f: copy each column into u once it is done
    std::int32_t M;
    const double* f;
    double* step;
    double* acc;
    const unsigned char* flags;
    lanes4 L, L_centre, a_i;
    double L1, L_centre1, a_i1;
    lanes4 region;  // region_sum, region_sq, step_sq, acc_sq
    double inner;
    std::int32_t entry;  // of the next region voxel the terms reach
    fixed_blend blend;
    fixed_blend4 b4;
    std::ptrdiff_t n;
    run_cursor blending;  // the region entries still to blend

    PIXTV_LANES4_INLINE void blend_upto(std::ptrdiff_t end)
    {
        if (!blend.pending)
            return;
        // List entries are voxels below 2^31 - 1, which INT32_MAX passes.
        const std::ptrdiff_t target = end + fixed3_lead < n ? end + fixed3_lead : n;
        const std::int32_t limit =
            target < INT32_MAX ? static_cast<std::int32_t>(target) : INT32_MAX;
        fixed_blend_below(u, step, acc, blending, limit, blend, b4);
    }
    // Blending a column's worth at once costs less here than four voxels
    // between every two blocks of terms.
    PIXTV_LANES4_INLINE void between_blocks() {}
    PIXTV_LANES4_INLINE void finish1(std::ptrdiff_t p, double g, double u0)
    {
        const unsigned char fl = flags[p];
        if (fl & voxel_in_region) {
            const double t = (L1 * u0 - g) - L_centre1;
            step[entry] = t;
            const double a = a_i1 * g + acc[entry];
            acc[entry] = a;
            ++entry;
            region = region + set4(g, g * g, t * t, a * a);
        }
        // An observed voxel outside the region holds f (see finish4).
        if (fl & voxel_in_data)
            inner = inner + g * ((fl & voxel_in_region) ? f[p] : u0);
    }
    PIXTV_LANES4_INLINE void finish4(std::ptrdiff_t p, lanes4 g, lanes4 u0)
    {
        const std::uint32_t word = flags4(flags, p);
        if (word == voxel_in_data * ones4) {
            // The iterate holds f, bit for bit, at every voxel that is
            // observed and not in the region: the first sweep copies f and
            // the blend writes region voxels alone. Reading f here would
            // stream a fourth array, in runs that the region's edges cut
            // short in every column they cross.
            inner = add_lanes_in_order(inner, g * u0);
        } else if (word == voxel_in_region * ones4) {
            const lanes4 t = (L * u0 - g) - L_centre;
            store4(step + entry, t);
            const lanes4 a = a_i * g + load4(acc + entry);
            store4(acc + entry, a);
            entry += 4;
            region = add_in_order(region, transpose4(g, g * g, t * t, a * a));
        } else if (word != 0) {
            for (int i = 0; i < 4; ++i)
                finish1(p + i, lane(g, i), lane(u0, i));
        }
    }
    PIXTV_LANES4_INLINE void column_done(std::ptrdiff_t end)
    {
        // The sweep reads this column of u_in no more.
        if (copy)
            std::memcpy(u + (end - M), iterate + (end - M),
                        static_cast<std::size_t>(M) * sizeof(double));
    }
};

// fixed3_blend_fn.
void fixed3_blend_alone(double* u, const fixed3_work& work, std::int64_t n, const fixed_blend& b)
{
    fixed3_voxel_policy pol{};
    pol.u = u;
    pol.step = work.step;
    pol.acc = work.acc;
    pol.blend = b;
    pol.b4 = four_of(b);
    pol.n = n;
    pol.blending = cursor_over(work.region, work.n_region);
    pol.blend_upto(n);
}

// fixed3_sweep_fn.
PIXTV_KERNEL_NOINLINE void fixed3_sweep(double* u, const double* u_in, const double* f,
                                        const fixed3_work& work, std::int32_t M, std::int32_t N,
                                        std::int32_t P, const axis_weights& w,
                                        const inpaint_consts& k, const fixed_blend& blend,
                                        fixed_sums& sums)
{
    const std::int64_t n = volume_voxels(M, N, P);
    const volume_geometry g{M, N, P, static_cast<std::ptrdiff_t>(M) * N,
                            static_cast<std::ptrdiff_t>(n > 0 ? n : 0)};
    carry_buffers carry{work.left, work.back, false};
    fixed3_voxel_policy pol{u_in,          u,
                            u_in != u,     M,
                            f,             work.step,
                            work.acc,      work.flags,
                            splat4(k.L),   splat4(k.L_centre),
                            splat4(k.a_i), k.L,
                            k.L_centre,    k.a_i,
                            zero4(),       0.0,
                            0,             blend,
                            four_of(blend), g.n,
                            cursor_over(work.region, work.n_region)};
    const double tv = volume_sweep(pol, carry, g, volume_consts_of(w, k.eps));
    sums = fixed_sums{tv,
                      lane(pol.region, 0),
                      lane(pol.region, 1),
                      lane(pol.region, 2),
                      lane(pol.region, 3),
                      pol.inner};
}

// ---- two balls -----------------------------------------------------------------

// The blend of voxels p .. p + 3 from u_in into u: four at a time where
// none of the four voxels is listed as observed or all are, else voxel by
// voxel.
PIXTV_LANES4_INLINE void balls3_blend_four(double* u, const double* u_in, const double* f,
                                           const balls3_work& w, std::ptrdiff_t p,
                                           const balls_blend& b, const balls_blend4& b4)
{
    const std::uint32_t data = flags4(w.flags, p) & (voxel_in_data * ones4);
    if (data == 0) {
        store4(u + p, balls_blended4_region(load4(u_in + p), load4(w.grad + p),
                                            load4(w.acc + p), b4));
    } else if (data == voxel_in_data * ones4) {
        store4(u + p, balls_blended4_data(load4(u_in + p), load4(w.grad + p), load4(f + p),
                                          load4(w.acc + p), b4));
    } else {
        for (std::ptrdiff_t q = p; q < p + 4; ++q)
            u[q] = balls_blended(observed(w.flags, q), u_in[q], w.grad[q], f[q], w.acc[q], b);
    }
}

// How far the blend runs ahead of what the terms need, in voxels.
constexpr std::ptrdiff_t balls3_lead = 64;

// How far ahead of the blend f is asked for, in voxels. The blend reads f
// at the observed voxels alone, in runs that the region's edges cut short
// in every column they cross, and the hardware meets the first line of
// each run with a miss to memory.
constexpr std::ptrdiff_t balls3_f_ahead = 128;

// Asks for the line of f ahead of the blend at voxel p (a multiple of 4)
// where that line has an observed voxel.
PIXTV_LANES4_INLINE void ask_for_observed_f(const double* f, const unsigned char* flags,
                                            std::ptrdiff_t p, std::ptrdiff_t n)
{
    const std::ptrdiff_t q = p + balls3_f_ahead;
    if ((p & 7) == 0 && q + 8 <= n) {
        std::uint64_t eight;
        std::memcpy(&eight, flags + q, sizeof eight);
        if (eight & (voxel_in_data * 0x0101010101010101ull))
            prefetch4(f + q);
    }
}

// By voxel (see tv/inpaint3_sweep.h): each voxel's shares of the sums are
// taken as its gradient is formed; four voxels at a time where all four
// are only observed or only in the region, else voxel by voxel.
struct balls3_voxel_policy {
    const double* iterate;
    double* u;
    const double* u_in;
    const double* f;
    balls3_work w;
    std::ptrdiff_t n;
    lanes4 a_i, L, L_centre;
    double a_i1, L1, L_centre1;
    balls_blend blend;
    balls_blend4 b4;
    std::ptrdiff_t cursor;  // u is blended below here
    lanes4 region;  // region_sum, region_sq, region_step_sq, region_acc_sq
    lanes4 data;    // inner, data_sq, data_step_sq, data_acc_sq

    PIXTV_LANES4_INLINE void blend_upto(std::ptrdiff_t end)
    {
        if (!blend.pending || cursor >= end)
            return;
        const std::ptrdiff_t target = end + balls3_lead < n ? end + balls3_lead : n;
        for (; cursor + 4 <= target; cursor += 4) {
            ask_for_observed_f(f, w.flags, cursor, n);
            balls3_blend_four(u, u_in, f, w, cursor, blend, b4);
        }
        if (target == n)
            for (; cursor < n; ++cursor)
                u[cursor] = balls_blended(observed(w.flags, cursor), u_in[cursor], w.grad[cursor],
                                          f[cursor], w.acc[cursor], blend);
    }
    // As in the fixed-data sweep, a column's worth at a time.
    PIXTV_LANES4_INLINE void between_blocks() {}
    PIXTV_LANES4_INLINE void finish1(std::ptrdiff_t p, double g, double u0)
    {
        w.grad[p] = g;
        const double a = a_i1 * g + w.acc[p];
        w.acc[p] = a;
        const unsigned char fl = w.flags[p];
        if (fl & voxel_in_region) {
            const double t = (L1 * u0 - g) - L_centre1;
            region = region + set4(g, g * g, t * t, a * a);
        }
        if (fl & voxel_in_data) {
            const double f_d = f[p];
            const double t = L1 * (u0 - f_d) - g;
            data = data + set4(g * f_d, g * g, t * t, a * a);
        }
    }
    PIXTV_LANES4_INLINE void finish4(std::ptrdiff_t p, lanes4 g, lanes4 u0)
    {
        const std::uint32_t word = flags4(w.flags, p);
        if (word == voxel_in_data * ones4) {
            store4(w.grad + p, g);
            const lanes4 a = a_i * g + load4(w.acc + p);
            store4(w.acc + p, a);
            const lanes4 f_d = load4(f + p);
            const lanes4 t = L * (u0 - f_d) - g;
            data = add_in_order(data, transpose4(g * f_d, g * g, t * t, a * a));
        } else if (word == voxel_in_region * ones4) {
            store4(w.grad + p, g);
            const lanes4 a = a_i * g + load4(w.acc + p);
            store4(w.acc + p, a);
            const lanes4 t = (L * u0 - g) - L_centre;
            region = add_in_order(region, transpose4(g, g * g, t * t, a * a));
        } else {
            for (int i = 0; i < 4; ++i)
                finish1(p + i, lane(g, i), lane(u0, i));
        }
    }
    PIXTV_LANES4_INLINE void column_done(std::ptrdiff_t) {}
};

// balls3_blend_fn.
void balls3_blend_alone(double* u, const double* u_in, const double* f, const balls3_work& work,
                        std::int64_t n, const balls_blend& b)
{
    const balls_blend4 b4 = four_of(b);
    std::int64_t p = 0;
    for (; p + 4 <= n; p += 4)
        balls3_blend_four(u, u_in, f, work, p, b, b4);
    for (; p < n; ++p)
        u[p] = balls_blended(observed(work.flags, p), u_in[p], work.grad[p], f[p], work.acc[p], b);
}

// balls3_sweep_fn.
PIXTV_KERNEL_NOINLINE void balls3_sweep(double* u, const double* u_in, const double* f,
                                        const balls3_work& work, std::int32_t M, std::int32_t N,
                                        std::int32_t P, const axis_weights& w,
                                        const inpaint_consts& k, const balls_blend& blend,
                                        balls_sums& sums)
{
    const std::int64_t n = volume_voxels(M, N, P);
    const volume_geometry g{M, N, P, static_cast<std::ptrdiff_t>(M) * N,
                            static_cast<std::ptrdiff_t>(n > 0 ? n : 0)};
    // The iterate this sweep evaluates.
    const double* const v = blend.pending ? u : u_in;
    carry_in_grad carry{work.grad, false};
    balls3_voxel_policy pol{v,
                            u,
                            u_in,
                            f,
                            work,
                            g.n,
                            splat4(k.a_i),
                            splat4(k.L),
                            splat4(k.L_centre),
                            k.a_i,
                            k.L,
                            k.L_centre,
                            blend,
                            four_of(blend),
                            0,
                            zero4(),
                            zero4()};
    const double tv = volume_sweep(pol, carry, g, volume_consts_of(w, k.eps));
    sums = balls_sums{tv,
                      lane(pol.region, 0),
                      lane(pol.region, 1),
                      lane(pol.region, 2),
                      lane(pol.region, 3),
                      lane(pol.data, 0),
                      lane(pol.data, 1),
                      lane(pol.data, 2),
                      lane(pol.data, 3)};
}

// The kernels as the solvers' table holds them.
constexpr inpaint3_kernels inpaint3_set_kernels{fixed3_sweep, fixed3_blend_alone, balls3_sweep,
                                                balls3_blend_alone, tv_pass3_lanes};

} // namespace
} // namespace PIXTV_KERNEL_NS
#endif
