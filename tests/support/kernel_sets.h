// Tests once per kernel set: a parameterised suite on each_kernel_set runs
// once per set of the build, named after it (EachSet/Suite.Test/avx2,
// .../portable), and is skipped with the reason where this CPU cannot run
// the set. And PIXTV_KERNELS set for a while, to check the set a solve
// takes.
#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/kernel_sets.h"
#include "core/kernel_target.h"

// The kernel sets of the build, in table order.
struct build_kernel_set {
    const char* name;
    kernel_need needs;
};

#define PIXTV_TEST_KERNEL_SET(set, need, unused) build_kernel_set{#set, kernel_need::need},
inline std::vector<build_kernel_set> kernel_sets_of_build()
{
    return {PIXTV_EACH_KERNEL_SET(PIXTV_TEST_KERNEL_SET, 0)};
}
#undef PIXTV_TEST_KERNEL_SET

inline std::vector<std::string> kernel_set_names()
{
    std::vector<std::string> names;
    for (const build_kernel_set& set : kernel_sets_of_build())
        names.push_back(set.name);
    return names;
}

// Why this CPU cannot run the set named `name`; empty when it can.
inline std::string cpu_cannot_run(const std::string& name)
{
    for (const build_kernel_set& set : kernel_sets_of_build()) {
        if (name != set.name)
            continue;
        if (cpu_runs(set.needs))
            return "";
        switch (set.needs) {
        case kernel_need::avx2:
            return "this CPU lacks AVX2";
        case kernel_need::baseline:
            break;
        }
        return "this CPU cannot run it";
    }
    return "this build has no kernel set " + name;
}

// A suite of tests run once per kernel set of the build, the set's name
// their parameter:
//     class SomeTests : public each_kernel_set {};
//     TEST_P(SomeTests, Something) { ... set_named(some_kernel_table(), GetParam()) ... }
//     INSTANTIATE_TEST_SUITE_P(EachSet, SomeTests, ::testing::ValuesIn(kernel_set_names()),
//                              kernel_set_test_name);
class each_kernel_set : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        const std::string why = cpu_cannot_run(GetParam());
        if (!why.empty())
            GTEST_SKIP() << why;
    }
};

inline std::string kernel_set_test_name(const ::testing::TestParamInfo<std::string>& info)
{
    return info.param;
}

// The set of `table` named `name`. Every table lists every set of the
// build (test_lanes4.cpp checks that); a table that lacks it ends the test
// with an exception, which fails it.
template <typename Kernels>
const kernel_set<Kernels>& set_named(const kernel_table<Kernels>& table, const std::string& name)
{
    for (std::size_t i = 0; i < table.count; ++i)
        if (name == table.sets[i].name)
            return table.sets[i];
    throw std::invalid_argument(std::string("the ") + table.solver + " table lacks the set " +
                                name);
}

// Whether a solve through the solver's own entry takes the set named
// `name` now (see core/kernel_sets.h).
template <typename Kernels>
bool taken_now(const kernel_table<Kernels>& table, const std::string& name)
{
    return name == chosen_kernel_set(table).name;
}

// PIXTV_KERNELS for as long as the object lives (null: unset); unset again
// at its end.
class forced_kernels {
public:
    explicit forced_kernels(const char* name) { set(name); }
    ~forced_kernels() { set(nullptr); }
    forced_kernels(const forced_kernels&) = delete;
    forced_kernels& operator=(const forced_kernels&) = delete;

private:
    static void set(const char* name)
    {
#if defined(_WIN32)
        _putenv_s("PIXTV_KERNELS", name ? name : "");
#else
        if (name)
            setenv("PIXTV_KERNELS", name, 1);
        else
            unsetenv("PIXTV_KERNELS");
#endif
    }
};
