#include "tv/inpaint_sweep.h"

#if defined(PIXTV_HAVE_AVX2_KERNELS)

#include <cstdint>
#include <cstring>

#include "tv/inpaint_terms.h"
#include "tv/tv_terms.h"
#include "tv/tv_terms_avx2.h"

// Both sweeps go column by column, four rows at a time, as tv_pass_avx2.
// Once column j - 1 is done, the gradient of every pixel before column j is
// final, and the list entries there are ready. Between the blocks of terms
// of column j the sweep takes up to four ready entries of each list: their
// sums are in-order chains, which then run beside the square roots and
// divisions of the terms instead of after the whole pass. Ready entries
// that are left at the end of a column are taken there.
//
// The four running sums of one list advance as the four lanes of one
// vector, so one vector add per entry keeps each chain in list order. Four
// entries at consecutive pixels (the usual case) are read with vector loads.

namespace {

const __m256d sign_bit = {-0.0, -0.0, -0.0, -0.0};

// (a[e], b[e], c[e], d[e]) for e = 0 .. 3: the addends of entry e.
struct four_entries {
    __m256d e0, e1, e2, e3;
};

PIXTV_AVX2 inline four_entries transpose(__m256d a, __m256d b, __m256d c, __m256d d)
{
    const __m256d lo_ab = _mm256_unpacklo_pd(a, b);  // a0 b0 a2 b2
    const __m256d hi_ab = _mm256_unpackhi_pd(a, b);  // a1 b1 a3 b3
    const __m256d lo_cd = _mm256_unpacklo_pd(c, d);  // c0 d0 c2 d2
    const __m256d hi_cd = _mm256_unpackhi_pd(c, d);  // c1 d1 c3 d3
    return four_entries{_mm256_permute2f128_pd(lo_ab, lo_cd, 0x20),
                        _mm256_permute2f128_pd(hi_ab, hi_cd, 0x20),
                        _mm256_permute2f128_pd(lo_ab, lo_cd, 0x31),
                        _mm256_permute2f128_pd(hi_ab, hi_cd, 0x31)};
}

PIXTV_AVX2 inline __m256d add_in_order(__m256d quad, const four_entries& e)
{
    quad = _mm256_add_pd(quad, e.e0);
    quad = _mm256_add_pd(quad, e.e1);
    quad = _mm256_add_pd(quad, e.e2);
    return _mm256_add_pd(quad, e.e3);
}

// Whether entries j .. j + 3 of idx are four consecutive pixels.
PIXTV_AVX2 inline bool consecutive4(const std::int32_t* idx)
{
    const __m128i got = _mm_loadu_si128(reinterpret_cast<const __m128i*>(idx));
    const __m128i want = _mm_add_epi32(_mm_set1_epi32(idx[0]), _mm_setr_epi32(0, 1, 2, 3));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(got, want)) == 0xFFFF;
}

// The end of the ready entries: the cursor's entries, in list order, up to
// the first whose pixel is not below `done`. Eight entries per compare.
PIXTV_AVX2 inline std::int32_t ready_end(const list_cursor& c, std::int32_t end,
                                         std::int32_t done)
{
    const __m256i done8 = _mm256_set1_epi32(done);
    for (; end + 8 <= c.count; end += 8) {
        const __m256i idx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.idx + end));
        const unsigned below = static_cast<unsigned>(
            _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(done8, idx))));
        if (below != 0xFF)
            return end + __builtin_ctz(~below);
    }
    while (end < c.count && c.idx[end] < done)
        ++end;
    return end;
}

// ---- fixed data --------------------------------------------------------------

struct fixed_state {
    const double* u;
    const double* f;
    double* grad;
    double* step;
    double* acc;
    __m256d L, L_centre, a_i;
    double L1, L_centre1, a_i1;
    __m256d region;  // region_sum, region_sq, step_sq, acc_sq
    double inner;
    std::int32_t off;  // the gradient of pixel p is grad[p - off]
};

