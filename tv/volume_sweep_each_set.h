// The sweep over a volume on lanes4, shared by tv_pass3 and the fused
// sweeps of the volume solvers. A kernel source (core/kernel_target.h).
//
// The sweep forms the terms of tv_pass3 column by column, slices outer,
// four rows at a time, and hands each voxel's final gradient to a policy
// the moment it is known. Every lane does the scalar operations of
// volume_term_at and volume_gradient_at (tv/volume_terms.h) in the same
// order, so the values are those of the plain pass. What changes is how a
// gradient entry is assembled: in the plain pass voxel p receives, in this
// order, the s of the term one slice back, the c of the term one column to
// the left and the r of the term one row up, then loses its own r, c and
// s, all from 0.0. The sweep keeps what a voxel receives from earlier
// columns and slices until that voxel's own column is reached, where it
// evaluates the chain in one go,
//     g[p] = (((((back + left) + r[p - 1]) - r[p]) - c[p]) - s[p]),
// back being 0.0 + the s of the term at p - M N and left the c of the term
// at p - M, with 0.0 for a contribution that does not exist. Adding or
// subtracting that 0.0 never changes the value: the chain starts from
// 0.0 + x, which is never -0.0, so no later partial sum is -0.0 either. A
// carry keeps back and left: in two buffers of their own (one slice and
// one column, carry_buffers) or in grad itself (carry_in_grad).
//
// A policy supplies what a sweep does besides the terms:
//     const double* iterate;                   u as the terms read it
//     void blend_upto(std::ptrdiff_t end);     u final below `end`
//     void between_blocks();                   once per block of terms: a little
//                                              of the rest (the blend stream, list
//                                              entries), to overlap the divisions
//     void finish4(std::ptrdiff_t p, lanes4 g, lanes4 u);  voxels p .. p + 3
//     void finish1(std::ptrdiff_t p, double g, double u);
//     void column_done(std::ptrdiff_t end);    gradient final below `end`
// finish4 and finish1 are called in voxel order, each voxel once.
#if !defined(PIXTV_KERNEL_SET)
#if !defined(PIXTV_VOLUME_SWEEP_EACH_SET)
#define PIXTV_VOLUME_SWEEP_EACH_SET
#include <cstddef>
#include <cstdint>

#include "tv/volume_terms.h"

#define PIXTV_KERNEL_SOURCE "tv/volume_sweep_each_set.h"
#include "core/each_kernel_set.h"
#endif
#else

namespace PIXTV_KERNEL_NS {
namespace {
using namespace PIXTV_LANES4_NS;

struct volume_geometry {
    std::int32_t M, N, P;
    std::ptrdiff_t MN, n;
};

struct volume_consts4 {
    lanes4 eps, wr, wc, ws;
    mask4 not_last;  // lanes 0 .. 2
    double eps1;
    axis_weights w;
};

inline volume_consts4 volume_consts_of(const axis_weights& w, double eps)
{
    return volume_consts4{splat4(eps),
                          splat4(w.r),
                          splat4(w.c),
                          splat4(w.s),
                          less4(set4(0.0, 1.0, 2.0, 3.0), splat4(3.0)),
                          eps,
                          w};
}

// Contributions kept in two buffers: back[k + j M] (one slice, M N
// doubles, none when P is 1) and left[k] (one column, M doubles).
struct carry_buffers {
    double* left;
    double* back;
    bool has_back;  // the slice has one before it

