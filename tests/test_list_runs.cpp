// Index lists as runs: a table of lists with long runs (across the blocks
// and parts of blocks that runs_of skips), repeats, gaps and steps back, each against runs
// found entry by entry, and the order read from the runs against the order
// of the list itself.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "tv/list_runs.h"

namespace {

struct run {
    std::int32_t first, pixel;
};

std::vector<run> runs_entry_by_entry(const std::vector<std::int32_t>& idx)
{
    std::vector<run> runs;
    for (std::size_t k = 0; k < idx.size(); ++k)
        if (k == 0 || idx[k] != idx[k - 1] + 1)
            runs.push_back({static_cast<std::int32_t>(k), idx[k]});
    return runs;
}

bool in_order(const std::vector<std::int32_t>& idx, bool strict)
{
    for (std::size_t k = 1; k < idx.size(); ++k)
        if (idx[k] < idx[k - 1] || (strict && idx[k] == idx[k - 1]))
            return false;
    return true;
}

std::vector<std::int32_t> consecutive(std::int32_t from, std::int32_t count)
{
    std::vector<std::int32_t> v;
    for (std::int32_t k = 0; k < count; ++k)
        v.push_back(from + k);
    return v;
}

std::vector<std::int32_t> joined(std::vector<std::vector<std::int32_t>> parts)
{
    std::vector<std::int32_t> v;
    for (const auto& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

TEST(ListRuns, SameRunsAndOrderAsEntryByEntry)
{
    const std::vector<std::vector<std::int32_t>> lists = {
        {},
        {7},
        {3, 4, 5},
        {3, 3, 4},
        {5, 4, 3},
        {0, 2, 4, 6, 8},
        consecutive(10, 256),
        consecutive(10, 257),
        consecutive(0, 1000),
        joined({consecutive(0, 255), consecutive(300, 2)}),
        joined({consecutive(0, 256), consecutive(256, 1), consecutive(400, 600)}),
        joined({consecutive(0, 512), {511}, consecutive(512, 300)}),
        joined({consecutive(0, 700), consecutive(100, 5)}),
        joined({consecutive(2147483000, 600)}),
        // Breaks at both edges of the parts of a block that are walked.
        joined({consecutive(0, 16), consecutive(100, 16), {50}, consecutive(200, 250),
                consecutive(20, 31), consecutive(900, 2)}),
    };
    for (std::size_t l = 0; l < lists.size(); ++l) {
        const std::vector<std::int32_t>& idx = lists[l];
        const auto count = static_cast<std::int32_t>(idx.size());
        const std::int32_t runs = count_runs(idx.data(), count);
        const std::vector<run> expected = runs_entry_by_entry(idx);
        ASSERT_EQ(runs, static_cast<std::int32_t>(expected.size())) << "list " << l;
        std::vector<std::int32_t> slots(run_slots(runs) + 1, -99);
        const list_runs table = runs_of(idx.data(), count, runs, slots.data());
        ASSERT_EQ(table.runs, runs) << "list " << l;
        for (std::int32_t r = 0; r < runs; ++r) {
            EXPECT_EQ(table.first[r], expected[static_cast<std::size_t>(r)].first) << l;
            EXPECT_EQ(table.pixel[r], expected[static_cast<std::size_t>(r)].pixel) << l;
        }
        if (runs > 0) {
            EXPECT_EQ(table.first[runs], count) << "list " << l;
        }
        EXPECT_EQ(slots.back(), -99) << "list " << l << ": written past its slots";
        EXPECT_EQ(runs_increasing(table, true), in_order(idx, true)) << "list " << l;
        EXPECT_EQ(runs_increasing(table, false), in_order(idx, false)) << "list " << l;
    }
}

}  // namespace
