// lanes4 against the scalar operations it stands for, bit for bit, once per
// kernel set of the build, the tables of kernel sets, and the choice of a
// set through PIXTV_KERNELS.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/kernel_sets.h"
#include "core/trp_kernels.h"
#include "tests/support/bits.h"
#include "tests/support/capture_sink.h"
#include "tests/support/kernel_sets.h"
#include "tests/support/lanes4_ops_each_set.h"
#include "tests/support/solve_compare.h"
#include "tv/denoise_sweep.h"
#include "tv/denoise3_sweep.h"
#include "tv/inpaint_sweep.h"
#include "tv/tv_pass3_kernels.h"
#include "tv/tv_pass_kernels.h"

namespace {

// Operands for the edges of IEEE arithmetic; tiny is the smallest positive subnormal, which a mode
// that flushes subnormals to zero would lose.
const double inf = std::numeric_limits<double>::infinity();
const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double tiny = std::numeric_limits<double>::denorm_min();

// Operand quadruples: ordinary values, signed zeros, infinities, NaN,
// subnormals and a negative square-root argument.
const double operands[][4] = {
    {1.5, -2.25, 3.0e10, 7.0 / 3.0}, {0.1, 0.2, 0.3, 1e-300},  {-0.0, 0.0, -0.0, 0.0},
    {0.0, -0.0, 0.0, -0.0},          {inf, -inf, nan_value, 2.0}, {nan_value, 1.0, -inf, tiny},
    {-1.0, tiny, 1e308, -1e-310},    {2.0, 2.0, -3.0, 5.0},
};

kernel_table<lanes4_ops_fn> lanes4_ops_table()
{
    // Static because the table returned below refers to this array instead of holding the sets
    // itself, so the array has to outlive the call.
    static const kernel_set<lanes4_ops_fn> sets[] = {PIXTV_KERNEL_SETS(lanes4_ops)};
    return kernel_table_of("lanes4 test", sets);
}

// Needs no state of its own: the parameter is the name of a kernel set, which the test looks up in
// its own table.
class Lanes4 : public each_kernel_set {};

TEST_P(Lanes4, EveryOperationGivesTheScalarBits)
{
    const kernel_set<lanes4_ops_fn>& set = set_named(lanes4_ops_table(), GetParam());
    // Each quadruple meets each other one and itself, in both orders: 8 x 8 = 64 pairs. Lanes
    // combine by index, so the position of a value in its quadruple decides which values it meets.
    for (const auto& a : operands)
        for (const auto& b : operands) {
            lanes4_results r;
            set.kernels(a, b, r);
            const std::string label = std::string(set.name);
            for (int i = 0; i < 4; ++i) {
                // Arithmetic results are compared by same_result. Negation, selection and lane
                // moves go through same_bits, as they form no new value and must carry even a NaN
                // or a signed zero through unchanged.
                EXPECT_TRUE(same_result(r.sum[i], a[i] + b[i])) << label;
                EXPECT_TRUE(same_result(r.difference[i], a[i] - b[i])) << label;
                EXPECT_TRUE(same_result(r.product[i], a[i] * b[i])) << label;
                EXPECT_TRUE(same_result(r.quotient[i], a[i] / b[i])) << label;
                EXPECT_TRUE(same_result(r.root[i], std::sqrt(a[i]))) << label;
                EXPECT_TRUE(same_bits(r.negated[i], -a[i])) << label;
                // The order of the comparison matters: when it is false, b is taken. So a NaN in
                // either operand gives b, and a = -0.0 against b = 0.0 gives 0.0. The max below is
                // written as b < a for the same reason: ties and NaN give b there too.
                EXPECT_TRUE(same_bits(r.lesser[i], a[i] < b[i] ? a[i] : b[i])) << label;
                EXPECT_TRUE(same_bits(r.min[i], a[i] < b[i] ? a[i] : b[i])) << label;
                EXPECT_TRUE(same_bits(r.max[i], b[i] < a[i] ? a[i] : b[i])) << label;
                // The lanes move up by one and the last of b enters at the bottom: b[3], a[0],
                // a[1], a[2].
                EXPECT_TRUE(same_bits(r.shifted[i], i == 0 ? b[3] : a[i - 1])) << label;
                // The kernel transposes the four rows a, b, a*a and b*b, so column i gathers lane
                // i of each of them.
                const double rows[4] = {a[i], b[i], a[i] * a[i], b[i] * b[i]};
                for (int e = 0; e < 4; ++e)
                    EXPECT_TRUE(same_result(r.columns[i][e], rows[e])) << label;
                // Chain i starts at b[i] and takes row i of the
                // transposed quadruples, entry by entry.
                double chain = b[i];
                // For i = 1 the sum is b[1] + b[0] + b[1] + b[2] + b[3], added strictly from left
                // to right; another grouping could round differently.
                const double row_of_lane[4][4] = {
                    {a[0], a[1], a[2], a[3]},
                    {b[0], b[1], b[2], b[3]},
                    {a[0] * a[0], a[1] * a[1], a[2] * a[2], a[3] * a[3]},
                    {b[0] * b[0], b[1] * b[1], b[2] * b[2], b[3] * b[3]}};
                for (int e = 0; e < 4; ++e)
                    chain = chain + row_of_lane[i][e];
                EXPECT_TRUE(same_result(r.chains[i], chain)) << label;
                // Adding +0.0 is not idle: it turns -0.0 into +0.0. The third quadruple has -0.0
                // in lane 2, so its splat must come out as +0.0.
                EXPECT_TRUE(same_bits(r.splat[i], a[2] + 0.0)) << label;
                EXPECT_TRUE(same_bits(r.set[i], b[3 - i])) << label;
            }
            // Starts from 0.5 and adds lanes 0 to 3 in that order, so a pairwise sum of the lanes
            // would not do.
            double s = 0.5;
            for (int i = 0; i < 4; ++i)
                s = s + a[i];
            EXPECT_TRUE(same_result(r.lane_sum, s)) << label;
        }
}

INSTANTIATE_TEST_SUITE_P(EachSet, Lanes4, ::testing::ValuesIn(kernel_set_names()),
                         kernel_set_test_name);

// The names of a table's sets, in its order.
template <typename Kernels>
std::vector<std::string> names_in(const kernel_table<Kernels>& table)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < table.count; ++i)
        names.push_back(table.sets[i].name);
    return names;
}

