#include "tv/list_runs.h"

#include "core/work_storage.h"

namespace {

// Whether entry k + 1 continues the run of entry k.
bool continues(const std::int32_t* idx, std::int32_t k)
{
    return static_cast<std::int64_t>(idx[k + 1]) == static_cast<std::int64_t>(idx[k]) + 1;
}

// The entries k in [from, to) after which a run ends, to <= count - 1:
// a sum of flags with no branch, which the compiler can vectorise; the
// entries are pixel indices, so idx[k] + 1 does not overflow.
inline std::int32_t breaks_in(const std::int32_t* idx, std::int32_t from, std::int32_t to)
{
    std::int32_t breaks = 0;
    for (std::int32_t k = from; k < to; ++k)
        breaks += idx[k + 1] != idx[k] + 1;
    return breaks;
}

} // namespace

std::int32_t count_runs(const std::int32_t* idx, std::int32_t count)
{
    if (count <= 0)
        return 0;
    return breaks_in(idx, 0, count - 1) + 1;
}

list_runs runs_of(const std::int32_t* idx, std::int32_t count, std::int32_t runs,
                  std::int32_t* slots)
{
    if (runs == 0)
        return list_runs{};
    std::int32_t* const first = slots;
    std::int32_t* const pixel = slots + runs + 1;
    first[0] = 0;
    pixel[0] = idx[0];
    std::int32_t r = 1;
    // Blocks without a break, the usual case in long runs, are skipped
    // after one branch-free count; in the others, so are the parts without
    // one, and only the parts with a break are walked entry by entry.
    const std::int32_t block = 256;
    const std::int32_t part = 16;
    for (std::int32_t from = 0; from < count - 1; from += block) {
        const std::int32_t to = count - 1 - from > block ? from + block : count - 1;
        if (breaks_in(idx, from, to) == 0)
            continue;
        for (std::int32_t at = from; at < to; at += part) {
            const std::int32_t end = to - at > part ? at + part : to;
            if (breaks_in(idx, at, end) == 0)
                continue;
            for (std::int32_t k = at; k < end; ++k) {
                if (!continues(idx, k)) {
                    first[r] = k + 1;
                    pixel[r] = idx[k + 1];
                    ++r;
                }
            }
        }
    }
    first[runs] = count;
    return list_runs{first, pixel, runs};
}

bool runs_increasing(const list_runs& runs, bool strict)
{
    // Within a run the pixels go up by one; between runs compare the last
    // pixel of one with the first of the next.
    for (std::int32_t r = 1; r < runs.runs; ++r) {
        const std::int64_t last = static_cast<std::int64_t>(runs.pixel[r - 1]) +
                                  (runs.first[r] - runs.first[r - 1]) - 1;
        const std::int64_t next = runs.pixel[r];
        if (next < last || (strict && next == last))
            return false;
    }
    return true;
}

double* obtain_runs(const std::int32_t* region_idx, std::int32_t n_region,
                    const std::int32_t* data_idx, std::int32_t n_data, list_runs& region,
                    list_runs& data)
{
    region = list_runs{};
    data = list_runs{};
    const std::int32_t region_runs = count_runs(region_idx, n_region);
    const std::int32_t data_runs = count_runs(data_idx, n_data);
    const std::size_t region_slots = run_slots(region_runs);
    const std::size_t slots = region_slots + run_slots(data_runs);
    double* const storage = work_alloc(work_count_of_bytes(slots * sizeof(std::int32_t)));
    if (!storage)
        return nullptr;
    std::int32_t* const table = reinterpret_cast<std::int32_t*>(storage);
    region = runs_of(region_idx, n_region, region_runs, table);
    data = runs_of(data_idx, n_data, data_runs, table + region_slots);
    return storage;
}