PIXTV_AVX2 inline void fixed_region_one(fixed_state& s, std::int32_t j, std::int32_t r)
{
    const double g = s.grad[r - s.off];
    const double t = (s.L1 * s.u[r] - g) - s.L_centre1;
    s.step[j] = t;
    const double a = s.a_i1 * g + s.acc[j];
    s.acc[j] = a;
    s.region = _mm256_add_pd(s.region, _mm256_set_pd(a * a, t * t, g * g, g));
}

PIXTV_AVX2 inline void fixed_region_four(fixed_state& s, std::int32_t j, std::int32_t r)
{
    const __m256d g = _mm256_loadu_pd(s.grad + (r - s.off));
    const __m256d t = _mm256_sub_pd(_mm256_sub_pd(_mm256_mul_pd(s.L, _mm256_loadu_pd(s.u + r)), g),
                                    s.L_centre);
    _mm256_storeu_pd(s.step + j, t);
    const __m256d a = _mm256_add_pd(_mm256_mul_pd(s.a_i, g), _mm256_loadu_pd(s.acc + j));
    _mm256_storeu_pd(s.acc + j, a);
    s.region = add_in_order(s.region, transpose(g, _mm256_mul_pd(g, g), _mm256_mul_pd(t, t),
                                                _mm256_mul_pd(a, a)));
}

PIXTV_AVX2 inline void fixed_data_four(fixed_state& s, std::int32_t d)
{
    const __m256d gf = _mm256_mul_pd(_mm256_loadu_pd(s.grad + (d - s.off)), _mm256_loadu_pd(s.f + d));
    s.inner = add_lanes_in_order(s.inner, gf);
}

// Up to four ready region entries; `all` takes every ready one.
PIXTV_AVX2 inline void fixed_take_region(fixed_state& s, list_cursor& c, std::int32_t end, bool all)
{
    do {
        if (c.next + 4 <= end && consecutive4(c.idx + c.next)) {
            fixed_region_four(s, c.next, c.idx[c.next]);
            c.next += 4;
        } else {
            const std::int32_t stop = c.next + 4 < end ? c.next + 4 : end;
            for (; c.next < stop; ++c.next)
                fixed_region_one(s, c.next, c.idx[c.next]);
        }
    } while (all && c.next < end);
}

PIXTV_AVX2 inline void fixed_take_data(fixed_state& s, list_cursor& c, std::int32_t end, bool all)
{
    do {
        if (c.next + 4 <= end && consecutive4(c.idx + c.next)) {
            fixed_data_four(s, c.idx[c.next]);
            c.next += 4;
        } else {
            const std::int32_t stop = c.next + 4 < end ? c.next + 4 : end;
            for (; c.next < stop; ++c.next) {
                const std::int32_t d = c.idx[c.next];
                s.inner = s.inner + s.grad[d - s.off] * s.f[d];
            }
        }
    } while (all && c.next < end);
}

PIXTV_AVX2 inline __m256d fixed_blend4(const double* step, const double* acc, __m256d s_y,
                                       __m256d s_z, __m256d tau, __m256d complement,
                                       __m256d centre)
{
    const __m256d y = _mm256_add_pd(_mm256_mul_pd(s_y, _mm256_loadu_pd(step)), centre);
    const __m256d neg_acc = _mm256_xor_pd(_mm256_loadu_pd(acc), sign_bit);
    const __m256d z = _mm256_add_pd(_mm256_mul_pd(s_z, neg_acc), centre);
    const __m256d tau_z = _mm256_mul_pd(tau, z);
    return _mm256_add_pd(_mm256_mul_pd(complement, y), tau_z);
}

struct fixed_blend4_consts {
    __m256d s_y, s_z, tau, complement, centre;
};

PIXTV_AVX2 inline fixed_blend4_consts broadcast(const fixed_blend& b)
{
    return fixed_blend4_consts{_mm256_set1_pd(b.s_y), _mm256_set1_pd(b.s_z),
                               _mm256_set1_pd(b.tau), _mm256_set1_pd(b.complement),
                               _mm256_set1_pd(b.centre)};
}

