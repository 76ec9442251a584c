#include "tv/denoise_sweep.h"

#if defined(PIXTV_HAVE_AVX2_KERNELS)

#include <cstdint>

#include "tv/tv_terms.h"
#include "tv/tv_terms_avx2.h"

// Step j of a sweep does three things, row block by row block: it blends
// column j + 1 of u, forms the terms of column j (they read u of columns j
// and j + 1, the latter straight from the blend), and finishes column j:
// its gradient, tmp, acc and all five sums. The gradient of a pixel takes
// d_col / den of the term to its left from a buffer of one column, which
// the same step then overwrites with column j's, and the d_row / den of the
// term above from the previous row block in a register. So u, f, tmp and
// acc are touched in two columns only (j and j + 1), and the data of one
// step are still in cache for the next. The terms of a row block are
// finished a few blocks later (see `lag`), so that the slow square roots
// and divisions overlap the in-order sums of earlier blocks.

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

// u of column j + 1 at rows k .. k + 3: blended (Blend) or as stored.
template <bool Blend>
PIXTV_AVX2 inline __m256d next_column_block(const sweep_args& a, const sweep_consts& k4,
                                            std::ptrdiff_t next)
{
    return Blend ? blend4(a.f + next, a.tmp + next, a.acc + next, k4)
                 : _mm256_loadu_pd(a.u + next);
}

// The four terms based at rows k .. k + 3 of column j (all term bases),
// given u_next, u of column j + 1 at these rows (stored into u with Blend),
// into ring slot `slot`.
// With LastRow, row k + 3 is the column's last row, which is no term base:
// its lane of the terms becomes 0.0, which the sums and the gradient then
// take as "no contribution" (0.0 added to tv, a sum of non-negative
// magnitudes that starts at +0.0, leaves it unchanged).
template <bool Blend, bool LastRow = false>
PIXTV_AVX2 inline void terms_block(const sweep_args& a, const sweep_consts& k4,
                                   std::ptrdiff_t here, std::int32_t k, __m256d u_next,
                                   term_ring& ring, std::int32_t slot)
{
    tv_terms4 t = tv_terms_with_next(a.u + here + k, u_next, k4.eps);
    if (LastRow) {
        const __m256d keep = _mm256_castsi256_pd(_mm256_set_epi64x(0, -1, -1, -1));
        t.mag = _mm256_and_pd(t.mag, keep);
        t.r = _mm256_and_pd(t.r, keep);
        t.c = _mm256_and_pd(t.c, keep);
    }
    if (Blend)
        _mm256_storeu_pd(a.u + here + a.M + k, u_next);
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

// Step j. Blend: column j + 1 of u is blended in this step. Terms: column
// j has terms (j <= N - 2); the last column only receives from its left.
// c_left holds d_col / den of column j - 1's terms (0.0 in its last row,
// and everywhere for column -1); with Terms each row is read, then
// overwritten by column j's.
template <bool Blend, bool Terms>
PIXTV_AVX2 void column_step(const sweep_args& a, const sweep_consts& k4, std::int32_t j,
                            double* c_left, chains& s)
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
        // Column j + 1 is blended one block ahead of the terms that read
        // it, which keeps the blend off the path to the divisions.
        __m256d u_next = zero;
        if (all_blocks > 0)
            u_next = next_column_block<Blend>(a, k4, next);
        for (std::int32_t b = 0; b < blocks; ++b) {
            const __m256d u_block = u_next;
            if (b + 1 < all_blocks)
                u_next = next_column_block<Blend>(a, k4, next + 4 * (b + 1));
            terms_block<Blend>(a, k4, here, 4 * b, u_block, ring, b % ring_blocks);
            if (b >= lag) {
                const std::int32_t d = b - lag;
                finish_block(a, k4, here, 4 * d, c_left, ring, d % ring_blocks, r_prev, s);
            }
        }
        if (last_block)
            terms_block<Blend, true>(a, k4, here, 4 * blocks, u_next, ring,
                                     blocks % ring_blocks);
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
            double u_next = a.u[next + k];
            if (Blend) {
                u_next = blend1(a.f[next + k], a.tmp[next + k], a.acc[next + k], a.blend);
                a.u[next + k] = u_next;
            }
            if (k + 1 < M) {
                double mag;
                tv_term_at(uj + k, &u_next, a.eps, mag, r, c);
                s.tv = s.tv + mag;
            }
            c_left[k] = c;
        }
        const double g = tv_gradient_at(left, above, r, c);
        above = r;
        finish1(g, uj[k], fj[k], tmpj[k], accj[k], a.L, a.neg_L, a.a_i, s);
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
    if (Blend)
        denoise_blend_avx2(a.u, a.f, a.tmp, a.acc, M, a.blend);
    for (std::int32_t j = 0; j + 1 < N; ++j)
        column_step<Blend, true>(a, k4, j, c_left, s);
    column_step<false, false>(a, k4, N - 1, c_left, s);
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

PIXTV_AVX2 void denoise_sweep_avx2(double* u, const double* f, const denoise_work& work,
                                   denoise_shape shape, double eps, double L, double neg_L,
                                   double a_i, const denoise_blend& blend, denoise_sums& sums)
{
    const std::int32_t M = shape.rows;
    const std::int32_t N = shape.cols;
    const sweep_args a{u, f, work.tmp, work.acc, M, eps, L, neg_L, a_i, blend};
    const sweep_consts k4 = broadcast(eps, L, neg_L, a_i, blend);
    // The chains live in a local (registers): stores into tmp and acc could
    // otherwise alias `sums` and force every add through memory.
    chains s{0.0, _mm256_setzero_pd()};
    if (M > 0 && N == 1)
        flat_sweep(a, k4, M, s);
    else if (M > 0 && N > 1 && blend.pending)
        column_sweep<true>(a, k4, N, work.columns, s);
    else if (M > 0 && N > 1)
        column_sweep<false>(a, k4, N, work.columns, s);
    alignas(32) double quad[4];
    _mm256_store_pd(quad, s.quad);
    sums = denoise_sums{s.tv, quad[0], quad[1], quad[2], quad[3]};
}

#endif
