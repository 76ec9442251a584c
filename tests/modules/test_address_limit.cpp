// The modules under a real limit on the process's address space, lowered
// after the inputs are made: a call whose outputs cannot be had raises
// "<module>:outOfMemory" before making any (not the host's own error from
// inside the array maker), and one whose outputs fit but whose work storage
// does not raises it after destroying them. Linux only (RLIMIT_AS, and the
// address space read from /proc/self/statm).
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/embedded_host/mex_host.h"
#include "tests/modules/support/module_calls.h"

namespace {

// 2048 x 2048 doubles: 32 MiB an image.
const mwSize side = 2048;
const std::size_t image_bytes = side * side * sizeof(double);

std::size_t address_space_now()
{
    unsigned long long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm != nullptr) {
        if (std::fscanf(statm, "%llu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Lowers the soft limit on the address space to what is in use now plus
// `room` bytes, for the lifetime of the object; the hard limit stays, so
// the old soft limit can be put back.
struct address_limit {
    rlimit saved{};
    bool set = false;
    explicit address_limit(std::size_t room)
    {
        if (getrlimit(RLIMIT_AS, &saved) != 0)
            return;
        rlimit lower = saved;
        lower.rlim_cur = static_cast<rlim_t>(address_space_now() + room);
        set = setrlimit(RLIMIT_AS, &lower) == 0;
    }
    ~address_limit()
    {
        if (set)
            setrlimit(RLIMIT_AS, &saved);
    }
};

// One bright pixel in a black image, and a ball too small to hold a
// constant image (which the solve would return without work storage).
std::vector<mxArray*> calmpix_inputs()
{
    mxArray* f = mex_host_double(side, side, nullptr);
    mxGetPr(f)[0] = 1.0;
    return {f, mex_host_scalar(0.5), mex_host_scalar(1e-9), mex_host_scalar(8.0),
            mex_host_scalar(0.05), mex_host_scalar(2.0), mex_host_scalar(1.0)};
}

std::vector<mxArray*> fillpix_inputs()
{
    const std::int32_t region[] = {5, 6, 7};
    return {mex_host_double(side, side, nullptr), mex_host_int32(1, 3, region),
            mex_host_int32(0, 1, nullptr), mex_host_scalar(0.0), mex_host_scalar(1.0),
            mex_host_scalar(0.0), mex_host_scalar(1e-9), mex_host_scalar(8.0),
            mex_host_scalar(0.05), mex_host_scalar(2.0)};
}

// The same sizes for the volume modules: 256 x 128 x 128 voxels.
mxArray* volume_of_an_image()
{
    const mwSize dims[] = {side / 8, side / 16, side / 16};
    return mex_host_double_nd(dims, 3, nullptr);
}

std::vector<mxArray*> calmpix3_inputs()
{
    std::vector<mxArray*> inputs = calmpix_inputs();
    mex_host_destroy(inputs[0]);
    inputs[0] = volume_of_an_image();
    mxGetPr(inputs[0])[0] = 1.0;
    return inputs;
}

std::vector<mxArray*> fillpix3_inputs()
{
    std::vector<mxArray*> inputs = fillpix_inputs();
    mex_host_destroy(inputs[0]);
    inputs[0] = volume_of_an_image();
    return inputs;
}

std::vector<mxArray*> ballstep_inputs()
{
    return {mex_host_double(side, side, nullptr), mex_host_double(side, side, nullptr),
            mex_host_scalar(1.0)};
}

struct module_case {
    const char* module;
    const char* path;
    std::vector<mxArray*> (*inputs)();
    int outputs;
    std::size_t output_doubles;
    bool image_of_work;  // needs at least an image of work storage
};

const module_case cases[] = {
    {"calmpix", CALMPIX_MODULE, calmpix_inputs, 3, side * side + 2, true},
    // A small region: little work storage.
    {"fillpix", FILLPIX_MODULE, fillpix_inputs, 3, side * side + 2, false},
    {"ballstep", BALLSTEP_MODULE, ballstep_inputs, 1, side * side, true},
    {"calmpix3", CALMPIX3_MODULE, calmpix3_inputs, 3, side * side + 2, true},
    {"fillpix3", FILLPIX3_MODULE, fillpix3_inputs, 3, side * side + 2, false},
};

}  // namespace

TEST(AddressLimit, OutputsThatCannotBeHadRaiseOutOfMemoryBeforeAnyIsMade)
{
    for (const module_case& c : cases) {
        SCOPED_TRACE(c.module);
        const mex_entry entry = load_module_entry(c.path);
        ASSERT_NE(entry, nullptr);
        const std::vector<mxArray*> inputs = c.inputs();
        const int live_before = mex_host_live_arrays();
        mex_call_result r;
        {
            // Room for everything small, not for an image.
            const address_limit limit(image_bytes / 2);
            ASSERT_TRUE(limit.set);
            r = call(entry, c.outputs, inputs);
        }
        expect_out_of_memory(r, c.module,
                             std::string(c.module) + ": not enough memory for the outputs: they "
                             "take " + std::to_string(c.output_doubles) + " doubles (32 MiB)",
                             0);
        EXPECT_EQ(mex_host_live_arrays(), live_before);
        destroy_all(inputs);
    }
}

TEST(AddressLimit, WorkStorageThatCannotBeHadRaisesOutOfMemoryAfterTheOutputs)
{
    for (const module_case& c : cases) {
        if (!c.image_of_work)
            continue;
        SCOPED_TRACE(c.module);
        const mex_entry entry = load_module_entry(c.path);
        ASSERT_NE(entry, nullptr);
        const std::vector<mxArray*> inputs = c.inputs();
        const int live_before = mex_host_live_arrays();
        mex_call_result r;
        {
            // Room for the outputs, not for an image more of work storage.
            const address_limit limit(image_bytes + image_bytes / 2);
            ASSERT_TRUE(limit.set);
            r = call(entry, c.outputs, inputs);
        }
        expect_out_of_memory(r, c.module,
                             std::string(c.module) +
                                 ": not enough memory for the work storage of the solve",
                             c.outputs);
        EXPECT_EQ(mex_host_live_arrays(), live_before);
        destroy_all(inputs);
    }
}