// The blend of the cursor's region entries, in list order, while their
// pixel lies below `limit`. Only for strictly increasing lists: then each
// pixel is written once, and four entries j .. j + 3 are four consecutive
// pixels exactly when their first and last pixels are three apart.
PIXTV_AVX2 inline void fixed_blend_below(double* u, const fixed_work& w, list_cursor& c,
                                         std::int32_t limit, const fixed_blend& b,
                                         const fixed_blend4_consts& b4)
{
    const std::int32_t* idx = c.idx;
    std::int32_t j = c.next;
    while (j < c.count && idx[j] < limit) {
        const std::int32_t r = idx[j];
        if (j + 4 <= c.count && r < limit - 3 && idx[j + 3] == r + 3) {
            _mm256_storeu_pd(u + r, fixed_blend4(w.step + j, w.acc + j, b4.s_y, b4.s_z, b4.tau,
                                                 b4.complement, b4.centre));
            j += 4;
        } else {
            u[r] = fixed_blended(w.step[j], w.acc[j], b);
            ++j;
        }
    }
    c.next = j;
}

// ---- two balls -------------------------------------------------------------------

struct balls_state {
    const double* f;
    const double* acc;
    __m256d L, L_centre;
    double L1, L_centre1;
    __m256d region;  // region_sum, region_sq, region_step_sq, region_acc_sq
    __m256d data;    // inner, data_sq, data_step_sq, data_acc_sq
};

// Where a list entry finds the gradient and u of its pixel p: g[p - off]
// and u[p - off] (the whole images, or a ring column that starts at off).
struct entry_view {
    const double* g;
    const double* u;
    std::int32_t off;
};

PIXTV_AVX2 inline void balls_region_one(balls_state& s, const entry_view& v, std::int32_t r)
{
    const double g = v.g[r - v.off];
    const double t = (s.L1 * v.u[r - v.off] - g) - s.L_centre1;
    const double a = s.acc[r];
    s.region = _mm256_add_pd(s.region, _mm256_set_pd(a * a, t * t, g * g, g));
}

PIXTV_AVX2 inline void balls_region_four(balls_state& s, const entry_view& v, std::int32_t r)
{
    const __m256d g = _mm256_loadu_pd(v.g + (r - v.off));
    const __m256d u = _mm256_loadu_pd(v.u + (r - v.off));
    const __m256d t = _mm256_sub_pd(_mm256_sub_pd(_mm256_mul_pd(s.L, u), g), s.L_centre);
    const __m256d a = _mm256_loadu_pd(s.acc + r);
    s.region = add_in_order(s.region, transpose(g, _mm256_mul_pd(g, g), _mm256_mul_pd(t, t),
                                                _mm256_mul_pd(a, a)));
}

PIXTV_AVX2 inline void balls_data_one(balls_state& s, const entry_view& v, std::int32_t d)
{
    const double g = v.g[d - v.off];
    const double f_d = s.f[d];
    const double t = s.L1 * (v.u[d - v.off] - f_d) - g;
    const double a = s.acc[d];
    s.data = _mm256_add_pd(s.data, _mm256_set_pd(a * a, t * t, g * g, g * f_d));
}

PIXTV_AVX2 inline void balls_data_four(balls_state& s, const entry_view& v, std::int32_t d)
{
    const __m256d g = _mm256_loadu_pd(v.g + (d - v.off));
    const __m256d u = _mm256_loadu_pd(v.u + (d - v.off));
    const __m256d f_d = _mm256_loadu_pd(s.f + d);
    const __m256d t = _mm256_sub_pd(_mm256_mul_pd(s.L, _mm256_sub_pd(u, f_d)), g);
    const __m256d a = _mm256_loadu_pd(s.acc + d);
    s.data = add_in_order(s.data, transpose(_mm256_mul_pd(g, f_d), _mm256_mul_pd(g, g),
                                            _mm256_mul_pd(t, t), _mm256_mul_pd(a, a)));
}

PIXTV_AVX2 inline void balls_take_region(balls_state& s, const entry_view& v, list_cursor& c,
                                         std::int32_t end, bool all)
{
    do {
        if (c.next + 4 <= end && consecutive4(c.idx + c.next)) {
            balls_region_four(s, v, c.idx[c.next]);
            c.next += 4;
        } else {
            const std::int32_t stop = c.next + 4 < end ? c.next + 4 : end;
            for (; c.next < stop; ++c.next)
                balls_region_one(s, v, c.idx[c.next]);
        }
    } while (all && c.next < end);
}