TEST(KernelSets, EveryTableListsTheSetsOfTheBuildPortableLast)
{
    const std::vector<std::string> build = kernel_set_names();
    // Fatal on failure, since back() on an empty vector is undefined.
    ASSERT_FALSE(build.empty());
    EXPECT_EQ(build.back(), "portable");
    // The last set needs only the baseline, so a search from the front ends at one that can run.
    EXPECT_EQ(kernel_sets_of_build().back().needs, kernel_need::baseline);
    EXPECT_EQ(names_in(trp_kernel_table()), build);
    EXPECT_EQ(names_in(tv_pass_kernel_table()), build);
    EXPECT_EQ(names_in(denoise_kernel_table()), build);
    EXPECT_EQ(names_in(inpaint_kernel_table()), build);
    EXPECT_EQ(names_in(tv_pass3_kernel_table()), build);
    EXPECT_EQ(names_in(denoise3_kernel_table()), build);
    EXPECT_EQ(names_in(lanes4_ops_table()), build);
    for (const build_kernel_set& set : kernel_sets_of_build())
        EXPECT_EQ(set.needs, set_named(trp_kernel_table(), set.name).needs) << set.name;
}

// Plain integers take the place of kernels, so the value that comes back tells which set was
// chosen: 1 for avx2, 2 for portable.
const kernel_set<int> table_sets[] = {
    {"avx2", kernel_need::avx2, 1},
    {"portable", kernel_need::baseline, 2},
};
const kernel_table<int> table{"test", table_sets, 2};

TEST(KernelSets, TheFirstSetTheCpuRunsUnlessOneIsNamed)
{
    clear_captured_output();
    EXPECT_EQ(chosen_kernel_set(table).kernels, cpu_runs(kernel_need::avx2) ? 1 : 2);
    {
        // Each forced name lives in its own block, so two settings never overlap.
        const forced_kernels forced("portable");
        EXPECT_EQ(chosen_kernel_set(table).kernels, 2);
    }
    {
        const forced_kernels forced("");
        EXPECT_EQ(chosen_kernel_set(table).kernels, cpu_runs(kernel_need::avx2) ? 1 : 2);
    }
    EXPECT_EQ(captured_output(), "");
}

TEST(KernelSets, ANameThatCannotRunIsReportedAndTheUsualChoiceStands)
{
    const int usual = cpu_runs(kernel_need::avx2) ? 1 : 2;
    {
        clear_captured_output();
        const forced_kernels forced("sse9");
        EXPECT_EQ(chosen_kernel_set(table).kernels, usual);
        // The message gives the rejected name, the table's name, its sets in table order and the
        // set used instead. Changing the wording or the order of table_sets changes this text.
        EXPECT_EQ(captured_output(), std::string("PIXTV_KERNELS=sse9: no such test kernel set "
                                                 "(avx2, portable); using ") +
                                         (usual == 1 ? "avx2" : "portable") + ".\n");
        EXPECT_GE(captured_flushes(), 1);
    }
    // A set that is listed but cannot run is only to be had on a CPU without AVX2; elsewhere this
    // part is passed over. Its message differs from the one for an unknown name.
    if (!cpu_runs(kernel_need::avx2)) {
        clear_captured_output();
        const forced_kernels forced("avx2");
        EXPECT_EQ(chosen_kernel_set(table).kernels, 2);
        EXPECT_EQ(captured_output(),
                  "PIXTV_KERNELS=avx2: this CPU cannot run that test kernel set; using "
                  "portable.\n");
    }
}

} // namespace
