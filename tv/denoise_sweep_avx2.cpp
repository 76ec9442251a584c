#include "tv/denoise_sweep.h"

#if defined(PIXTV_HAVE_AVX2_KERNELS)

#include <cstdint>

#include "tv/tv_terms.h"
#include "tv/tv_terms_avx2.h"

// Large images. Step j of a sweep, row block by row block, forms the terms
// of column j (they read u of columns j and j + 1) and finishes column j:
// its gradient, tmp, acc and all five sums. The pending blend runs ahead of
// it as a stream over the pixels (see blend_lead). The gradient of a pixel
// takes d_col / den of the term to its left from a buffer of one column,
// which the same step then overwrites with column j's, and the d_row / den
// of the term above from the previous row block in a register. So u, f,
// tmp and acc are touched in little more than two columns (j and j + 1),
// and the data of one step are still in cache for the next. The terms of a
// row block are finished a few blocks later (see `lag`), so that the slow
// square roots and divisions overlap the in-order sums of earlier blocks.

namespace {

struct sweep_consts {
    __m256d eps, L, neg_L, a_i, s_y, s_z, tau, complement;
};

PIXTV_AVX2 sweep_consts broadcast(double eps, double L, double neg_L, double a_i,
                                  const denoise_blend& b)
{
    return sweep_consts{_mm256_set1_pd(eps),   _mm256_set1_pd(L),
                        _mm256_set1_pd(neg_L), _mm256_set1_pd(a_i),
                        _mm256_set1_pd(b.s_y), _mm256_set1_pd(b.s_z),
                        _mm256_set1_pd(b.tau), _mm256_set1_pd(b.complement)};
}

// The running sums: tv alone, and inner, grad_sq, tmp_sq, acc_sq as the
// four lanes of one vector, so that one vector add advances each of these
// four chains by the same pixel.
struct chains {
    double tv;
    __m256d quad;
};

// u = complement * (s_y tmp + f) + tau * (s_z acc + f), as the plain blend.
PIXTV_AVX2 inline __m256d blend4(const double* f, const double* tmp, const double* acc,
                                 const sweep_consts& k)
{
    const __m256d fv = _mm256_loadu_pd(f);
    const __m256d y = _mm256_add_pd(_mm256_mul_pd(k.s_y, _mm256_loadu_pd(tmp)), fv);
    const __m256d z = _mm256_add_pd(_mm256_mul_pd(k.s_z, _mm256_loadu_pd(acc)), fv);
    const __m256d tau_z = _mm256_mul_pd(k.tau, z);
    return _mm256_add_pd(_mm256_mul_pd(k.complement, y), tau_z);
}

inline double blend1(double f, double tmp, double acc, const denoise_blend& b)
{
    const double y = b.s_y * tmp + f;
    const double z = b.s_z * acc + f;
    const double tau_z = b.tau * z;
    return b.complement * y + tau_z;
}

// Four pixels once their gradient g is final: tmp, acc and the four sums.
// The four product vectors are transposed so that vector p_i holds pixel
// i's addend of each chain; adding p_0 .. p_3 in turn keeps index order.
PIXTV_AVX2 inline void finish4(__m256d g, __m256d u, __m256d fv, __m256d acc_old, double* tmp,
                               double* acc, const sweep_consts& k, chains& s)
{
    const __m256d t = _mm256_add_pd(_mm256_mul_pd(k.L, fv),
                                    _mm256_add_pd(_mm256_mul_pd(k.neg_L, u), g));
    _mm256_storeu_pd(tmp, t);
    const __m256d a = _mm256_add_pd(_mm256_mul_pd(k.a_i, g), acc_old);
    _mm256_storeu_pd(acc, a);
    const __m256d gf = _mm256_mul_pd(g, fv);
    const __m256d gg = _mm256_mul_pd(g, g);
    const __m256d tt = _mm256_mul_pd(t, t);
    const __m256d aa = _mm256_mul_pd(a, a);
    const __m256d lo_01 = _mm256_unpacklo_pd(gf, gg);  // gf0 gg0 gf2 gg2
    const __m256d hi_01 = _mm256_unpackhi_pd(gf, gg);  // gf1 gg1 gf3 gg3
    const __m256d lo_23 = _mm256_unpacklo_pd(tt, aa);  // tt0 aa0 tt2 aa2
    const __m256d hi_23 = _mm256_unpackhi_pd(tt, aa);  // tt1 aa1 tt3 aa3
    s.quad = _mm256_add_pd(s.quad, _mm256_permute2f128_pd(lo_01, lo_23, 0x20));
    s.quad = _mm256_add_pd(s.quad, _mm256_permute2f128_pd(hi_01, hi_23, 0x20));
    s.quad = _mm256_add_pd(s.quad, _mm256_permute2f128_pd(lo_01, lo_23, 0x31));
    s.quad = _mm256_add_pd(s.quad, _mm256_permute2f128_pd(hi_01, hi_23, 0x31));
}

PIXTV_AVX2 inline void finish1(double g, double u, double f, double& tmp, double& acc,
                               double L, double neg_L, double a_i, chains& s)
{
    const double t = L * f + (neg_L * u + g);
    tmp = t;
    const double a = a_i * g + acc;
    acc = a;
    s.quad = _mm256_add_pd(s.quad, _mm256_set_pd(a * a, t * t, g * g, g * f));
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

// The terms of a row block go through a small ring and are finished `lag`
// blocks later, so that the in-order sums of a block do not wait for the
// square roots and divisions of the same block. Two blocks measured best:
// more leave more of each column's start and end without overlap.
constexpr std::int32_t lag = 2;
constexpr std::int32_t ring_blocks = 8;  // a power of two above lag + 1

struct term_ring {
    alignas(32) double mag[4 * ring_blocks];
    alignas(32) double r[4 * ring_blocks];
    alignas(32) double c[4 * ring_blocks];
};

// The pending blend runs as one stream over the pixels in storage order,
// `blend_lead` pixels ahead of the terms that read its results, so that
// the loads of f, tmp and acc it starts have time to arrive before anything
// waits for them. It may run into later columns: their tmp and acc still
// hold the previous iteration's values until those columns are finished.
constexpr std::ptrdiff_t blend_lead = 64;

// Blends u up to pixel `end` (exclusive) from `cursor` on.
PIXTV_AVX2 inline void blend_upto(const sweep_args& a, const sweep_consts& k4,
                                  std::ptrdiff_t& cursor, std::ptrdiff_t end)
{
    for (; cursor + 4 <= end; cursor += 4)
        _mm256_storeu_pd(a.u + cursor, blend4(a.f + cursor, a.tmp + cursor, a.acc + cursor, k4));
    for (; cursor < end; ++cursor)
        a.u[cursor] = blend1(a.f[cursor], a.tmp[cursor], a.acc[cursor], a.blend);
}

// The four terms based at rows k .. k + 3 of column j (all term bases)
// into ring slot `slot`.
// With LastRow, row k + 3 is the column's last row, which is no term base:
// its lane of the terms becomes 0.0, which the sums and the gradient then
// take as "no contribution" (0.0 added to tv, a sum of non-negative
// magnitudes that starts at +0.0, leaves it unchanged).
template <bool LastRow = false>
PIXTV_AVX2 inline void terms_block(const sweep_args& a, const sweep_consts& k4,
                                   std::ptrdiff_t here, std::int32_t k, term_ring& ring,
                                   std::int32_t slot)
{
    tv_terms4 t = tv_terms_at(a.u + here + k, a.u + here + a.M + k, k4.eps);
    if (LastRow) {
        const __m256d keep = _mm256_castsi256_pd(_mm256_set_epi64x(0, -1, -1, -1));
        t.mag = _mm256_and_pd(t.mag, keep);
        t.r = _mm256_and_pd(t.r, keep);
        t.c = _mm256_and_pd(t.c, keep);
    }
    _mm256_store_pd(ring.mag + 4 * slot, t.mag);
    _mm256_store_pd(ring.r + 4 * slot, t.r);
    _mm256_store_pd(ring.c + 4 * slot, t.c);
}

// Rows k .. k + 3 of column j once their terms are in ring slot `slot`:
// tv, the gradient (r_prev: d_row / den of the block above, updated), tmp,
// acc and the four sums; c_left of these rows takes column j's d_col / den.
PIXTV_AVX2 inline void finish_block(const sweep_args& a, const sweep_consts& k4,
                                    std::ptrdiff_t here, std::int32_t k, double* c_left,
                                    const term_ring& ring, std::int32_t slot, __m256d& r_prev,
                                    chains& s)
{
    const __m256d mag = _mm256_load_pd(ring.mag + 4 * slot);
    const __m256d r = _mm256_load_pd(ring.r + 4 * slot);
    const __m256d c = _mm256_load_pd(ring.c + 4 * slot);
    const __m256d left = _mm256_add_pd(_mm256_setzero_pd(), _mm256_loadu_pd(c_left + k));
    const __m256d u0 = _mm256_loadu_pd(a.u + here + k);
    const __m256d fv = _mm256_loadu_pd(a.f + here + k);
    const __m256d acc_old = _mm256_loadu_pd(a.acc + here + k);
    s.tv = add_lanes_in_order(s.tv, mag);
    const __m256d g = _mm256_sub_pd(
        _mm256_sub_pd(_mm256_add_pd(left, shift_in_row_above(r_prev, r)), r), c);
    r_prev = r;
    _mm256_storeu_pd(c_left + k, c);
    finish4(g, u0, fv, acc_old, a.tmp + here + k, a.acc + here + k, k4, s);
}

// Step j. Blend: the blend stream (at `cursor`) moves on with the step and
// has done column j + 1 when the terms read it. Terms: column j has terms
// (j <= N - 2); the last column only receives from its left.
// c_left holds d_col / den of column j - 1's terms (0.0 in its last row,
// and everywhere for column -1); with Terms each row is read, then
// overwritten by column j's.
template <bool Blend, bool Terms>
PIXTV_AVX2 void column_step(const sweep_args& a, const sweep_consts& k4, std::int32_t j,
                            double* c_left, std::ptrdiff_t& cursor, chains& s)
{
    const std::int32_t M = a.M;
    const std::ptrdiff_t here = static_cast<std::ptrdiff_t>(j) * M;
    const std::ptrdiff_t next = here + M;
    const double* uj = a.u + here;
    const double* fj = a.f + here;
    double* tmpj = a.tmp + here;
    double* accj = a.acc + here;
    const __m256d zero = _mm256_setzero_pd();

    std::int32_t k = 0;
    __m256d r_prev = zero;  // d_row / den of the previous row block
    if (Terms) {
        // Blocks whose four rows are all term bases; when M is a multiple of
        // 4 the last block, which holds the last row, is done in vector code
        // too.
        const std::int32_t blocks = (M - 1) / 4;
        const bool last_block = M % 4 == 0;
        const std::int32_t all_blocks = blocks + (last_block ? 1 : 0);
        term_ring ring;
        if (Blend)
            blend_upto(a, k4, cursor, next + blend_lead < a.n ? next + blend_lead : a.n);
        for (std::int32_t b = 0; b < blocks; ++b) {
            if (Blend && cursor + 4 <= a.n) {
                _mm256_storeu_pd(a.u + cursor, blend4(a.f + cursor, a.tmp + cursor,
                                                      a.acc + cursor, k4));
                cursor += 4;
            }
            terms_block(a, k4, here, 4 * b, ring, b % ring_blocks);
            if (b >= lag) {
                const std::int32_t d = b - lag;
                finish_block(a, k4, here, 4 * d, c_left, ring, d % ring_blocks, r_prev, s);
            }
        }
        // Near the end of the image the stream has run out of whole blocks.
        if (Blend)
            blend_upto(a, k4, cursor, next + M);
        if (last_block)
            terms_block<true>(a, k4, here, 4 * blocks, ring, blocks % ring_blocks);
        for (std::int32_t d = blocks > lag ? blocks - lag : 0; d < all_blocks; ++d)
            finish_block(a, k4, here, 4 * d, c_left, ring, d % ring_blocks, r_prev, s);
        k = 4 * all_blocks;
    } else {
        // No terms: the gradient is what the left term gives, as
        // ((left + 0.0) - 0.0) - 0.0 == left.
        for (; k + 4 <= M; k += 4) {
            const __m256d g = _mm256_add_pd(zero, _mm256_loadu_pd(c_left + k));
            finish4(g, _mm256_loadu_pd(uj + k), _mm256_loadu_pd(fj + k),
                    _mm256_loadu_pd(accj + k), tmpj + k, accj + k, k4, s);
        }
    }
    double above = last_lane(r_prev);
    for (; k < M; ++k) {
        const double left = 0.0 + c_left[k];
        double r = 0.0, c = 0.0;
        if (Terms) {
            if (k + 1 < M) {
                double mag;
                tv_term_at(uj + k, uj + M + k, a.eps, mag, r, c);
                s.tv = s.tv + mag;
            }
            c_left[k] = c;
        }
        const double g = tv_gradient_at(left, above, r, c);
        above = r;
        finish1(g, uj[k], fj[k], tmpj[k], accj[k], a.L, a.neg_L, a.a_i, s);
    }
}

// Small images: a sweep pipelined by whole columns. It needs fewer
// instructions per pixel, which is what counts while all the images stay in
// cache. Step j forms the terms of column j into column buffers, finishes
// column j - 1 from them and blends column j + 2, so the terms of one
// column wait a whole column for their finish. Column buffers (M doubles
// each, r with one more):
//   mag          magnitudes of column j - 1, overwritten by column j's
//   r_old, r_new d_row / den of columns j - 1 and j, at r[k + 1] for row k,
//                with r[0] = r[M] = 0.0 (no term above row 0 / below)
//   c_old        d_col / den of column j - 1 (c[M - 1] = 0.0)
//   c_left_new   d_col / den of column j - 2, overwritten by column j's
// Buffers trade roles from step to step; a row block reads the old values
// of its rows before it writes the new ones.
struct column_buffers {
    double* mag;
    double* r_old;
    double* r_new;
    const double* c_old;
    double* c_left_new;
};

// What step j does. Terms: column j has terms (j <= N - 2); Finish: column
// j - 1 exists (j >= 1); FinishTerms: column j - 1 had terms; Blend: column
// j + 2 is blended.
template <bool Terms, bool Finish, bool FinishTerms, bool Blend>
PIXTV_AVX2 void pipelined_step(const sweep_args& a, const sweep_consts& k4, std::int32_t j,
                            const column_buffers& b, chains& s)
{
    const std::int32_t M = a.M;
    const std::ptrdiff_t here = static_cast<std::ptrdiff_t>(j) * M;
    const std::ptrdiff_t prev = here - M;
    const std::ptrdiff_t ahead = here + 2 * static_cast<std::ptrdiff_t>(M);
    const double* u_here = a.u + here;
    const __m256d zero = _mm256_setzero_pd();

    // Every load of a row block comes before its stores. With M a multiple
    // of 512 the columns of all images lie a multiple of 4 KiB apart, and a
    // load behind a store to the same address modulo 4 KiB waits for it.
    std::int32_t k = 0;
    for (; k + 4 <= M - 1; k += 4) {
        __m256d u_ahead = zero;
        if (Blend)
            u_ahead = blend4(a.f + ahead + k, a.tmp + ahead + k, a.acc + ahead + k, k4);
        const __m256d mag_old = _mm256_loadu_pd(b.mag + k);
        const __m256d left = _mm256_add_pd(zero, _mm256_loadu_pd(b.c_left_new + k));
        __m256d g = zero;
        if (Finish)
            g = _mm256_sub_pd(_mm256_sub_pd(_mm256_add_pd(left, _mm256_loadu_pd(b.r_old + k)),
                                            _mm256_loadu_pd(b.r_old + k + 1)),
                              _mm256_loadu_pd(b.c_old + k));
        const __m256d u_prev = Finish ? _mm256_loadu_pd(a.u + prev + k) : zero;
        const __m256d f_prev = Finish ? _mm256_loadu_pd(a.f + prev + k) : zero;
        const __m256d acc_prev = Finish ? _mm256_loadu_pd(a.acc + prev + k) : zero;
        if (Terms) {
            const tv_terms4 t = tv_terms_at(u_here + k, u_here + M + k, k4.eps);
            _mm256_storeu_pd(b.mag + k, t.mag);
            _mm256_storeu_pd(b.r_new + k + 1, t.r);
            _mm256_storeu_pd(b.c_left_new + k, t.c);
        }
        if (Finish) {
            if (FinishTerms)
                s.tv = add_lanes_in_order(s.tv, mag_old);
            finish4(g, u_prev, f_prev, acc_prev, a.tmp + prev + k, a.acc + prev + k, k4, s);
        }
        if (Blend)
            _mm256_storeu_pd(a.u + ahead + k, u_ahead);
    }
    for (; k < M; ++k) {
        const bool last_row = k + 1 == M;
        const double mag_old = b.mag[k];
        const double left = 0.0 + b.c_left_new[k];
        if (Terms) {
            if (last_row) {
                b.mag[k] = 0.0;
                b.c_left_new[k] = 0.0;
            } else {
                double mag, r, c;
                tv_term_at(u_here + k, u_here + M + k, a.eps, mag, r, c);
                b.mag[k] = mag;
                b.r_new[k + 1] = r;
                b.c_left_new[k] = c;
            }
        }
        if (Finish) {
            if (FinishTerms && !last_row)
                s.tv = s.tv + mag_old;
            const double g = tv_gradient_at(left, b.r_old[k], b.r_old[k + 1], b.c_old[k]);
            finish1(g, a.u[prev + k], a.f[prev + k], a.tmp[prev + k], a.acc[prev + k], a.L,
                    a.neg_L, a.a_i, s);
        }
        if (Blend)
            a.u[ahead + k] = blend1(a.f[ahead + k], a.tmp[ahead + k], a.acc[ahead + k], a.blend);
    }
    if (Terms) {
        b.r_new[0] = 0.0;
        b.r_new[M] = 0.0;
    } else {
        // A column without terms passes zeros to the step that finishes it.
        for (std::int32_t q = 0; q <= M; ++q)
            b.r_new[q] = 0.0;
        for (std::int32_t q = 0; q < M; ++q)
            b.c_left_new[q] = 0.0;
    }
}

template <bool Blend>
PIXTV_AVX2 void pipelined_sweep(const sweep_args& a, const sweep_consts& k4, std::int32_t N,
                             double* columns, chains& s)
{
    const std::int32_t M = a.M;
    const std::ptrdiff_t m = M;
    const std::ptrdiff_t gap = denoise_column_gap(M);
    double* const mag = columns;
    double* const r_buf[2] = {columns + m + gap, columns + 2 * m + 1 + 2 * gap};
    double* const c_buf[2] = {columns + 3 * m + 2 + 3 * gap, columns + 4 * m + 2 + 4 * gap};
    // Column -1 has no terms: the first column gets nothing from its left.
    // (The other buffers are cleared too, so that no step reads storage
    // that was never written.)
    const std::ptrdiff_t total = static_cast<std::ptrdiff_t>(denoise_column_doubles(M));
    for (std::ptrdiff_t q = 0; q < total; ++q)
        columns[q] = 0.0;
    if (Blend)
        denoise_blend_avx2(a.u, a.f, a.tmp, a.acc, 2 * M, a.blend);

    for (std::int32_t j = 0; j <= N; ++j) {
        // Column j's terms go to r_buf[j % 2] and c_buf[j % 2], which held
        // column j - 2's; column j - 1's are in the other pair.
        const column_buffers b{mag, r_buf[(j + 1) % 2], r_buf[j % 2], c_buf[(j + 1) % 2],
                               c_buf[j % 2]};
        const bool blend_ahead = Blend && j + 2 < N;
        if (j == 0) {
            if (blend_ahead)
                pipelined_step<true, false, false, true>(a, k4, j, b, s);
            else
                pipelined_step<true, false, false, false>(a, k4, j, b, s);
        } else if (j + 1 < N) {
            if (blend_ahead)
                pipelined_step<true, true, true, true>(a, k4, j, b, s);
            else
                pipelined_step<true, true, true, false>(a, k4, j, b, s);
        } else if (j + 1 == N) {
            pipelined_step<false, true, true, false>(a, k4, j, b, s);
        } else {
            pipelined_step<false, true, false, false>(a, k4, j, b, s);
        }
    }
}


// An image without terms: every gradient entry is 0.0.
PIXTV_AVX2 void flat_sweep(const sweep_args& a, const sweep_consts& k4, std::int32_t n,
                           chains& s)
{
    const __m256d zero = _mm256_setzero_pd();
    std::int32_t p = 0;
    for (; p + 4 <= n; p += 4) {
        if (a.blend.pending)
            _mm256_storeu_pd(a.u + p, blend4(a.f + p, a.tmp + p, a.acc + p, k4));
        finish4(zero, _mm256_loadu_pd(a.u + p), _mm256_loadu_pd(a.f + p),
                _mm256_loadu_pd(a.acc + p), a.tmp + p, a.acc + p, k4, s);
    }
    for (; p < n; ++p) {
        if (a.blend.pending)
            a.u[p] = blend1(a.f[p], a.tmp[p], a.acc[p], a.blend);
        finish1(0.0, a.u[p], a.f[p], a.tmp[p], a.acc[p], a.L, a.neg_L, a.a_i, s);
    }
}

template <bool Blend>
PIXTV_AVX2 void column_sweep(const sweep_args& a, const sweep_consts& k4, std::int32_t N,
                             double* c_left, chains& s)
{
    const std::int32_t M = a.M;
    // Column -1 has no terms: the first column gets nothing from its left.
    for (std::int32_t q = 0; q < M; ++q)
        c_left[q] = 0.0;
    std::ptrdiff_t cursor = 0;  // u is blended up to here
    if (Blend)
        blend_upto(a, k4, cursor, M);
    for (std::int32_t j = 0; j + 1 < N; ++j)
        column_step<Blend, true>(a, k4, j, c_left, cursor, s);
    column_step<false, false>(a, k4, N - 1, c_left, cursor, s);
}

} // namespace

PIXTV_AVX2 void denoise_blend_avx2(double* u, const double* f, const double* tmp,
                                   const double* acc, std::int32_t n, const denoise_blend& b)
{
    const sweep_consts k4 = broadcast(0.0, 0.0, 0.0, 0.0, b);
    std::int32_t p = 0;
    for (; p + 4 <= n; p += 4)
        _mm256_storeu_pd(u + p, blend4(f + p, tmp + p, acc + p, k4));
    for (; p < n; ++p)
        u[p] = blend1(f[p], tmp[p], acc[p], b);
}

namespace {

// Small: whether the sweep for small images may be taken.
PIXTV_AVX2 void sweep(bool small, double* u, const double* f, const denoise_work& work,
                      denoise_shape shape, double eps, double L, double neg_L, double a_i,
                      const denoise_blend& blend, denoise_sums& sums)
{
    const std::int32_t M = shape.rows;
    const std::int32_t N = shape.cols;
    const sweep_args a{u,   f,   work.tmp, work.acc, M, static_cast<std::ptrdiff_t>(M) * N,
                       eps, L, neg_L,    a_i,      blend};
    const sweep_consts k4 = broadcast(eps, L, neg_L, a_i, blend);
    // The chains live in a local (registers): stores into tmp and acc could
    // otherwise alias `sums` and force every add through memory.
    chains s{0.0, _mm256_setzero_pd()};
    if (M > 0 && N == 1)
        flat_sweep(a, k4, M, s);
    else if (M > 0 && N > 1 && small && denoise_small_image(M, N))
        blend.pending ? pipelined_sweep<true>(a, k4, N, work.columns, s)
                      : pipelined_sweep<false>(a, k4, N, work.columns, s);
    else if (M > 0 && N > 1)
        blend.pending ? column_sweep<true>(a, k4, N, work.columns, s)
                      : column_sweep<false>(a, k4, N, work.columns, s);
    alignas(32) double quad[4];
    _mm256_store_pd(quad, s.quad);
    sums = denoise_sums{s.tv, quad[0], quad[1], quad[2], quad[3]};
}

} // namespace

PIXTV_AVX2 void denoise_sweep_avx2(double* u, const double* f, const denoise_work& work,
                                   denoise_shape shape, double eps, double L, double neg_L,
                                   double a_i, const denoise_blend& blend, denoise_sums& sums)
{
    sweep(true, u, f, work, shape, eps, L, neg_L, a_i, blend, sums);
}

PIXTV_AVX2 void denoise_sweep_avx2_stream(double* u, const double* f, const denoise_work& work,
                                          denoise_shape shape, double eps, double L,
                                          double neg_L, double a_i, const denoise_blend& blend,
                                          denoise_sums& sums)
{
    sweep(false, u, f, work, shape, eps, L, neg_L, a_i, blend, sums);
}

#endif