PIXTV_AVX2 inline void balls_take_data(balls_state& s, const entry_view& v, list_cursor& c,
                                       std::int32_t end, bool all)
{
    do {
        if (c.next + 4 <= end && consecutive4(c.idx + c.next)) {
            balls_data_four(s, v, c.idx[c.next]);
            c.next += 4;
        } else {
            const std::int32_t stop = c.next + 4 < end ? c.next + 4 : end;
            for (; c.next < stop; ++c.next)
                balls_data_one(s, v, c.idx[c.next]);
        }
    } while (all && c.next < end);
}

struct balls_consts4 {
    __m256d s_y_region, s_y_data, s_z_region, s_z_data, tau, complement, centre, L, L_centre;
};

PIXTV_AVX2 balls_consts4 broadcast(const balls_blend& b)
{
    return balls_consts4{_mm256_set1_pd(b.s_y_region), _mm256_set1_pd(b.s_y_data),
                         _mm256_set1_pd(b.s_z_region), _mm256_set1_pd(b.s_z_data),
                         _mm256_set1_pd(b.tau),        _mm256_set1_pd(b.complement),
                         _mm256_set1_pd(b.centre),     _mm256_set1_pd(b.L),
                         _mm256_set1_pd(b.L_centre)};
}

// All ones in the lanes of pixels listed as observed.
PIXTV_AVX2 inline __m256d in_data4(const unsigned char* flags)
{
    std::int32_t bits;
    std::memcpy(&bits, flags, sizeof bits);
    const __m256i wide = _mm256_cvtepu8_epi64(_mm_cvtsi32_si128(bits));
    return _mm256_castsi256_pd(_mm256_cmpgt_epi64(wide, _mm256_setzero_si256()));
}

// balls_blended for four pixels: both balls' points, then the data ball's
// where the pixel is listed as observed.
PIXTV_AVX2 inline __m256d balls_blend4(const double* u, const double* grad, const double* f,
                                       const double* acc, const unsigned char* flags,
                                       const balls_consts4& b)
{
    const __m256d u_p = _mm256_loadu_pd(u);
    const __m256d g = _mm256_loadu_pd(grad);
    const __m256d neg_acc = _mm256_xor_pd(_mm256_loadu_pd(acc), sign_bit);
    const __m256d data = in_data4(flags);
    const __m256d t_region = _mm256_sub_pd(_mm256_sub_pd(_mm256_mul_pd(b.L, u_p), g), b.L_centre);
    const __m256d y_region = _mm256_add_pd(_mm256_mul_pd(b.s_y_region, t_region), b.centre);
    const __m256d z_region = _mm256_add_pd(_mm256_mul_pd(b.s_z_region, neg_acc), b.centre);
    if (_mm256_testz_pd(data, data)) {
        // No observed pixel among the four: f is not needed (nor read).
        const __m256d tau_z = _mm256_mul_pd(b.tau, z_region);
        return _mm256_add_pd(_mm256_mul_pd(b.complement, y_region), tau_z);
    }
    const __m256d f_p = _mm256_loadu_pd(f);
    const __m256d t_data = _mm256_sub_pd(_mm256_mul_pd(b.L, _mm256_sub_pd(u_p, f_p)), g);
    const __m256d y_data = _mm256_add_pd(_mm256_mul_pd(b.s_y_data, t_data), f_p);
    const __m256d z_data = _mm256_add_pd(f_p, _mm256_mul_pd(b.s_z_data, neg_acc));
    const __m256d y = _mm256_blendv_pd(y_region, y_data, data);
    const __m256d z = _mm256_blendv_pd(z_region, z_data, data);
    const __m256d tau_z = _mm256_mul_pd(b.tau, z);
    return _mm256_add_pd(_mm256_mul_pd(b.complement, y), tau_z);
}

// The blend over pixels [begin, end).
PIXTV_AVX2 void balls_blend_range(double* u, const double* f, const balls_work& w,
                                  std::int32_t begin, std::int32_t end, const balls_blend& b,
                                  const balls_consts4& b4)
{
    std::int32_t p = begin;
    for (; p + 4 <= end; p += 4)
        _mm256_storeu_pd(u + p, balls_blend4(u + p, w.grad + p, f + p, w.acc + p,
                                             w.in_data + p, b4));
    for (; p < end; ++p)
        u[p] = balls_blended(w.in_data[p] != 0, u[p], w.grad[p], f[p], w.acc[p], b);
}

