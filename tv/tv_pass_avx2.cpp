#include "tv/tv_pass_kernels.h"

#if defined(PIXTV_HAVE_X86_KERNELS)

#include "tv/tv_terms.h"
#include "tv/tv_terms_avx2.h"

namespace {

// One column's terms, block by block (see terms_in_two_steps): tv, the
// gradient of the block's rows into g and their d_col / den into g_next.
struct pass_column {
    double* g;
    double* g_next;
    __m256d r_prev;  // d_row / den of the previous block
    double& tv;
    bool first;      // column 0: nothing from the left

    PIXTV_AVX2 inline __attribute__((always_inline)) void use(const tv_terms4& t,
                                                              std::int32_t k)
    {
        tv = add_lanes_in_order(tv, t.mag);
        const __m256d left = first ? _mm256_setzero_pd() : _mm256_loadu_pd(g + k);
        const __m256d above = shift_in_row_above(r_prev, t.r);
        r_prev = t.r;
        _mm256_storeu_pd(g + k, tv_gradient(left, above, t));
        _mm256_storeu_pd(g_next + k, _mm256_add_pd(_mm256_setzero_pd(), t.c));
    }
};

} // namespace

// Column by column: the terms of column j give the final gradient of column
// j and the first contribution (0.0 + d_col) to column j + 1, which grad
// holds until the next column reads it.
PIXTV_AVX2 double tv_pass_avx2(const double* u, std::int32_t M, std::int32_t N, double eps,
                               double* grad, double* /*diff_scratch*/)
{
    if (M < 2 || N < 2) {
        const std::int32_t n = M * N;
        for (std::int32_t p = 0; p < n; ++p)
            grad[p] = 0.0;
        return 0.0;
    }
    const std::int32_t terms = M - 1;
    const __m256d eps4 = _mm256_set1_pd(eps);
    const __m256d zero = _mm256_setzero_pd();
    double tv = 0.0;
    for (std::int32_t j = 0; j < N - 1; ++j) {
        const double* uj = u + static_cast<std::ptrdiff_t>(j) * M;
        double* gj = grad + static_cast<std::ptrdiff_t>(j) * M;
        double* gn = gj + M;
        const bool first = j == 0;
        // Block b's terms are started in the step before they are divided,
        // so that the divisions never wait for the square root just issued.
        const std::int32_t blocks = terms / 4;
        pass_column col{gj, gn, zero, tv, first};
        terms_in_two_steps(uj, M, blocks, eps4, col);
        std::int32_t k = 4 * blocks;
        double above = k > 0 ? last_lane(col.r_prev) : 0.0;
        for (; k < terms; ++k) {
            double mag, r, c;
            tv_term_at(uj + k, uj + M + k, eps, mag, r, c);
            tv = tv + mag;
            const double left = first ? 0.0 : gj[k];
            gj[k] = tv_gradient_at(left, above, r, c);
            gn[k] = 0.0 + c;
            above = r;
        }
        // The last row is no term base: it only receives from the term above.
        gj[terms] = 0.0 + above;
        gn[terms] = 0.0;
    }
    // The last column holds its only contributions already.
    return tv;
}

#endif
