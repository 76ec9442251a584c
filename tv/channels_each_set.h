// The multichannel kernels on lanes4, a kernel source (core/kernel_target.h)
// of tv/channel_kernels.cpp.
//
// The TV pass takes four rows of a column at a time. Per channel it forms
// the two differences of each term and the sum of their squares; the
// channels' sums are added in channel order, and the square root and the
// clamp give one denominator for all of them. Each channel's gradient is
// then assembled as in the grey pass (tv/tv_terms_each_set.h):
//     g[p] = (((0.0 + c_left[p]) + r[p - 1]) - r[p]) - c[p],
// the d_col / den of column j waiting in grad's next column until column
// j + 1 reads it, and the d_row / den of a block's last row carried to the
// next block in r_last[c].
//
// The denoising sweep blends each column of every channel into u a column
// ahead of the terms (which read the next column), and finishes channel 0
// column by column once its gradient is final: tmp, acc and the running
// sums, in index order. Every later channel's sums follow all of channel
// 0's, so those channels are finished after the sweep (channels_finish).
#if !defined(PIXTV_KERNEL_SET)
#if !defined(PIXTV_CHANNELS_EACH_SET)
#define PIXTV_CHANNELS_EACH_SET
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tv/channel_kernels.h"
#include "tv/channel_lists_each_set.h"
#include "tv/denoise_parts_each_set.h"
#include "tv/tv_terms.h"

#define PIXTV_KERNEL_SOURCE "tv/channels_each_set.h"
#include "core/each_kernel_set.h"
#endif
#else