// Four pixels whose gradient is final: store it and update the accumulator.
PIXTV_AVX2 inline void balls_finish4(double* grad, double* acc, __m256d g, __m256d a_i)
{
    _mm256_storeu_pd(grad, g);
    _mm256_storeu_pd(acc, _mm256_add_pd(_mm256_mul_pd(a_i, g), _mm256_loadu_pd(acc)));
}

PIXTV_AVX2 inline double lane(__m256d v, int i)
{
    alignas(32) double x[4];
    _mm256_store_pd(x, v);
    return x[i];
}

} // namespace

PIXTV_AVX2 void fixed_sweep_avx2(double* u, const double* f, const inpaint_lists& lists,
                                 const fixed_work& work, std::int32_t M, std::int32_t N,
                                 const inpaint_consts& k, const fixed_blend& blend,
                                 fixed_sums& sums)
{
    const bool terms_exist = M >= 2 && N >= 2;
    // The blend in the sweep needs each pixel written once and in pixel
    // order; otherwise it runs first.
    const bool blend_inside = blend.pending && lists.in_order && terms_exist;
    if (blend.pending && !blend_inside)
        fixed_blend_avx2(u, lists, work, blend);
    const fixed_blend4_consts b4 = broadcast(blend);
    list_cursor blending{lists.region_idx, blend_inside ? lists.n_region : 0, 0};
    // The chains live in a local (registers): stores into grad, step and acc
    // could otherwise alias `sums` and force every add through memory.
    fixed_state s{u,
                  f,
                  work.grad,
                  work.step,
                  work.acc,
                  _mm256_set1_pd(k.L),
                  _mm256_set1_pd(k.L_centre),
                  _mm256_set1_pd(k.a_i),
                  k.L,
                  k.L_centre,
                  k.a_i,
                  _mm256_setzero_pd(),
                  0.0,
                  0};
    double tv = 0.0;
    double* const grad = work.grad;
    // Where column c of the gradient lies, and the offset for its entries.
    const auto column = [&](std::int32_t c) { return work.ring ? (c % 3) * M : c * M; };
    const auto offset_of = [&](std::int32_t c) { return c * M - column(c); };
    list_cursor region{lists.region_idx, lists.n_region, 0};
    list_cursor data{lists.data_idx, lists.n_data, 0};
    std::int32_t region_end = 0, data_end = 0;

    if (terms_exist) {
        const std::int32_t terms = M - 1;
        const __m256d eps4 = _mm256_set1_pd(k.eps);
        const __m256d zero = _mm256_setzero_pd();
        for (std::int32_t j = 0; j < N - 1; ++j) {
            const std::int32_t base = j * M;
            // The terms of column j read columns j and j + 1.
            if (blending.next < blending.count)
                fixed_blend_below(u, work, blending, base + 2 * M, blend, b4);
            region_end = ready_end(region, region_end, base);
            data_end = ready_end(data, data_end, base);
            // Ready entries lie in column j - 1 when the lists are in order.
            if (work.ring && j > 0)
                s.off = offset_of(j - 1);
            const double* uj = u + base;
            double* gj = grad + column(j);
            double* gn = grad + column(j + 1);
            const bool first = j == 0;
            std::int32_t q = 0;
            __m256d r_prev = zero;
            for (; q + 4 <= terms; q += 4) {
                const tv_terms4 t = tv_terms_at(uj + q, uj + M + q, eps4);
                tv = add_lanes_in_order(tv, t.mag);
                const __m256d left = first ? zero : _mm256_loadu_pd(gj + q);
                const __m256d above = shift_in_row_above(r_prev, t.r);
                r_prev = t.r;
                _mm256_storeu_pd(gj + q, tv_gradient(left, above, t));
                _mm256_storeu_pd(gn + q, _mm256_add_pd(zero, t.c));
                if (region.next < region_end)
                    fixed_take_region(s, region, region_end, false);
                if (data.next < data_end)
                    fixed_take_data(s, data, data_end, false);
            }
            double above = q > 0 ? last_lane(r_prev) : 0.0;
            for (; q < terms; ++q) {
                double mag, r, c;
                tv_term_at(uj + q, uj + M + q, k.eps, mag, r, c);
                tv = tv + mag;
                const double left = first ? 0.0 : gj[q];
                gj[q] = tv_gradient_at(left, above, r, c);
                gn[q] = 0.0 + c;
                above = r;
            }
            // The last row is no term base: it only receives from the term above.
            gj[terms] = 0.0 + above;
            gn[terms] = 0.0;
            if (region.next < region_end)
                fixed_take_region(s, region, region_end, true);
            if (data.next < data_end)
                fixed_take_data(s, data, data_end, true);
        }
        // The last column holds its only contributions already.
    } else {
        const std::int32_t n = M * N;
        for (std::int32_t p = 0; p < n; ++p)
            grad[p] = 0.0;
    }
    // Every gradient entry is final now.
    if (blending.next < blending.count)
        fixed_blend_below(u, work, blending, INT32_MAX, blend, b4);
    if (work.ring) {
        // Left: the entries of the last two columns.
        const std::int32_t last = (N - 1) * M;
        s.off = offset_of(N - 2);
        region_end = ready_end(region, region_end, last);
        data_end = ready_end(data, data_end, last);
        if (region.next < region_end)
            fixed_take_region(s, region, region_end, true);
        if (data.next < data_end)
            fixed_take_data(s, data, data_end, true);
        s.off = offset_of(N - 1);
    }
    if (region.next < region.count)
        fixed_take_region(s, region, region.count, true);
    if (data.next < data.count)
        fixed_take_data(s, data, data.count, true);
    sums = fixed_sums{tv, lane(s.region, 0), lane(s.region, 1), lane(s.region, 2),
                      lane(s.region, 3), s.inner};
}

