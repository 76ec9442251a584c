// Every module with storage that fails at its 1st, 2nd, ... request, of the
// solvers' work storage and of the gateways' own, until a call gets all it
// asks for. Each failing call raises "<module>:outOfMemory" with nothing
// held afterwards (no storage block, no array) and the inputs unchanged; the
// call that gets everything gives the plain module's bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/embedded_host/mex_host.h"
#include "tests/modules/support/module_calls.h"

namespace {

std::vector<double> ramp(std::size_t n)
{
    std::vector<double> v(n);
    for (std::size_t k = 0; k < n; ++k)
        v[k] = static_cast<double>((k * 7) % 11) / 8.0;
    return v;
}

std::vector<mxArray*> calmpix_inputs()
{
    const std::vector<double> f = ramp(30);
    return {mex_host_double(6, 5, f.data()), mex_host_scalar(1.5), mex_host_scalar(1e-9),
            mex_host_scalar(8.0), mex_host_scalar(0.05), mex_host_scalar(20.0),
            mex_host_scalar(1.0)};
}

// A 6x5 image whose middle block is the region; the data list is every
// other pixel, so that both solvers can run.
std::vector<mxArray*> fillpix_inputs(double data_radius)
{
    const std::vector<double> f = ramp(30);
    std::vector<std::int32_t> region, data;
    for (std::int32_t p = 1; p <= 30; ++p) {
        const std::int32_t row = (p - 1) % 6, col = (p - 1) / 6;
        (row >= 2 && row <= 3 && col >= 1 && col <= 3 ? region : data).push_back(p);
    }
    return {mex_host_double(6, 5, f.data()),
            mex_host_int32(1, region.size(), region.data()),
            mex_host_int32(data.size(), 1, data.data()),
            mex_host_scalar(data_radius),
            mex_host_scalar(2.0),
            mex_host_scalar(0.5),
            mex_host_scalar(1e-9),
            mex_host_scalar(8.0),
            mex_host_scalar(0.05),
            mex_host_scalar(20.0)};
}

std::vector<mxArray*> fillpix_fixed_inputs() { return fillpix_inputs(0.0); }
std::vector<mxArray*> fillpix_balls_inputs() { return fillpix_inputs(0.75); }

// The volume modules on the same values as a 3 x 2 x 5 volume with a
// spacing.
mxArray* as_volume(mxArray* image)
{
    const mwSize dims[] = {3, 2, 5};
    mxArray* v = mex_host_double_nd(dims, 3, mxGetPr(image));
    mex_host_destroy(image);
    return v;
}

std::vector<mxArray*> calmpix3_inputs()
{
    std::vector<mxArray*> inputs = calmpix_inputs();
    inputs[0] = as_volume(inputs[0]);
    const double spacing[] = {1.0, 2.0, 0.5};
    inputs.push_back(mex_host_double(1, 3, spacing));
    return inputs;
}

std::vector<mxArray*> fillpix3_inputs(double data_radius)
{
    std::vector<mxArray*> inputs = fillpix_inputs(data_radius);
    inputs[0] = as_volume(inputs[0]);
    return inputs;
}

std::vector<mxArray*> fillpix3_fixed_inputs() { return fillpix3_inputs(0.0); }
std::vector<mxArray*> fillpix3_balls_inputs() { return fillpix3_inputs(0.75); }

std::vector<mxArray*> ballstep_inputs()
{
    const std::vector<double> g = ramp(12);
    std::vector<double> lam = ramp(12);
    lam[3] = -1.0;  // an indefinite diagonal: the Newton steps run
    return {mex_host_double(3, 4, g.data()), mex_host_double(1, 12, lam.data()),
            mex_host_scalar(0.5)};
}

struct countdown_case {
    const char* module;
    const char* plain_path;
    const char* scarce_path;
    std::vector<mxArray*> (*inputs)();
    int nlhs;
    int gateway_requests;  // the gateway's own storage requests per call
};

// Every gateway first obtains (and releases) the room for its outputs.
const countdown_case cases[] = {
    {"calmpix", CALMPIX_MODULE, CALMPIX_SCARCE_MODULE, calmpix_inputs, 3, 1},
    // Then the data list and the region list; with movable data also the
    // mask that checks that every pixel is listed.
    {"fillpix", FILLPIX_MODULE, FILLPIX_SCARCE_MODULE, fillpix_fixed_inputs, 3, 3},
    {"fillpix", FILLPIX_MODULE, FILLPIX_SCARCE_MODULE, fillpix_balls_inputs, 3, 4},
    {"calmpix3", CALMPIX3_MODULE, CALMPIX3_SCARCE_MODULE, calmpix3_inputs, 3, 1},
    {"fillpix3", FILLPIX3_MODULE, FILLPIX3_SCARCE_MODULE, fillpix3_fixed_inputs, 3, 3},
    {"fillpix3", FILLPIX3_MODULE, FILLPIX3_SCARCE_MODULE, fillpix3_balls_inputs, 3, 4},
    // ballstep's one array is work storage of the solver, obtained by the
    // gateway.
    {"ballstep", BALLSTEP_MODULE, BALLSTEP_SCARCE_MODULE, ballstep_inputs, 1, 1},
};

// The stored bytes of an output.
std::vector<unsigned char> contents(const mxArray* a)
{
    const unsigned char* p = static_cast<const unsigned char*>(mxGetData(a));
    const std::size_t size =
        mxGetNumberOfElements(a) * (mxIsInt32(a) ? sizeof(std::int32_t) : sizeof(double));
    return p == nullptr ? std::vector<unsigned char>() : std::vector<unsigned char>(p, p + size);
}

// Fails the nth request of one kind for n = 1, 2, ... and returns how many
// calls failed before one got everything; that last call's outputs go to
// `outputs`.
int count_down(const countdown_case& c, mex_entry scarce, const scarce_controls& s,
               bool gateway_kind, std::vector<std::vector<unsigned char>>& outputs)
{
    const std::string id = std::string(c.module) + ":outOfMemory";
    const std::string message = std::string(c.module) + ": not enough memory";
    for (int nth = 1; nth <= 64; ++nth) {
        SCOPED_TRACE(std::string(gateway_kind ? "gateway" : "work") + " request " +
                     std::to_string(nth));
        const std::vector<mxArray*> inputs = c.inputs();
        const int live_before = mex_host_live_arrays();

        // checked_call also sees that no input changed.
        s.fail_from(gateway_kind ? 0 : nth, gateway_kind ? nth : 0);
        mex_call_result r = checked_call(scarce, c.nlhs, inputs);
        s.fail_from(0, 0);

        EXPECT_EQ(r.reclaimed, 0);
        EXPECT_EQ(s.live_work(), 0);
        EXPECT_EQ(s.live_gateway(), 0);
        if (!r.raised) {
            for (mxArray* a : r.outputs) {
                outputs.push_back(a == nullptr ? std::vector<unsigned char>() : contents(a));
                mex_host_destroy(a);
            }
            EXPECT_EQ(mex_host_live_arrays(), live_before);
            destroy_all(inputs);
            return nth - 1;
        }
        EXPECT_EQ(r.error_id, id);
        EXPECT_EQ(r.error_message.compare(0, message.size(), message), 0) << r.error_message;
        EXPECT_EQ(mex_host_live_arrays(), live_before);
        destroy_all(inputs);
    }
    ADD_FAILURE() << "every call failed";
    return -1;
}

}  // namespace

