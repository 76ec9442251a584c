#include "core/trp_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
inline double lane0(__m128d v) { return _mm_cvtsd_f64(v); }
inline double lane1(__m128d v) { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }
#endif

// Two entries at a time where SSE2 is there (always on x86-64): the two
// divisions are the bound of the plain loop, the two add chains are not.
template <bool fill>
void newton_sums(const double* g, const double* lam, double* w2, double m, std::int32_t n,
                 double& s_out, double& t_out)
{
    double s = 0.0;
    double t = 0.0;
    std::int32_t i = 0;
#if defined(__SSE2__)
    const __m128d m2 = _mm_set1_pd(m);
    for (; i < n - 1; i += 2) {
        __m128d w;
        if (fill) {
            const __m128d gi = _mm_loadu_pd(g + i);
            w = _mm_mul_pd(gi, gi);
            _mm_storeu_pd(w2 + i, w);
        } else {
            w = _mm_loadu_pd(w2 + i);
        }
        const __m128d d = _mm_add_pd(_mm_loadu_pd(lam + i), m2);
        const __m128d d2 = _mm_mul_pd(d, d);
        const __m128d q = _mm_div_pd(w, d2);
        const __m128d r = _mm_div_pd(w, _mm_mul_pd(d2, d));
        s = s + lane0(q);
        s = s + lane1(q);
        t = t + lane0(r);
        t = t + lane1(r);
    }
#endif
    trp_newton_sums_from(g, lam, w2, fill, m, i, n, s, t);
    s_out = s;
    t_out = t;
}

// x[i] = g[i]/(lam[i] + m), or g[i]/lam[i] when not shifted (lam + 0.0
// would turn a -0.0 into +0.0), and the sum of the squares of x.
template <bool shifted>
double quotient_point(const double* g, const double* lam, double m, std::int32_t n, double* x)
{
    double s = 0.0;
    std::int32_t i = 0;
#if defined(__SSE2__)
    const __m128d m2 = _mm_set1_pd(m);
    for (; i < n - 1; i += 2) {
        const __m128d den = shifted ? _mm_add_pd(_mm_loadu_pd(lam + i), m2) : _mm_loadu_pd(lam + i);
        const __m128d xi = _mm_div_pd(_mm_loadu_pd(g + i), den);
        _mm_storeu_pd(x + i, xi);
        const __m128d sq = _mm_mul_pd(xi, xi);
        s = s + lane0(sq);
        s = s + lane1(sq);
    }
#endif
    for (; i < n; ++i) {
        x[i] = g[i] / (shifted ? lam[i] + m : lam[i]);
        s = s + x[i] * x[i];
    }
    return s;
}

} // namespace

double trp_interior_point(const double* g, const double* lam, std::int32_t n, double* x)
{
    return quotient_point<false>(g, lam, 0.0, n, x);
}

double trp_shifted_point(const double* g, const double* lam, double m, std::int32_t n, double* x)
{
    return quotient_point<true>(g, lam, m, n, x);
}

kernel_table<trp_kernels> trp_kernel_table()
{
    static const kernel_set<trp_kernels> sets[] = {
#if defined(PIXTV_HAVE_X86_KERNELS)
        {"avx2", kernel_need::avx2, {trp_newton_sums_avx}},
#endif
        {"portable", kernel_need::baseline, {trp_newton_sums_portable}},
    };
    return kernel_table<trp_kernels>{"trust-region", sets, sizeof sets / sizeof sets[0]};
}

void trp_newton_sums_portable(const double* g, const double* lam, double* w2, bool fill,
                              double m, std::int32_t n, double& s, double& t)
{
    if (fill)
        newton_sums<true>(g, lam, w2, m, n, s, t);
    else
        newton_sums<false>(g, lam, w2, m, n, s, t);
}
