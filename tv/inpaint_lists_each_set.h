// The list walking of both inpainting sweeps (fixed data and two balls), on
// the four-lane type: the cursor over the ready entries of a list, which
// takes them four at a time where it can, and the in-order sums of four
// entries.
//
// Both sweeps go column by column, four rows at a time, as tv_pass. Once
// column j - 1 is done, the gradient of every pixel before column j is
// final, and the list entries there are ready. Between the blocks of terms
// of column j the sweep takes up to four ready entries of each list: their
// sums are in-order chains, which then run beside the square roots and
// divisions of the terms instead of after the whole pass. Ready entries
// that are left at the end of a column are taken there.
//
// The four running sums of one list advance as the four lanes of one
// value, so one add per entry keeps each chain in list order; four entries
// at consecutive pixels (the usual case) are read with four-lane loads.
//
// A kernel source (core/kernel_target.h).
#if !defined(PIXTV_KERNEL_SET)
#if !defined(PIXTV_INPAINT_LISTS_EACH_SET)
#define PIXTV_INPAINT_LISTS_EACH_SET
#include <cstdint>

#include "tv/list_runs.h"

#define PIXTV_KERNEL_SOURCE "tv/inpaint_lists_each_set.h"
#include "core/each_kernel_set.h"
#endif
#else

namespace PIXTV_KERNEL_NS {
using namespace PIXTV_LANES4_NS;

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
inline void enter_run(run_cursor& c, std::int32_t r)
{
    c.run = r;
    c.run_end = c.runs.first[r + 1];
    c.delta = c.runs.pixel[r] - c.runs.first[r];
}

// A cursor at the first entry of a list of `count` entries; a list with no
// entries (or one a sweep leaves alone: count 0) has nothing to walk.
inline run_cursor cursor_over(const list_runs& runs, std::int32_t count)
{
    run_cursor c{runs, count, 0, 0, 0, 0, 0};
    if (count > 0)
        enter_run(c, 0);
    return c;
}

// Moves on to the next run once `next` has reached the end of its own.
inline void follow_run(run_cursor& c)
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
inline void take_ready(State& s, run_cursor& c, std::int32_t end, bool all)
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
PIXTV_LANES4_INLINE void take_ready_of_both(State& s, run_cursor& region,
                                            std::int32_t region_end, run_cursor& data,
                                            std::int32_t data_end, bool all)
{
    if (region.next < region_end)
        take_ready<RegionEntry>(s, region, region_end, all);
    if (data.next < data_end)
        take_ready<DataEntry>(s, data, data_end, all);
}

// The end of the ready entries: the cursor's entries, in list order, up to
// the first whose pixel is not below `done`; those before `end` are known to
// be. Within a run the pixels increase, so the run that holds that entry
// tells where it is.
inline std::int32_t ready_end(run_cursor& c, std::int32_t end, std::int32_t done)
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

} // namespace PIXTV_KERNEL_NS
#endif
