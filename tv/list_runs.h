// An index list as runs of consecutive pixels, worked out once per solve so
// that the vector sweeps walk the runs instead of reading every index in
// every iteration: they find where the entries of a column end, and take
// four entries at a time, from a few numbers per run.
#pragma once

#include <cstddef>
#include <cstdint>

// Run r holds entries first[r] .. first[r + 1] - 1, at pixels pixel[r],
// pixel[r] + 1, ...: a run ends where the next entry is not the next pixel
// (a repeat, a gap or a step back). first[runs] is the list's length.
struct list_runs {
    const std::int32_t* first = nullptr;  // runs + 1
    const std::int32_t* pixel = nullptr;  // runs
    std::int32_t runs = 0;
};

// The runs of idx[0 .. count), entries being pixel indices (0 to 2^31 - 2).
std::int32_t count_runs(const std::int32_t* idx, std::int32_t count);

// The int32 slots that runs_of needs for `runs` runs (none for an empty
// list).
inline std::size_t run_slots(std::int32_t runs)
{
    return runs > 0 ? 2 * static_cast<std::size_t>(runs) + 1 : 0;
}

// Writes the `runs` runs of idx[0 .. count) into `slots` (run_slots(runs)
// int32) and returns the table.
list_runs runs_of(const std::int32_t* idx, std::int32_t count, std::int32_t runs,
                  std::int32_t* slots);

// Whether the list with these runs never decreases (`strict`: strictly
// increases), from the runs alone.
bool runs_increasing(const list_runs& runs, bool strict);

// The runs of both lists of a solve in one block of work storage, which it
// returns (nullptr when it cannot be had; then the tables are empty). At
// most n_region + n_data + 1 doubles.
double* obtain_runs(const std::int32_t* region_idx, std::int32_t n_region,
                    const std::int32_t* data_idx, std::int32_t n_data, list_runs& region,
                    list_runs& data);