TEST(StorageCountdown, EveryFailingRequestRaisesAndReleasesEverything)
{
    for (const countdown_case& c : cases) {
        SCOPED_TRACE(std::string(c.module) + ", " + std::to_string(c.gateway_requests) +
                     " gateway requests");
        const mex_entry plain = load_module_entry(c.plain_path);
        const mex_entry scarce = load_module_entry(c.scarce_path);
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(scarce, nullptr);
        // The storage library the scarce modules were linked with, now that
        // one of them is loaded.
        const scarce_controls s = scarce_storage_controls(SCARCE_STORAGE_LIBRARY);
        ASSERT_NE(s.fail_from, nullptr);

        // The plain module's outputs for the same call.
        std::vector<std::vector<unsigned char>> expected;
        {
            const std::vector<mxArray*> inputs = c.inputs();
            mex_call_result r = call(plain, c.nlhs, inputs);
            ASSERT_FALSE(r.raised) << r.error_id << ": " << r.error_message;
            for (mxArray* a : r.outputs) {
                expected.push_back(contents(a));
                mex_host_destroy(a);
            }
            destroy_all(inputs);
        }

        std::vector<std::vector<unsigned char>> work_outputs, gateway_outputs;
        const int work_failures = count_down(c, scarce, s, false, work_outputs);
        const int gateway_failures = count_down(c, scarce, s, true, gateway_outputs);
        EXPECT_GE(work_failures, 1);
        if (std::string(c.module) == "ballstep") {
            EXPECT_EQ(work_failures, 1);
        }
        EXPECT_EQ(gateway_failures, c.gateway_requests);
        EXPECT_EQ(work_outputs, expected);
        EXPECT_EQ(gateway_outputs, expected);
    }
}