    PIXTV_LANES4_INLINE void begin_slice(const volume_geometry& g, std::ptrdiff_t slice)
    {
        has_back = slice > 0;
        // Column -1 has no terms: the first column gets 0.0 from its left.
        for (std::int32_t q = 0; q < g.M; ++q)
            left[q] = 0.0;
    }
    // back + left of rows k .. k + 3 (k) of column j; jM = j M, p = the
    // voxel of row k.
    PIXTV_LANES4_INLINE lanes4 start4(std::ptrdiff_t jM, std::int32_t k, std::ptrdiff_t) const
    {
        return (has_back ? load4(back + jM + k) : zero4()) + load4(left + k);
    }
    PIXTV_LANES4_INLINE double start1(std::ptrdiff_t jM, std::int32_t k, std::ptrdiff_t) const
    {
        return (has_back ? back[jM + k] : 0.0) + left[k];
    }
    // What rows k .. k + 3 pass on to the next column and slice.
    template <bool HasC, bool HasS>
    PIXTV_LANES4_INLINE void pass4(const volume_geometry&, std::ptrdiff_t jM, std::int32_t k,
                                   std::ptrdiff_t, lanes4 c, lanes4 s)
    {
        if (HasC)
            store4(left + k, c);
        if (HasS)
            store4(back + jM + k, zero4() + s);
    }
    template <bool HasC, bool HasS>
    PIXTV_LANES4_INLINE void pass1(const volume_geometry&, std::ptrdiff_t jM, std::int32_t k,
                                   std::ptrdiff_t, double c, double s)
    {
        if (HasC)
            left[k] = c;
        if (HasS)
            back[jM + k] = 0.0 + s;
    }
};

// Contributions kept in grad (n doubles), ahead of the voxels that receive
// them: grad[p] holds back + left of voxel p until p's column overwrites it
// with its gradient. The policy must store that gradient at grad[p].
struct carry_in_grad {
    double* grad;
    bool has_back;  // the slice has one before it

