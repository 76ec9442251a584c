// Work storage at every size class: small blocks, blocks just under and over
// the size from which they start on a huge page boundary, and large ones.
// Every entry can be written, zeroed storage reads +0.0, and release takes
// back every block.
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "core/huge_pages.h"
#include "core/work_storage.h"

namespace {

const std::size_t doubles_per_huge_page = huge_page_bytes / sizeof(double);
// Neighbouring counts sit on both sides of seven eighths of a huge page and of a whole one, so an
// off-by-one at either size shows up.
const std::size_t counts[] = {0,
                              1,
                              1000,
                              doubles_per_huge_page / 8 * 7 - 1,
                              doubles_per_huge_page / 8 * 7,
                              doubles_per_huge_page - 1,
                              doubles_per_huge_page,
                              doubles_per_huge_page + 1,
                              3 * doubles_per_huge_page + 12345};

// Looks at the bits because -0.0 == 0.0 holds; an empty range passes.
bool all_positive_zero(const double* p, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, p + k, sizeof bits);
        if (bits != 0)
            return false;
    }
    return true;
}

TEST(WorkStorage, EveryEntryUsableAtEverySize)
{
    for (const std::size_t count : counts) {
        double* p = work_alloc(count);
        // A count of zero must also give a non-null pointer. ASSERT leaves the test on failure, so
        // the loop below never writes through null.
        ASSERT_NE(p, nullptr) << count;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(double), 0u) << count;
        for (std::size_t k = 0; k < count; ++k)
            p[k] = static_cast<double>(k);
        // The test for zero comes first because count - 1 would wrap around and index far outside
        // the block.
        EXPECT_TRUE(count == 0 || p[count - 1] == static_cast<double>(count - 1));
        work_release(p);
    }
}

TEST(WorkStorage, ZeroedStorageReadsPositiveZero)
{
    // A dirty block of each size first, so that reused memory is seen too.
    for (const std::size_t count : counts) {
        double* dirty = work_alloc(count);
        ASSERT_NE(dirty, nullptr);
        // Negative zero has its sign bit set, so a leftover entry would equal zero numerically yet
        // still fail all_positive_zero.
        for (std::size_t k = 0; k < count; ++k)
            dirty[k] = -0.0;
        work_release(dirty);
        double* p = work_alloc_zeroed(count);
        ASSERT_NE(p, nullptr) << count;
        EXPECT_TRUE(all_positive_zero(p, count)) << count;
        work_release(p);
    }
}

TEST(WorkStorage, LiveBlocksDoNotOverlap)
{
    // All blocks stay allocated together, block b filled with b + 1. An overlap would let a later
    // block overwrite an earlier one's number, which the second loop detects before it releases
    // that block.
    double* blocks[sizeof counts / sizeof counts[0]];
    std::size_t b = 0;
    for (const std::size_t count : counts) {
        blocks[b] = work_alloc_zeroed(count);
        ASSERT_NE(blocks[b], nullptr);
        for (std::size_t k = 0; k < count; ++k)
            blocks[b][k] = static_cast<double>(b + 1);
        ++b;
    }
    for (b = 0; b < sizeof counts / sizeof counts[0]; ++b) {
        for (std::size_t k = 0; k < counts[b]; ++k)
            ASSERT_EQ(blocks[b][k], static_cast<double>(b + 1)) << b << " " << k;
        work_release(blocks[b]);
    }
}

TEST(WorkStorage, ImpossibleRequestsFail)
{
    // At eight bytes per double, both counts overflow size_t: either product wraps to SIZE_MAX -
    // 7, so the byte size alone does not reveal the true request.
    EXPECT_EQ(work_alloc(SIZE_MAX), nullptr);
    EXPECT_EQ(work_alloc_zeroed(SIZE_MAX / 4), nullptr);
    work_release(nullptr);
}

TEST(WorkStorage, AdviceChangesNoContent)
{
    const std::size_t count = 3 * doubles_per_huge_page;
    double* p = work_alloc(count);
    ASSERT_NE(p, nullptr);
    for (std::size_t k = 0; k < count; ++k)
        p[k] = static_cast<double>(k) * 0.5;
    // Starts three doubles into the block and ends exactly at its end, so the range need not begin
    // on a page boundary; the next call covers an empty range.
    advise_huge_pages(p + 3, (count - 3) * sizeof(double));
    advise_huge_pages(p, 0);
    // Halves of these small integers are exact in a double, so plain equality is enough.
    for (std::size_t k = 0; k < count; ++k)
        ASSERT_EQ(p[k], static_cast<double>(k) * 0.5) << k;
    work_release(p);
}

}  // namespace