PIXTV_AVX2 void fixed_blend_avx2(double* u, const inpaint_lists& lists, const fixed_work& work,
                                 const fixed_blend& b)
{
    const __m256d s_y = _mm256_set1_pd(b.s_y), s_z = _mm256_set1_pd(b.s_z);
    const __m256d tau = _mm256_set1_pd(b.tau), complement = _mm256_set1_pd(b.complement);
    const __m256d centre = _mm256_set1_pd(b.centre);
    const std::int32_t* idx = lists.region_idx;
    const std::int32_t n_region = lists.n_region;
    std::int32_t j = 0;
    for (; j + 4 <= n_region; j += 4) {
        const __m256d v = fixed_blend4(work.step + j, work.acc + j, s_y, s_z, tau, complement,
                                       centre);
        if (consecutive4(idx + j)) {
            _mm256_storeu_pd(u + idx[j], v);
        } else {
            alignas(32) double x[4];
            _mm256_store_pd(x, v);
            u[idx[j]] = x[0];
            u[idx[j + 1]] = x[1];
            u[idx[j + 2]] = x[2];
            u[idx[j + 3]] = x[3];
        }
    }
    for (; j < n_region; ++j)
        u[idx[j]] = fixed_blended(work.step[j], work.acc[j], b);
}

PIXTV_AVX2 void balls_blend_avx2(double* u, const double* f, const balls_work& work,
                                 std::int32_t n, const balls_blend& b)
{
    balls_blend_range(u, f, work, 0, n, b, broadcast(b));
}

