// AVX2 helpers of both inpainting sweeps (fixed data and two balls): the
// cursor over the ready entries of a list, which takes them four at a time
// where it can, and the in-order sums of four entries.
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

// The end of the run of consecutive pixels that starts at entry `from`
// (from < count): the first entry k after it with idx[k] other than
// idx[from] + (k - from), or count. Eight entries per compare.
PIXTV_AVX2 inline std::int32_t run_end_from(const std::int32_t* idx, std::int32_t from,
                                            std::int32_t count)
{
    const std::int64_t first = idx[from];
    std::int32_t k = from + 1;
    // The vector compare wraps where the scalar one could overflow; a
    // wrapped value is no pixel index, so both end the run at the same entry.
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (; k + 8 <= count; k += 8) {
        const __m256i want = _mm256_add_epi32(
            _mm256_set1_epi32(static_cast<std::int32_t>(static_cast<std::uint32_t>(first) +
                                                        static_cast<std::uint32_t>(k - from))),
            lanes);
        const __m256i got = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(idx + k));
        const unsigned same = static_cast<unsigned>(
            _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(got, want))));
        if (same != 0xFF)
            return k + __builtin_ctz(~same);
    }
    while (k < count && idx[k] == first + (k - from))
        ++k;
    return k;
}

// Whether the cursor's next four entries are four consecutive pixels, all
// before entry `end`. The run they belong to is measured once, when the
// cursor enters it, so that the entries of a long run are taken four at a
// time without looking at their indices again.
PIXTV_AVX2 inline bool next_four_in_run(list_cursor& c, std::int32_t end)
{
    if (c.next + 4 > end)
        return false;
    if (c.run_end < c.next + 4) {
        // A known run that ends within the four: they are not consecutive.
        if (c.run_end > c.next)
            return false;
        c.run_end = run_end_from(c.idx, c.next, c.count);
    }
    return c.run_end >= c.next + 4;
}

// Takes the cursor's ready entries (those before entry `end`) in list
// order: four at a time where they are four consecutive pixels, else up to
// four one by one; once, or until none is ready when `all`. Entry supplies
// one(state, j, p) and four(state, j, p) for entry j at pixel p (and the
// three after it).
template <typename Entry, typename State>
PIXTV_AVX2 inline void take_ready(State& s, list_cursor& c, std::int32_t end, bool all)
{
    do {
        if (next_four_in_run(c, end)) {
            Entry::four(s, c.next, c.idx[c.next]);
            c.next += 4;
        } else {
            const std::int32_t stop = c.next + 4 < end ? c.next + 4 : end;
            for (; c.next < stop; ++c.next)
                Entry::one(s, c.next, c.idx[c.next]);
        }
    } while (all && c.next < end);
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
