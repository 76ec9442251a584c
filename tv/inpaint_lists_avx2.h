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
#include "tv/list_runs.h"
#include "tv/tv_terms_avx2.h"

const __m256d sign_bit = {-0.0, -0.0, -0.0, -0.0};

// Whether entries j .. j + 3 of idx are four consecutive pixels.
PIXTV_AVX2 inline bool consecutive4(const std::int32_t* idx)
{
    const __m128i got = _mm_loadu_si128(reinterpret_cast<const __m128i*>(idx));
    const __m128i want = _mm_add_epi32(_mm_set1_epi32(idx[0]), _mm_setr_epi32(0, 1, 2, 3));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(got, want)) == 0xFFFF;
}

// A cursor over a list's entries in list order, walking its runs: entry e
// of the current run lies at pixel e + delta.
struct run_cursor {
    list_runs runs;
    std::int32_t count;  // entries
    std::int32_t next;   // the next entry to take
    std::int32_t run;    // the run of `next` (the last run once all are taken)
    std::int32_t run_end;
    std::int32_t delta;
    std::int32_t ready_run;  // the run of the ready end (see ready_end)
};

// Enters run r (r < runs.runs).
PIXTV_AVX2 inline void enter_run(run_cursor& c, std::int32_t r)
{
    c.run = r;
    c.run_end = c.runs.first[r + 1];
    c.delta = c.runs.pixel[r] - c.runs.first[r];
}

// A cursor at the first entry of a list of `count` entries; a list with no
// entries (or one a sweep leaves alone: count 0) has nothing to walk.
PIXTV_AVX2 inline run_cursor cursor_over(const list_runs& runs, std::int32_t count)
{
    run_cursor c{runs, count, 0, 0, 0, 0, 0};
    if (count > 0)
        enter_run(c, 0);
    return c;
}

// Moves on to the next run once `next` has reached the end of its own.
PIXTV_AVX2 inline void follow_run(run_cursor& c)
{
    if (c.next == c.run_end && c.next < c.count)
        enter_run(c, c.run + 1);
}

// Takes the cursor's ready entries (those before entry `end`) in list
// order: four at a time where they are four consecutive pixels, else up to
// four one by one; once, or until none is ready when `all`. Entry supplies
// one(state, j, p) and four(state, j, p) for entry j at pixel p (and the
// three after it).
template <typename Entry, typename State>
PIXTV_AVX2 inline void take_ready(State& s, run_cursor& c, std::int32_t end, bool all)
{
    do {
        if (c.next + 4 <= end && c.next + 4 <= c.run_end) {
            Entry::four(s, c.next, c.next + c.delta);
            c.next += 4;
        } else {
            const std::int32_t stop = c.next + 4 < end ? c.next + 4 : end;
            for (; c.next < stop; ++c.next) {
                follow_run(c);
                Entry::one(s, c.next, c.next + c.delta);
            }
        }
        follow_run(c);
    } while (all && c.next < end);
}

// take_ready for both lists of a sweep, region first, each where it has a
// ready entry. Always inlined, so that `all` stays a constant in each
// take_ready (as a call it costs an eighth more instructions per pixel).
template <typename RegionEntry, typename DataEntry, typename State>
PIXTV_AVX2 inline __attribute__((always_inline)) void
take_ready_of_both(State& s, run_cursor& region, std::int32_t region_end, run_cursor& data,
                   std::int32_t data_end, bool all)
{
    if (region.next < region_end)
        take_ready<RegionEntry>(s, region, region_end, all);
    if (data.next < data_end)
        take_ready<DataEntry>(s, data, data_end, all);
}

// Asks for the cache line of *p, which a later step reads.
PIXTV_AVX2 inline void prefetch_line(const double* p)
{
    _mm_prefetch(reinterpret_cast<const char*>(p), _MM_HINT_T0);
}

// The end of the ready entries: the cursor's entries, in list order, up to
// the first whose pixel is not below `done`; those before `end` are known to
// be. Within a run the pixels increase, so the run that holds that entry
// tells where it is.
PIXTV_AVX2 inline std::int32_t ready_end(run_cursor& c, std::int32_t end, std::int32_t done)
{
    const std::int32_t* const first = c.runs.first;
    const std::int32_t* const pixel = c.runs.pixel;
    for (; c.ready_run < c.runs.runs; ++c.ready_run) {
        const std::int32_t r = c.ready_run;
        // The first entry of run r at pixel done or beyond.
        const std::int64_t at = static_cast<std::int64_t>(first[r]) +
                                (static_cast<std::int64_t>(done) - pixel[r]);
        if (at < first[r + 1])
            return at > end ? static_cast<std::int32_t>(at) : end;
        end = first[r + 1];
    }
    return end;
}

// Lane i of v.
PIXTV_AVX2 inline double lane(__m256d v, int i)
{
    alignas(32) double x[4];
    _mm256_store_pd(x, v);
    return x[i];
}
