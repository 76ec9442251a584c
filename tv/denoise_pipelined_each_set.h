// The denoising sweep for images of at most 128 Ki pixels, pipelined by
// whole columns, on lanes4. Compiled once per kernel set by
// tv/denoise_sweeps.cpp; no include guard. Needs
// tv/denoise_parts_each_set.h first.

namespace PIXTV_KERNEL_NS {
namespace {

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

// Terms t of rows k .. k + 3 into the buffers of the new column.
PIXTV_LANES4_INLINE void store_column_terms(const column_buffers& b, std::int32_t k,
                                            const tv_terms4& t)
{
    store4(b.mag + k, t.mag);
    store4(b.r_new + k + 1, t.r);
    store4(b.c_left_new + k, t.c);
}

// What step j does. Terms: column j has terms (j <= N - 2); Finish: column
// j - 1 exists (j >= 1); FinishTerms: column j - 1 had terms; Blend: column
// j + 2 is blended.
template <bool Terms, bool Finish, bool FinishTerms, bool Blend>
void pipelined_step(const sweep_args& a, const sweep_consts& k4, std::int32_t j,
                    const column_buffers& b, chains& s)
{
    const std::int32_t M = a.M;
    const std::ptrdiff_t here = static_cast<std::ptrdiff_t>(j) * M;
    const std::ptrdiff_t prev = here - M;
    const std::ptrdiff_t ahead = here + 2 * static_cast<std::ptrdiff_t>(M);
    const double* u_here = a.u + here;
    const lanes4 zero = zero4();

    // Every load of a row block comes before its stores. With M a multiple
    // of 512 the columns of all images lie a multiple of 4 KiB apart, and a
    // load behind a store to the same address modulo 4 KiB waits for it.
    // The terms of a row block are started (up to the square root) in one
    // turn and divided and stored in the next, so that the divisions never
    // wait for the square root just issued.
    tv_terms_started started{};
    std::int32_t k = 0;
    for (; k + 4 <= M - 1; k += 4) {
        lanes4 u_ahead = zero;
        if (Blend)
            u_ahead = blend4(a.f + ahead + k, a.tmp + ahead + k, a.acc + ahead + k, k4);
        const lanes4 mag_old = load4(b.mag + k);
        const lanes4 left = zero + load4(b.c_left_new + k);
        lanes4 g = zero;
        if (Finish)
            g = ((left + load4(b.r_old + k)) - load4(b.r_old + k + 1)) - load4(b.c_old + k);
        const lanes4 u_prev = Finish ? load4(a.u + prev + k) : zero;
        const lanes4 f_prev = Finish ? load4(a.f + prev + k) : zero;
        const lanes4 acc_prev = Finish ? load4(a.acc + prev + k) : zero;
        if (Terms) {
            const tv_terms_started now = tv_terms_start(u_here + k, u_here + M + k, k4.eps);
            if (k > 0)
                store_column_terms(b, k - 4, tv_terms_divide(started));
            started = now;
        }
        if (Finish) {
            if (FinishTerms)
                s.tv = add_lanes_in_order(s.tv, mag_old);
            finish4(g, u_prev, f_prev, acc_prev, a.tmp + prev + k, a.acc + prev + k, k4, s);
        }
        if (Blend)
            store4(a.u + ahead + k, u_ahead);
    }
    if (Terms && k > 0)
        store_column_terms(b, k - 4, tv_terms_divide(started));
    for (; k < M; ++k) {
        const bool last_row = k + 1 == M;
        const double mag_old = b.mag[k];
        const double left = 0.0 + b.c_left_new[k];
        // The last row is no term base: its slots keep the 0.0 of the clear.
        if (Terms && !last_row) {
            double mag, r, c;
            tv_term_at(u_here + k, u_here + M + k, a.eps, mag, r, c);
            b.mag[k] = mag;
            b.r_new[k + 1] = r;
            b.c_left_new[k] = c;
        }
        if (Finish) {
            if (FinishTerms && !last_row)
                s.tv = s.tv + mag_old;
            const double g = tv_gradient_at(left, b.r_old[k], b.r_old[k + 1], b.c_old[k]);
            finish1(g, a.u[prev + k], a.f[prev + k], a.tmp[prev + k], a.acc[prev + k], a.L,
                    a.neg_L, a.a_i, s);
        }
        if (Blend)
            a.u[ahead + k] =
                denoise_blended(a.f[ahead + k], a.tmp[ahead + k], a.acc[ahead + k], a.blend);
    }
    // r_new[0] and r_new[M] (no term above row 0, none below the last row)
    // keep the 0.0 of the clear. The last column has no terms: it passes
    // zeros to the step that finishes it, and the step after it to nobody.
    if (!Terms && FinishTerms) {
        for (std::int32_t q = 0; q <= M; ++q)
            b.r_new[q] = 0.0;
        for (std::int32_t q = 0; q < M; ++q)
            b.c_left_new[q] = 0.0;
    }
}

// `columns` holds denoise_column_doubles(M) doubles.
template <bool Blend>
PIXTV_KERNEL_NOINLINE void pipelined_sweep(const sweep_args& args, const sweep_consts& consts, std::int32_t N,
                     double* columns, chains& sums)
{
    // Local copies: stores into u, tmp and acc could otherwise alias the
    // caller's objects and force every read of them, and every add of the
    // chains, through memory.
    const sweep_args a = args;
    const sweep_consts k4 = consts;
    chains s = sums;

    const std::int32_t M = a.M;
    const std::ptrdiff_t m = M;
    const std::ptrdiff_t gap = column_gap(M);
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
        blend_only(a.u, a.f, a.tmp, a.acc, 2 * M, a.blend);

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
    sums = s;
}

} // namespace
} // namespace PIXTV_KERNEL_NS
