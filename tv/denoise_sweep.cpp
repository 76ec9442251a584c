#include "tv/denoise_sweep.h"

#include "tv/tv_terms.h"

namespace {

// One pixel's share once its gradient g is final: the dual sums, tmp and
// acc, each rounded as by the plain solver's kernel calls.
inline void finish_pixel(double g, double u_p, double f_p, double& tmp_p, double& acc_p,
                         double L, double neg_L, double a_i, denoise_sums& s)
{
    s.inner = s.inner + g * f_p;
    s.grad_sq = s.grad_sq + g * g;
    const double t = L * f_p + (neg_L * u_p + g);
    tmp_p = t;
    s.tmp_sq = s.tmp_sq + t * t;
    const double a = a_i * g + acc_p;
    acc_p = a;
    s.acc_sq = s.acc_sq + a * a;
}

} // namespace

void denoise_blend_portable(double* u, const double* f, const double* tmp,
                            const double* acc, std::int32_t n, const denoise_blend& blend)
{
    for (std::int32_t p = 0; p < n; ++p)
        u[p] = denoise_blended(f[p], tmp[p], acc[p], blend);
}

void denoise_sweep_portable(double* u, const double* f, const denoise_work& work,
                            denoise_shape shape, double eps, double L, double neg_L,
                            double a_i, const denoise_blend& blend, denoise_sums& sums)
{
    sums = denoise_sums{0.0, 0.0, 0.0, 0.0, 0.0};
    const std::int32_t M = shape.rows;
    const std::int32_t N = shape.cols;
    if (M <= 0 || N <= 0)
        return;
    // The chains live in a local (registers): stores into tmp and acc could
    // otherwise alias `sums` and force every add through memory.
    denoise_sums s = sums;
    // d_col / den of the previous column's terms; each row is read, then
    // overwritten by this column's. A single column has no such buffer.
    double* const left_c = work.columns;
    for (std::int32_t k = 0; N > 1 && k < M; ++k)
        left_c[k] = 0.0;
    if (blend.pending)
        denoise_blend_portable(u, f, work.tmp, work.acc, M, blend);
    for (std::int32_t j = 0; j < N; ++j) {
        const std::ptrdiff_t col = static_cast<std::ptrdiff_t>(j) * M;
        const double* uj = u + col;
        const double* fj = f + col;
        double* tmpj = work.tmp + col;
        double* accj = work.acc + col;
        if (j + 1 == N) {
            // Last column: every pixel only receives from the term at its left.
            for (std::int32_t k = 0; k < M; ++k) {
                const double g = N == 1 ? 0.0 : 0.0 + left_c[k];
                finish_pixel(g, uj[k], fj[k], tmpj[k], accj[k], L, neg_L, a_i, s);
            }
            break;
        }
        // The terms of column j read column j + 1, so blend it first.
        if (blend.pending)
            denoise_blend_portable(u + col + M, f + col + M, tmpj + M, accj + M, M, blend);
        double above = 0.0;
        for (std::int32_t k = 0; k + 1 < M; ++k) {
            double mag, r, c;
            tv_term_at(uj + k, uj + M + k, eps, mag, r, c);
            s.tv = s.tv + mag;
            const double g = tv_gradient_at(0.0 + left_c[k], above, r, c);
            left_c[k] = c;
            above = r;
            finish_pixel(g, uj[k], fj[k], tmpj[k], accj[k], L, neg_L, a_i, s);
        }
        // The last row is no term base: it only receives from the term above
        // (left_c[M - 1] stays 0.0 from the start).
        finish_pixel(0.0 + above, uj[M - 1], fj[M - 1], tmpj[M - 1], accj[M - 1], L, neg_L,
                     a_i, s);
    }
    sums = s;
}
