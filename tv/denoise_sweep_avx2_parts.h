// Pieces shared by the AVX2 denoising sweeps: the broadcast constants,
// the running sums, the blend and the finish of four pixels or one, and the
// two sweeps of images with TV terms, between which denoise_sweep_avx2.cpp
// chooses.
//
// Only for inclusion by files whose functions carry target("avx2").
#pragma once

#include <cstddef>
#include <cstdint>

#include "tv/denoise_sweep.h"
#include "tv/tv_terms_avx2.h"

struct sweep_consts {
    __m256d eps, L, neg_L, a_i, s_y, s_z, tau, complement;
};

PIXTV_AVX2 inline sweep_consts broadcast(double eps, double L, double neg_L, double a_i,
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

// Four pixels once their gradient g is final: tmp, acc and the four sums,
// each pixel's addends added in pixel order (transpose, add_in_order).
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
    s.quad = add_in_order(s.quad, transpose(gf, gg, tt, aa));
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

// Images of at most 128 Ki pixels: the sweep pipelined by whole columns
// (denoise_pipelined_sweep_avx2.cpp). `columns` holds
// denoise_column_doubles(M) doubles.
template <bool Blend>
PIXTV_AVX2 void pipelined_sweep(const sweep_args& args, const sweep_consts& consts,
                                std::int32_t N, double* columns, chains& sums);

// Larger images, and every image for denoise_sweep_avx2_stream: the sweep
// of one column per step, with the blend as a stream ahead of it
// (denoise_stream_sweep_avx2.cpp). `c_left` holds M doubles.
template <bool Blend>
PIXTV_AVX2 void column_sweep(const sweep_args& args, const sweep_consts& consts,
                             std::int32_t N, double* c_left, chains& sums);