    PIXTV_LANES4_INLINE void begin_slice(const volume_geometry& g, std::ptrdiff_t slice)
    {
        has_back = slice > 0;
        // The first column of the first slice receives nothing.
        if (slice == 0)
            for (std::int32_t q = 0; q < g.M; ++q)
                grad[q] = 0.0;
    }
    PIXTV_LANES4_INLINE lanes4 start4(std::ptrdiff_t, std::int32_t, std::ptrdiff_t p) const
    {
        return load4(grad + p);
    }
    PIXTV_LANES4_INLINE double start1(std::ptrdiff_t, std::int32_t, std::ptrdiff_t p) const
    {
        return grad[p];
    }
    // The next column's entries hold 0.0 + their back after the previous
    // slice, and nothing before it.
    template <bool HasC, bool HasS>
    PIXTV_LANES4_INLINE void pass4(const volume_geometry& g, std::ptrdiff_t, std::int32_t,
                                   std::ptrdiff_t p, lanes4 c, lanes4 s)
    {
        if (HasC)
            store4(grad + p + g.M, (has_back ? load4(grad + p + g.M) : zero4()) + c);
        if (HasS)
            store4(grad + p + g.MN, zero4() + s);
    }
    template <bool HasC, bool HasS>
    PIXTV_LANES4_INLINE void pass1(const volume_geometry& g, std::ptrdiff_t, std::int32_t,
                                   std::ptrdiff_t p, double c, double s)
    {
        if (HasC)
            grad[p + g.M] = (has_back ? grad[p + g.M] : 0.0) + c;
        if (HasS)
            grad[p + g.MN] = 0.0 + s;
    }
};

// The terms of a column's blocks go through three steps: a block's
// differences, magnitude and clamp are formed in one step (volume_start),
// its divisions in the next (volume_divide, into a small ring) and the rest
// `lag3` steps after the first (volume_finish_block), so that neither the
// divisions nor the in-order chains wait for the square root just issued.
struct volume_started {
    lanes4 d_r, d_c, d_s, den;
};

constexpr std::int32_t lag3 = 3;
constexpr std::int32_t ring3_blocks = 8;  // a power of two above lag3 + 1

// The divided terms of the blocks in flight: magnitudes and g per axis.
struct volume_ring {
    alignas(32) double mag[4 * ring3_blocks];
    alignas(32) double r[4 * ring3_blocks];
    alignas(32) double c[4 * ring3_blocks];
    alignas(32) double s[4 * ring3_blocks];
};

inline std::int32_t ring_offset(std::int32_t block)
{
    return 4 * (block & (ring3_blocks - 1));
}

// Block `block` of a column (rows 4 block .. 4 block + 3, u at u_col); its
// magnitudes go into the ring at once. With Last, its row 4 block + 3 is
// the column's last, which has no next row: its difference along the rows
// is absent (0.0, and so its g), although u at the row after is read (it
// must exist).
template <bool HasC, bool HasS, bool Last>
PIXTV_LANES4_INLINE volume_started volume_start(const double* u_col, std::int32_t block,
                                                const volume_geometry& g,
                                                const volume_consts4& k4, volume_ring& ring)
{
    const double* const u = u_col + 4 * block;
    const lanes4 zero = zero4();
    volume_started t{zero, zero, zero, zero};
    const lanes4 u0 = load4(u);
    t.d_r = (load4(u + 1) - u0) * k4.wr;
    if (Last)
        t.d_r = select4(k4.not_last, t.d_r, zero);
    lanes4 sq = t.d_r * t.d_r;
    if (HasC) {
        t.d_c = (load4(u + g.M) - u0) * k4.wc;
        sq = sq + t.d_c * t.d_c;
    }
    if (HasS) {
        t.d_s = (load4(u + g.MN) - u0) * k4.ws;
        sq = sq + t.d_s * t.d_s;
    }
    const lanes4 mag = sqrt4(sq);
    store4(ring.mag + ring_offset(block), mag);
    t.den = select4(less4(mag, k4.eps), k4.eps, mag);
    return t;
}

template <bool HasC, bool HasS, bool Last>
PIXTV_LANES4_INLINE void volume_divide(const volume_started& t, std::int32_t block,
                                       const volume_consts4& k4, volume_ring& ring)
{
    const std::int32_t q = ring_offset(block);
    lanes4 gr = (t.d_r / t.den) * k4.wr;
    if (Last)
        gr = select4(k4.not_last, gr, zero4());
    store4(ring.r + q, gr);
    if (HasC)
        store4(ring.c + q, (t.d_c / t.den) * k4.wc);
    if (HasS)
        store4(ring.s + q, (t.d_s / t.den) * k4.ws);
}

// Rows k .. k + 3 once their divided terms are in the ring: tv, the chain
// of each gradient (r_prev: r of the block above, updated), what they pass
// on, and the policy's finish.
template <bool HasC, bool HasS, typename Policy, typename Carry>
PIXTV_LANES4_INLINE void volume_finish_block(Policy& pol, Carry& carry,
                                             const volume_geometry& g, const double* uj,
                                             std::ptrdiff_t here, std::ptrdiff_t jM,
                                             std::int32_t block, const volume_ring& ring,
                                             lanes4& r_prev, double& tv)
{
    const std::int32_t k = 4 * block;
    const std::int32_t q = ring_offset(block);
    const lanes4 zero = zero4();
    tv = add_lanes_in_order(tv, load4(ring.mag + q));
    const lanes4 gr = load4(ring.r + q);
    const lanes4 gc = HasC ? load4(ring.c + q) : zero;
    const lanes4 gs = HasS ? load4(ring.s + q) : zero;
    lanes4 chain = carry.start4(jM, k, here + k);
    chain = chain + shift_in4(r_prev, gr);
    r_prev = gr;
    chain = chain - gr;
    if (HasC)
        chain = chain - gc;
    if (HasS)
        chain = chain - gs;
    carry.template pass4<HasC, HasS>(g, jM, k, here + k, gc, gs);
    pol.finish4(here + k, chain, load4(uj + k));
}

// Column j of slice l: its terms and, through the policy, each voxel's
// gradient. HasC: a next column (j < N - 1); HasS: a next slice (l < P -
// 1).
template <bool HasC, bool HasS, typename Policy, typename Carry>
PIXTV_LANES4_INLINE void volume_column(Policy& pol, Carry& carry, const volume_geometry& g,
                                       const volume_consts4& k4, std::ptrdiff_t here,
                                       std::ptrdiff_t jM, double& tv)
{
    const std::int32_t M = g.M;
    const double* const uj = pol.iterate + here;
    lanes4 r_prev = zero4();
    // Blocks whose four rows all have a next row; when M is a multiple of 4
    // also the block of the last row, unless the voxel after it lies past
    // the volume's end (the last column of the volume).
    const std::int32_t blocks = (M - 1) / 4;
    const bool last_block = M % 4 == 0 && (HasC || HasS);
    const std::int32_t all_blocks = blocks + (last_block ? 1 : 0);
    volume_ring ring;
    volume_started started{};  // block b - 1's, divided in step b
    for (std::int32_t b = 0; b < blocks; ++b) {
        pol.between_blocks();
        const volume_started now = volume_start<HasC, HasS, false>(uj, b, g, k4, ring);
        if (b > 0)
            volume_divide<HasC, HasS, false>(started, b - 1, k4, ring);
        started = now;
        if (b >= lag3)
            volume_finish_block<HasC, HasS>(pol, carry, g, uj, here, jM, b - lag3,
                                                     ring, r_prev, tv);
    }
    if (blocks > 0)
        volume_divide<HasC, HasS, false>(started, blocks - 1, k4, ring);
    if (last_block)
        volume_divide<HasC, HasS, true>(volume_start<HasC, HasS, true>(uj, blocks, g, k4, ring),
                                        blocks, k4, ring);
    // The loop finished blocks 0 .. blocks - lag3 - 1.
    for (std::int32_t d = blocks > lag3 ? blocks - lag3 : 0; d < all_blocks; ++d)
        volume_finish_block<HasC, HasS>(pol, carry, g, uj, here, jM, d, ring, r_prev,
                                                 tv);
    // The last rows, the last of them without a next row.
    double above = all_blocks > 0 ? lane(r_prev, 3) : 0.0;
    for (std::int32_t k = 4 * all_blocks; k < M; ++k) {
        const volume_term t =
            volume_term_at(uj + k, M, g.MN, k + 1 < M, HasC, HasS, k4.w, k4.eps1);
        tv = tv + t.mag;
        const double grad =
            volume_gradient_at(carry.start1(jM, k, here + k), above, t);
        above = t.r;
        carry.template pass1<HasC, HasS>(g, jM, k, here + k, t.c, t.s);
        pol.finish1(here + k, grad, uj[k]);
    }
}

template <bool HasS, typename Policy, typename Carry>
PIXTV_LANES4_INLINE void volume_slice(Policy& pol, Carry& carry, const volume_geometry& g,
                                      const volume_consts4& k4, std::int32_t l, double& tv)
{
    const std::int32_t M = g.M;
    const std::ptrdiff_t slice = static_cast<std::ptrdiff_t>(l) * g.MN;
    for (std::int32_t j = 0; j < g.N; ++j) {
        const std::ptrdiff_t jM = static_cast<std::ptrdiff_t>(j) * M;
        const std::ptrdiff_t here = slice + jM;
        // The terms read u of this column, the next one and the next slice's.
        const std::ptrdiff_t needed = here + M + (HasS ? g.MN : j + 1 < g.N ? M : 0);
        pol.blend_upto(needed < g.n ? needed : g.n);
        // After the blend, which may read what the carry overwrites.
        if (j == 0)
            carry.begin_slice(g, slice);
        if (j + 1 < g.N)
            volume_column<true, HasS>(pol, carry, g, k4, here, jM, tv);
        else
            volume_column<false, HasS>(pol, carry, g, k4, here, jM, tv);
        pol.column_done(here + M);
    }
}

// The whole sweep. Returns tv, the magnitudes summed in voxel order.
template <typename Policy, typename Carry>
PIXTV_LANES4_INLINE double volume_sweep(Policy& pol, Carry& carry, const volume_geometry& g,
                                        const volume_consts4& k4)
{
    double tv = 0.0;
    if (g.n <= 0)
        return tv;
    for (std::int32_t l = 0; l + 1 < g.P; ++l)
        volume_slice<true>(pol, carry, g, k4, l, tv);
    volume_slice<false>(pol, carry, g, k4, g.P - 1, tv);
    return tv;
}

} // namespace
} // namespace PIXTV_KERNEL_NS
#endif
