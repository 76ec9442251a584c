// AVX2 helpers of both inpainting sweeps (fixed data and two balls): the
// in-order sums of list entries four at a time, and the cursor over the
// ready entries of a list.
//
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
//
// Only for inclusion by files whose functions carry target("avx2").
#pragma once

#include <cstdint>

#include "tv/inpaint_terms.h"
#include "tv/tv_terms_avx2.h"

const __m256d sign_bit = {-0.0, -0.0, -0.0, -0.0};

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

// Lane i of v.
PIXTV_AVX2 inline double lane(__m256d v, int i)
{
    alignas(32) double x[4];
    _mm256_store_pd(x, v);
    return x[i];
}