PIXTV_AVX2 void balls_sweep_avx2(double* u, const double* f, const inpaint_lists& lists,
                                 const balls_work& work, std::int32_t M, std::int32_t N,
                                 const inpaint_consts& k, const balls_blend& blend,
                                 balls_sums& sums)
{
    balls_state s{f,
                  work.acc,
                  _mm256_set1_pd(k.L),
                  _mm256_set1_pd(k.L_centre),
                  k.L,
                  k.L_centre,
                  _mm256_setzero_pd(),
                  _mm256_setzero_pd()};
    double tv = 0.0;
    double* const grad = work.grad;
    double* const acc = work.acc;
    list_cursor region{lists.region_idx, lists.n_region, 0};
    list_cursor data{lists.data_idx, lists.n_data, 0};
    std::int32_t region_end = 0, data_end = 0;
    const balls_consts4 b4 = broadcast(blend);
    const __m256d a_i = _mm256_set1_pd(k.a_i);
    const __m256d zero = _mm256_setzero_pd();
    const entry_view whole{grad, u, 0};

    if (M >= 2 && N >= 2) {
        const std::int32_t terms = M - 1;
        const __m256d eps4 = _mm256_set1_pd(k.eps);
        double* const c = work.columns;  // 0.0 + d_col / den of the previous column's terms
        for (std::int32_t q = 0; q < M; ++q)
            c[q] = 0.0;
        if (blend.pending)
            balls_blend_range(u, f, work, 0, M, blend, b4);
        for (std::int32_t j = 0; j < N; ++j) {
            const std::int32_t base = j * M;
            region_end = ready_end(region, region_end, base);
            data_end = ready_end(data, data_end, base);
            const bool last = j + 1 == N;
            // The terms of column j read column j + 1: blend it first. It
            // reads the previous gradient there, which this step leaves.
            if (blend.pending && !last)
                balls_blend_range(u, f, work, base + M, base + 2 * M, blend, b4);
            const double* uj = u + base;
            std::int32_t q = 0;
            __m256d r_prev = zero;
            for (; q + 4 <= terms; q += 4) {
                __m256d g;
                if (!last) {
                    const tv_terms4 t = tv_terms_at(uj + q, uj + M + q, eps4);
                    tv = add_lanes_in_order(tv, t.mag);
                    const __m256d left = _mm256_add_pd(zero, _mm256_loadu_pd(c + q));
                    const __m256d above = shift_in_row_above(r_prev, t.r);
                    r_prev = t.r;
                    _mm256_storeu_pd(c + q, t.c);
                    g = tv_gradient(left, above, t);
                } else {
                    // The last column only receives from the terms at its left.
                    g = _mm256_add_pd(zero, _mm256_loadu_pd(c + q));
                }
                balls_finish4(grad + base + q, acc + base + q, g, a_i);
                if (region.next < region_end)
                    balls_take_region(s, whole, region, region_end, false);
                if (data.next < data_end)
                    balls_take_data(s, whole, data, data_end, false);
            }
            double above = q > 0 ? last_lane(r_prev) : 0.0;
            for (; q < terms; ++q) {
                double g;
                if (!last) {
                    double mag, r, cc;
                    tv_term_at(uj + q, uj + M + q, k.eps, mag, r, cc);
                    tv = tv + mag;
                    g = tv_gradient_at(0.0 + c[q], above, r, cc);
                    c[q] = cc;
                    above = r;
                } else {
                    g = 0.0 + c[q];
                }
                grad[base + q] = g;
                acc[base + q] = k.a_i * g + acc[base + q];
            }
            // The last row is no term base: it only receives from the term
            // above (in the last column from nothing: above stays 0.0).
            const double g_last = 0.0 + above;
            grad[base + terms] = g_last;
            acc[base + terms] = k.a_i * g_last + acc[base + terms];
            c[terms] = 0.0;
            if (region.next < region_end)
                balls_take_region(s, whole, region, region_end, true);
            if (data.next < data_end)
                balls_take_data(s, whole, data, data_end, true);
        }
    } else {
        // No TV terms: every gradient entry is 0.0.
        const std::int32_t n = M * N;
        if (blend.pending)
            balls_blend_range(u, f, work, 0, n, blend, b4);
        for (std::int32_t p = 0; p < n; ++p) {
            grad[p] = 0.0;
            acc[p] = k.a_i * 0.0 + acc[p];
        }
    }
    // Every gradient entry is final now.
    if (region.next < region.count)
        balls_take_region(s, whole, region, region.count, true);
    if (data.next < data.count)
        balls_take_data(s, whole, data, data.count, true);
    sums = balls_sums{tv,
                      lane(s.region, 0),
                      lane(s.region, 1),
                      lane(s.region, 2),
                      lane(s.region, 3),
                      lane(s.data, 0),
                      lane(s.data, 1),
                      lane(s.data, 2),
                      lane(s.data, 3)};
}

#endif
