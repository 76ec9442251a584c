// The AVX2 denoising sweep entry points: the choice between the sweep for
// small images and the one for large images (each in its own file), the
// sweep of an image without TV terms, and the blend alone.
#include "tv/denoise_sweep.h"

#if defined(PIXTV_HAVE_X86_KERNELS)

#include <cstddef>
#include <cstdint>

#include "tv/denoise_sweep_avx2_parts.h"
#include "tv/tv_terms_avx2.h"

namespace {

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
            a.u[p] = denoise_blended(a.f[p], a.tmp[p], a.acc[p], a.blend);
        finish1(0.0, a.u[p], a.f[p], a.tmp[p], a.acc[p], a.L, a.neg_L, a.a_i, s);
    }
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
        u[p] = denoise_blended(f[p], tmp[p], acc[p], b);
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
