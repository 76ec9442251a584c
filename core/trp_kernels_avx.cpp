#include "core/trp_kernels.h"

#if defined(PIXTV_HAVE_X86_KERNELS)

// AVX only, never FMA: each product and quotient is rounded on its own.
// The four quotients of a block join their running sum one by one, in
// index order (add_lanes_in_order).
#include "core/lanes_avx.h"

namespace {

template <bool fill>
PIXTV_AVX void newton_sums_avx(const double* g, const double* lam, double* w2, double m,
                               std::int32_t n, double& s_out, double& t_out)
{
    double s = 0.0;
    double t = 0.0;
    const __m256d m4 = _mm256_set1_pd(m);
    std::int32_t i = 0;
    for (; i < n - 3; i += 4) {
        __m256d w;
        if (fill) {
            const __m256d gi = _mm256_loadu_pd(g + i);
            w = _mm256_mul_pd(gi, gi);
            _mm256_storeu_pd(w2 + i, w);
        } else {
            w = _mm256_loadu_pd(w2 + i);
        }
        const __m256d d = _mm256_add_pd(_mm256_loadu_pd(lam + i), m4);
        const __m256d d2 = _mm256_mul_pd(d, d);
        s = add_lanes_in_order(s, _mm256_div_pd(w, d2));
        t = add_lanes_in_order(t, _mm256_div_pd(w, _mm256_mul_pd(d2, d)));
    }
    trp_newton_sums_from(g, lam, w2, fill, m, i, n, s, t);
    s_out = s;
    t_out = t;
}

} // namespace

PIXTV_AVX void trp_newton_sums_avx(const double* g, const double* lam, double* w2, bool fill,
                                   double m, std::int32_t n, double& s, double& t)
{
    if (fill)
        newton_sums_avx<true>(g, lam, w2, m, n, s, t);
    else
        newton_sums_avx<false>(g, lam, w2, m, n, s, t);
}

#endif