namespace PIXTV_KERNEL_NS {
namespace {
using namespace PIXTV_LANES4_NS;

// The differences of one channel's four terms at u_col[0..3] (next column
// u_col + M).
struct channel_diffs4 {
    lanes4 d_row, d_col;
};

PIXTV_LANES4_INLINE channel_diffs4 channel_diffs_at(const double* u_col, std::int32_t M)
{
    const lanes4 u = load4(u_col);
    return channel_diffs4{load4(u_col + 1) - u, load4(u_col + M) - u};
}

// The magnitudes of four terms over every channel, added to tv in row
// order, and their clamped denominator.
PIXTV_LANES4_INLINE lanes4 channels_den(const double* u_col, const channel_shape& s,
                                        lanes4 eps, double& tv)
{
    lanes4 sq = zero4();
    for (std::int32_t c = 0; c < s.C; ++c) {
        const channel_diffs4 d = channel_diffs_at(u_col + c * s.plane, s.M);
        const lanes4 sq_c = d.d_row * d.d_row + d.d_col * d.d_col;
        sq = c == 0 ? sq_c : sq + sq_c;
    }
    const lanes4 mag = sqrt4(sq);
    tv = add_lanes_in_order(tv, mag);
    return select4(less4(mag, eps), eps, mag);
}

// The terms based in column j, over every channel: the final gradient of
// column j and the first contribution (0.0 + d_col / den) to column j + 1.
PIXTV_LANES4_INLINE void channels_column_terms(const double* u, std::int32_t j,
                                               const channel_shape& s, lanes4 eps4,
                                               double eps, double* grad, double* r_last,
                                               double& tv)
{
    const std::int32_t M = s.M;
    const std::int32_t terms = M - 1;
    const std::int32_t blocks = terms / 4;
    const std::ptrdiff_t col = static_cast<std::ptrdiff_t>(j) * M;
    const bool first = j == 0;
    for (std::int32_t c = 0; c < s.C; ++c)
        r_last[c] = 0.0;
    // Each block's magnitude is formed one block ahead of its divisions, so
    // that these do not wait for the square root just issued.
    lanes4 den = blocks > 0 ? channels_den(u + col, s, eps4, tv) : zero4();
    for (std::int32_t b = 0; b < blocks; ++b) {
        const std::ptrdiff_t k = col + 4 * b;
        const lanes4 den_next = b + 1 < blocks ? channels_den(u + k + 4, s, eps4, tv) : den;
        for (std::int32_t c = 0; c < s.C; ++c) {
            const channel_diffs4 d = channel_diffs_at(u + k + c * s.plane, M);
            const lanes4 r = d.d_row / den;
            const lanes4 cc = d.d_col / den;
            double* g = grad + k + c * s.grad_plane;
            const lanes4 left = first ? zero4() : load4(g);
            const lanes4 above = shift_in4(splat4(r_last[c]), r);
            store4(g, ((left + above) - r) - cc);
            store4(g + M, zero4() + cc);
            r_last[c] = lane(r, 3);
        }
        den = den_next;
    }
    for (std::int32_t row = 4 * blocks; row < terms; ++row) {
        const std::ptrdiff_t k = col + row;
        double sq = 0.0;
        for (std::int32_t c = 0; c < s.C; ++c) {
            const double* uc = u + k + c * s.plane;
            const double d_row = uc[1] - uc[0];
            const double d_col = uc[M] - uc[0];
            const double sq_c = d_row * d_row + d_col * d_col;
            sq = c == 0 ? sq_c : sq + sq_c;
        }
        const double mag = std::sqrt(sq);
        tv = tv + mag;
        const double den_k = (mag < eps) ? eps : mag;
        for (std::int32_t c = 0; c < s.C; ++c) {
            const double* uc = u + k + c * s.plane;
            const double r = (uc[1] - uc[0]) / den_k;
            const double cc = (uc[M] - uc[0]) / den_k;
            double* g = grad + k + c * s.grad_plane;
            const double left = first ? 0.0 : g[0];
            g[0] = tv_gradient_at(left, r_last[c], r, cc);
            g[M] = 0.0 + cc;
            r_last[c] = r;
        }
    }
    // The last row is no term base: it only receives from the term above.
    for (std::int32_t c = 0; c < s.C; ++c) {
        double* g = grad + col + terms + c * s.grad_plane;
        g[0] = 0.0 + r_last[c];
        g[M] = 0.0;
    }
}

PIXTV_LANES4_INLINE bool channels_have_terms(const channel_shape& s)
{
    return s.M >= 2 && s.N >= 2;
}

PIXTV_LANES4_INLINE void zero_grad(double* grad, const channel_shape& s)
{
    for (std::int32_t c = 0; c < s.C; ++c)
        for (std::ptrdiff_t p = 0; p < s.plane; ++p)
            grad[c * s.grad_plane + p] = 0.0;
}

inline double channels_tv_pass_lanes(const double* u, channel_shape s, double eps, double* grad,
                                     double* r_last)
{
    if (!channels_have_terms(s)) {
        zero_grad(grad, s);
        return 0.0;
    }
    const lanes4 eps4 = splat4(eps);
    double tv = 0.0;
    for (std::int32_t j = 0; j < s.N - 1; ++j)
        channels_column_terms(u, j, s, eps4, eps, grad, r_last, tv);
    // The last column holds its only contributions already.
    return tv;
}

// acc = a_i grad + acc over `count` consecutive entries.
PIXTV_LANES4_INLINE void acc_run(const double* g, double* acc, std::ptrdiff_t count, lanes4 a_i4,
                                 double a_i)
{
    std::ptrdiff_t p = 0;
    for (; p + 4 <= count; p += 4)
        store4(acc + p, a_i4 * load4(g + p) + load4(acc + p));
    for (; p < count; ++p)
        acc[p] = a_i * g[p] + acc[p];
}

// acc of column j of every channel, once its gradient is final.
PIXTV_LANES4_INLINE void acc_column(const double* grad, double* acc, const channel_shape& s,
                                    std::int32_t j, lanes4 a_i4, double a_i)
{
    const std::ptrdiff_t col = static_cast<std::ptrdiff_t>(j) * s.M;
    for (std::int32_t c = 0; c < s.C; ++c)
        acc_run(grad + col + c * s.grad_plane, acc + col + c * s.plane, s.M, a_i4, a_i);
}

// The two-balls blend's scales on four lanes.
struct balls_scales4 {
    lanes4 L, s_y_region, s_z_region, s_y_data, s_z_data, tau, complement;
};

PIXTV_LANES4_INLINE balls_scales4 four_of(const channel_balls_blend& b)
{
    return balls_scales4{splat4(b.L),        splat4(b.s_y_region), splat4(b.s_z_region),
                         splat4(b.s_y_data), splat4(b.s_z_data),   splat4(b.tau),
                         splat4(b.complement)};
}

// One pixel's blend (channel_balls_blend), by its list.
PIXTV_LANES4_INLINE double balls_blended(unsigned char listed, double u, double g, double f,
                                         double acc, double centre, double L_centre,
                                         const channel_balls_blend& b)
{
    if (listed == listed_in_data) {
        const double t = b.L * (u - f) - g;
        const double y = b.s_y_data * t + f;
        const double z = f + b.s_z_data * -acc;
        const double tau_z = b.tau * z;
        return b.complement * y + tau_z;
    }
    if (listed == listed_in_region) {
        const double t = (b.L * u - g) - L_centre;
        const double y = b.s_y_region * t + centre;
        const double z = b.s_z_region * -acc + centre;
        const double tau_z = b.tau * z;
        return b.complement * y + tau_z;
    }
    return u;
}

// The same for four pixels all in the data, and for four all in the region
// (none in the data).
PIXTV_LANES4_INLINE lanes4 balls_blended4_data(lanes4 u, lanes4 g, lanes4 f, lanes4 acc,
                                               const balls_scales4& b)
{
    const lanes4 t = b.L * (u - f) - g;
    const lanes4 y = b.s_y_data * t + f;
    const lanes4 z = f + b.s_z_data * -acc;
    const lanes4 tau_z = b.tau * z;
    return b.complement * y + tau_z;
}

PIXTV_LANES4_INLINE lanes4 balls_blended4_region(lanes4 u, lanes4 g, lanes4 acc, lanes4 centre,
                                                 lanes4 L_centre, const balls_scales4& b)
{
    const lanes4 t = (b.L * u - g) - L_centre;
    const lanes4 y = b.s_y_region * t + centre;
    const lanes4 z = b.s_z_region * -acc + centre;
    const lanes4 tau_z = b.tau * z;
    return b.complement * y + tau_z;
}

// The pending two-balls blend of column k of every channel: four pixels at
// a time where all four come from one list, else one by one.
PIXTV_LANES4_INLINE void balls_blend_column(double* u, const double* f,
                                            const unsigned char* listed, const double* grad,
                                            const double* acc, const channel_shape& s,
                                            std::int32_t k, const double* centre,
                                            const channel_balls_blend& b,
                                            const balls_scales4& b4)
{
    const std::ptrdiff_t col = static_cast<std::ptrdiff_t>(k) * s.M;
    const unsigned char* const lc = listed + col;
    const std::uint32_t all_data = 0x01010101u * listed_in_data;
    const std::uint32_t all_region = 0x01010101u * listed_in_region;
    for (std::int32_t c = 0; c < s.C; ++c) {
        double* const uc = u + col + c * s.plane;
        const double* const fc = f + col + c * s.plane;
        const double* const gc = grad + col + c * s.grad_plane;
        const double* const ac = acc + col + c * s.plane;
        const double L_centre = b.L * centre[c];
        const lanes4 centre4 = splat4(centre[c]);
        const lanes4 L_centre4 = splat4(L_centre);
        std::int32_t p = 0;
        for (; p + 4 <= s.M; p += 4) {
            std::uint32_t four;
            std::memcpy(&four, lc + p, sizeof four);
            if (four == all_data)
                store4(uc + p, balls_blended4_data(load4(uc + p), load4(gc + p), load4(fc + p),
                                                   load4(ac + p), b4));
            else if (four == all_region)
                store4(uc + p, balls_blended4_region(load4(uc + p), load4(gc + p),
                                                     load4(ac + p), centre4, L_centre4, b4));
            else
                for (std::int32_t q = p; q < p + 4; ++q)
                    uc[q] = balls_blended(lc[q], uc[q], gc[q], fc[q], ac[q], centre[c],
                                          L_centre, b);
        }
        for (; p < s.M; ++p)
            uc[p] = balls_blended(lc[p], uc[p], gc[p], fc[p], ac[p], centre[c], L_centre, b);
    }
}

inline double channels_balls_pass_lanes(double* u, const double* f,
                                        const unsigned char* listed, const channel_shape& s,
                                        const double* centre, double eps, double a_i,
                                        double* grad, double* acc, double* r_last,
                                        const channel_balls_blend& b)
{
    const balls_scales4 b4 = four_of(b);
    const lanes4 a_i4 = splat4(a_i);
    if (!channels_have_terms(s)) {
        if (b.pending)
            for (std::int32_t k = 0; k < s.N; ++k)
                balls_blend_column(u, f, listed, grad, acc, s, k, centre, b, b4);
        zero_grad(grad, s);
        for (std::int32_t c = 0; c < s.C; ++c)
            acc_run(grad + c * s.grad_plane, acc + c * s.plane, s.plane, a_i4, a_i);
        return 0.0;
    }
    // The blend of a column reads its gradient of the previous iteration,
    // which the terms of the column before it overwrite.
    if (b.pending)
        balls_blend_column(u, f, listed, grad, acc, s, 0, centre, b, b4);
    const lanes4 eps4 = splat4(eps);
    double tv = 0.0;
    for (std::int32_t j = 0; j < s.N - 1; ++j) {
        if (b.pending)
            balls_blend_column(u, f, listed, grad, acc, s, j + 1, centre, b, b4);
        channels_column_terms(u, j, s, eps4, eps, grad, r_last, tv);
        acc_column(grad, acc, s, j, a_i4, a_i);
    }
    acc_column(grad, acc, s, s.N - 1, a_i4, a_i);
    return tv;
}

inline void channels_balls_blend_lanes(double* u, const double* f, const unsigned char* listed,
                                       const double* grad, const double* acc,
                                       const channel_shape& s, const double* centre,
                                       const channel_balls_blend& b)
{
    const balls_scales4 b4 = four_of(b);
    for (std::int32_t k = 0; k < s.N; ++k)
        balls_blend_column(u, f, listed, grad, acc, s, k, centre, b, b4);
}

// tmp, acc and the sums over `count` consecutive entries.
PIXTV_LANES4_INLINE void finish_run(const double* g, const double* u, const double* f,
                                    double* tmp, double* acc, std::ptrdiff_t count,
                                    const sweep_consts& k4, double L, double neg_L, double a_i,
                                    chains& s)
{
    std::ptrdiff_t p = 0;
    for (; p + 4 <= count; p += 4)
        finish4(load4(g + p), load4(u + p), load4(f + p), load4(acc + p), tmp + p, acc + p, k4,
                s);
    for (; p < count; ++p)
        finish1(g[p], u[p], f[p], tmp[p], acc[p], L, neg_L, a_i, s);
}

// The pending blend of column j of every channel.
PIXTV_LANES4_INLINE void blend_column(double* u, const double* f, const channel_work& w,
                                      const channel_shape& s, std::int32_t j,
                                      const sweep_consts& k4, const denoise_blend& blend)
{
    const std::ptrdiff_t col = static_cast<std::ptrdiff_t>(j) * s.M;
    for (std::int32_t c = 0; c < s.C; ++c) {
        const std::ptrdiff_t at = col + c * s.plane;
        blend_run(u + at, f + at, w.tmp + at, w.acc + at, s.M, k4, blend);
    }
}

// Channel 0's column j, once its gradient is final.
PIXTV_LANES4_INLINE void finish_column(const double* u, const double* f, const channel_work& w,
                                       const channel_shape& s, std::int32_t j,
                                       const sweep_consts& k4, double L, double neg_L,
                                       double a_i, chains& sum)
{
    const std::ptrdiff_t col = static_cast<std::ptrdiff_t>(j) * s.M;
    finish_run(w.grad + col, u + col, f + col, w.tmp + col, w.acc + col, s.M, k4, L, neg_L, a_i,
               sum);
}

inline void channels_sweep_lanes(double* u, const double* f, const channel_work& w,
                                 channel_shape s, double eps, double L, double neg_L,
                                 double a_i, const denoise_blend& blend, denoise_sums& sums)
{
    const sweep_consts k4 = broadcast(eps, L, neg_L, a_i, blend);
    chains sum{0.0, zero4()};
    if (!channels_have_terms(s)) {
        if (blend.pending)
            blend_run(u, f, w.tmp, w.acc, s.plane * s.C, k4, blend);
        zero_grad(w.grad, s);
        finish_run(w.grad, u, f, w.tmp, w.acc, s.plane, k4, L, neg_L, a_i, sum);
        store_sums(sum, sums);
        return;
    }
    if (blend.pending)
        blend_column(u, f, w, s, 0, k4, blend);
    for (std::int32_t j = 0; j < s.N - 1; ++j) {
        if (blend.pending)
            blend_column(u, f, w, s, j + 1, k4, blend);
        channels_column_terms(u, j, s, k4.eps, eps, w.grad, w.r_last, sum.tv);
        finish_column(u, f, w, s, j, k4, L, neg_L, a_i, sum);
    }
    finish_column(u, f, w, s, s.N - 1, k4, L, neg_L, a_i, sum);
    store_sums(sum, sums);
}

inline void channels_finish_lanes(const double* u, const double* f, const channel_work& w,
                                  channel_shape s, double L, double neg_L, double a_i,
                                  denoise_sums& sums)
{
    const denoise_blend none{false, 0.0, 0.0, 0.0, 0.0};
    const sweep_consts k4 = broadcast(0.0, L, neg_L, a_i, none);
    chains sum{sums.tv, set4(sums.inner, sums.grad_sq, sums.tmp_sq, sums.acc_sq)};
    for (std::int32_t c = 1; c < s.C; ++c) {
        const std::ptrdiff_t at = c * s.plane;
        finish_run(w.grad + c * s.grad_plane, u + at, f + at, w.tmp + at, w.acc + at, s.plane, k4,
                   L, neg_L, a_i, sum);
    }
    store_sums(sum, sums);
}

constexpr channel_kernels channel_set_kernels{
    channels_tv_pass_lanes, channels_sweep_lanes,      channels_finish_lanes,
    blend_only,             fixed_sums_lanes,          fixed_list_blend_lanes,
    channels_balls_pass_lanes, balls_sums_lanes,       channels_balls_blend_lanes};

} // namespace
} // namespace PIXTV_KERNEL_NS
#endif
