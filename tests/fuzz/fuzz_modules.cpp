// libFuzzer target: the modules on the embedded host, called with
// inputs decoded from the fuzz bytes (tests/fuzz/fuzz_arrays.h): any number
// of inputs and outputs, any class, shape and value, one array passed as two
// inputs, and work or gateway storage that fails at a chosen request.
//
// Every call must either return the module's outputs (as many as the host
// has room for, each a real double of the documented size) or raise an error
// "<module>:<reason>"; a wrong input count prints its message and returns
// nothing (calmpix, fillpix, ballstep) or raises an error of its own, as
// do too many outputs (the newer modules, which never print). Whatever
// happened, every input holds the bytes it held before, no
// output slot beyond the host's room is written, the module destroyed every
// array it did not return and released all its storage. A breach aborts with
// a message, which libFuzzer reports as a crash.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host_shared/int32_from_double.h"
#include "tests/embedded_host/mex_host.h"
#include "tests/fuzz/fuzz_arrays.h"
#include "tests/modules/scarce_storage.h"
#include "tests/support/bits.h"

namespace {

// The reasons a module raises for too few inputs, too many, and too many
// outputs.
struct count_reasons {
    const char* too_few;
    const char* too_many;
    const char* outputs;
};
const count_reasons volume_counts{"badInput", "badInput", "badOutput"};
const count_reasons choice_counts{"notEnoughInputs", "tooManyInputs", "tooManyOutputs"};

// What a successful call returns: the iterate like f, then scalars
// (the solvers); alpha and then u like f (pixtv_alpha); 1 by 1, or 1 by
// pages when per_page is set (pixtv_sigma).
enum outputs_kind { outputs_solver, outputs_alpha, outputs_sigma };

struct module_spec {
    const char* name;
    const char* path;
    int least_inputs;      // the last inputs from here on are optional
    int n_inputs;
    int n_outputs;
    const count_reasons* counts_raise;  // wrong counts raise these; nothing is ever printed
    bool count_message_flushed;
    int cap_slot;          // input holding the iteration cap, -1 for none
    int region_slot;       // fillpix: the region list, -1 for none
    int data_radius_slot;  // fillpix: 0 holds the data
    bool constant_in_ball; // a ball that holds the mean of f gives it at once
    input_role roles[11];
    mex_entry entry;
    outputs_kind outputs = outputs_solver;
    // The fewest inputs a call gets, other than none: with fewer,
    // pixtv_alpha's defaults (2000 iterations, and NaN in f never closes the
    // gap) would make one input take seconds.
    int fewest_fuzzed = 0;
};

// The first three keep their places, so that the seed corpus still picks
// them.
module_spec modules[] = {
    {"calmpix", CALMPIX_FUZZ_MODULE, 7, 7, 3, nullptr, true, 5, -1, -1, false,
     {role_image, role_scalar, role_scalar, role_scalar, role_scalar, role_count, role_scalar},
     nullptr},
    {"fillpix", FILLPIX_FUZZ_MODULE, 10, 10, 3, nullptr, true, 9, 1, 3, false,
     {role_image, role_list, role_list, role_scalar, role_scalar, role_scalar, role_scalar,
      role_scalar, role_scalar, role_count},
     nullptr},
    {"ballstep", BALLSTEP_FUZZ_MODULE, 3, 3, 1, nullptr, false, -1, -1, -1, false,
     {role_image, role_entries, role_scalar}, nullptr},
    {"calmpix3", CALMPIX3_FUZZ_MODULE, 7, 8, 3, &volume_counts, false, 5, -1, -1, true,
     {role_volume, role_scalar, role_scalar, role_scalar, role_scalar, role_count, role_scalar,
      role_spacing},
     nullptr},
    {"fillpix3", FILLPIX3_FUZZ_MODULE, 10, 11, 3, &volume_counts, false, 9, 1, 3, false,
     {role_volume, role_list, role_list, role_scalar, role_scalar, role_scalar, role_scalar,
      role_scalar, role_scalar, role_count, role_spacing},
     nullptr},
    {"pixtv_sigma", PIXTV_SIGMA_FUZZ_MODULE, 1, 2, 1, &choice_counts, false, -1, -1, -1, false,
     {role_noisy_pages, role_scalar}, nullptr, outputs_sigma},
    {"pixtv_alpha", PIXTV_ALPHA_FUZZ_MODULE, 1, 7, 2, &choice_counts, false, -1, -1, -1, false,
     {role_noisy, role_scalar, role_scalar, role_scalar, role_scalar, role_count, role_scalar},
     nullptr, outputs_alpha, 6},
};
const int n_modules = sizeof modules / sizeof modules[0];
// The last two (the noise estimate, twelve solves) take a hundred times as
// long per call as the solvers on their tiny inputs: they get the first
// bytes from 0xFC on, one input in 64. A run can also take one group only
// (PIXTV_FUZZ_ONLY=solvers or choice), so that a short run of a fixed
// number of inputs can give each group its own count.
const int n_choice_modules = 2;
const std::uint8_t first_choice_byte = 0xFC;
enum module_group { group_all, group_solvers, group_choice };
module_group group = group_all;

const module_spec& module_of(std::uint8_t byte)
{
    const int solvers = n_modules - n_choice_modules;
    const bool choice = group == group_choice || (group == group_all && byte >= first_choice_byte);
    return choice ? modules[solvers + byte % n_choice_modules] : modules[byte % solvers];
}

[[noreturn]] void breach(const module_spec& m, const std::string& what)
{
    std::fprintf(stderr, "fuzz_modules: %s: %s\n", m.name, what.c_str());
    std::abort();
}

bool is_identifier_of(const std::string& id, const char* module)
{
    const std::string prefix = std::string(module) + ":";
    if (id.compare(0, prefix.size(), prefix) != 0 || id.size() == prefix.size())
        return false;
    for (std::size_t k = prefix.size(); k < id.size(); ++k) {
        const char c = id[k];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

void check_error(const module_spec& m, const mex_call_result& r, bool storage_may_fail)
{
    if (!is_identifier_of(r.error_id, m.name))
        breach(m, "error identifier [" + r.error_id + "]: " + r.error_message);
    const std::string prefix = std::string(m.name) + ": ";
    if (r.error_message.compare(0, prefix.size(), prefix) != 0 ||
        r.error_message.size() == prefix.size())
        breach(m, "error message [" + r.error_message + "]");
    // The inputs are tiny: only storage made to fail can run out.
    const bool out_of_memory = r.error_id == std::string(m.name) + ":outOfMemory";
    if (out_of_memory && !storage_may_fail)
        breach(m, "out of memory with storage to spare: " + r.error_message);
    // A bad input is refused before any output is made.
    if (!out_of_memory && r.made != 0)
        breach(m, r.error_id + " raised after " + std::to_string(r.made) + " arrays were made");
}

void check_wrong_count(const module_spec& m, const mex_call_result& r, int nrhs)
{
    if (r.made != 0)
        breach(m, "a call with " + std::to_string(nrhs) + " inputs made arrays");
    for (const mxArray* a : r.outputs)
        if (a != nullptr)
            breach(m, "a call with " + std::to_string(nrhs) + " inputs returned an output");
    const std::string expected = "Should contain " + std::to_string(m.n_inputs) +
                                 " input parameters but has " + std::to_string(nrhs) + "\n" +
                                 (m.count_message_flushed ? "|F|" : "");
    if (mex_host_trace() != expected)
        breach(m, "console after a wrong count [" + mex_host_trace() + "]");
}

std::string dims_text(const mxArray* a)
{
    std::string text;
    for (mwSize d = 0; d < mxGetNumberOfDimensions(a); ++d)
        text += (d == 0 ? "" : "x") + std::to_string(mxGetDimensions(a)[d]);
    return text;
}

// Output k is a real double array of the dimensions `expected`.
void check_output(const module_spec& m, const mxArray* a, int k, const std::string& expected)
{
    const std::string slot = "output " + std::to_string(k);
    if (a == nullptr)
        breach(m, slot + " is missing");
    if (mxGetClassID(a) != mxDOUBLE_CLASS || mxIsComplex(a) || mxIsSparse(a))
        breach(m, slot + " is not a real double array");
    if (dims_text(a) != expected)
        breach(m, slot + " is " + dims_text(a) + ", expected " + expected);
}

// The dimensions output k of a successful call must have.
std::string expected_dims(const module_spec& m, int k, const mxArray* const* inputs, int nrhs)
{
    switch (m.outputs) {
    case outputs_solver: return k == 0 ? dims_text(inputs[0]) : "1x1";
    case outputs_alpha: return k == 1 ? dims_text(inputs[0]) : "1x1";
    case outputs_sigma: {
        const bool per_page = nrhs > 1 && mxGetScalar(inputs[1]) != 0.0;
        const mxArray* f = inputs[0];
        const mwSize pages = mxGetNumberOfDimensions(f) == 3 ? mxGetDimensions(f)[2] : 1;
        return "1x" + std::to_string(per_page ? pages : 1);
    }
    }
    return "";
}

void check_outputs(const module_spec& m, const mex_call_result& r, int nlhs,
                   const mxArray* const* inputs, int nrhs)
{
    if (r.made != m.n_outputs)
        breach(m, "made " + std::to_string(r.made) + " arrays");
    const int room = nlhs > 1 ? nlhs : 1;
    for (int k = 0; k < room; ++k) {
        const mxArray* a = r.outputs[static_cast<std::size_t>(k)];
        if (k >= m.n_outputs) {
            if (a != nullptr)
                breach(m, "output " + std::to_string(k) + " was set");
            continue;
        }
        check_output(m, a, k, expected_dims(m, k, inputs, nrhs));
    }
    if (m.cap_slot < 0)
        return;
    const std::size_t n = mxGetNumberOfElements(inputs[0]);
    const double* f = mxGetPr(inputs[0]);
    const double* u = mxGetPr(r.outputs[0]);
    const std::int32_t cap = int32_from_double(mxGetScalar(inputs[m.cap_slot]));
    // The iteration count is whole and within the cap.
    if (room >= 2) {
        const double iterations = mxGetScalar(r.outputs[1]);
        if (!(iterations >= 0.0 && iterations <= (cap > 0 ? cap : 0) &&
              iterations == std::trunc(iterations)))
            breach(m, "iterations " + std::to_string(iterations) + " with a cap of " +
                          std::to_string(cap));
    }
    // No iteration allowed: u is f, and the count and the gap are 0. But
    // calmpix3 gives the mean of f at once, without iterating, when the ball
    // holds it: then u is constant.
    if (cap <= 0) {
        const bool constant = m.constant_in_ball && n > 0 && std::all_of(u, u + n, [&](double x) {
                                  return same_bits(x, u[0]);
                              });
        if (!same_bits(u, f, n) && !constant)
            breach(m, "u differs from f with a cap of " + std::to_string(cap));
        for (int k = 1; k < room && k < m.n_outputs; ++k)
            if (mxGetScalar(r.outputs[static_cast<std::size_t>(k)]) != 0.0)
                breach(m, "output " + std::to_string(k) + " is not 0 with a cap of " +
                              std::to_string(cap));
    }
    // fillpix holding the data: every pixel outside the region keeps f.
    if (m.region_slot >= 0 && mxGetScalar(inputs[m.data_radius_slot]) == 0.0) {
        const mxArray* list = inputs[m.region_slot];
        std::vector<bool> in_region(n, false);
        for (std::size_t k = 0; k < mxGetNumberOfElements(list); ++k) {
            const double entry =
                mxIsInt32(list) ? static_cast<const std::int32_t*>(mxGetData(list))[k]
                                : mxGetPr(list)[k];
            in_region[static_cast<std::size_t>(entry) - 1] = true;
        }
        for (std::size_t p = 0; p < n; ++p)
            if (!in_region[p] && !same_bits(u[p], f[p]))
                breach(m, "pixel " + std::to_string(p + 1) +
                              " outside the region changed with the data held");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* only = std::getenv("PIXTV_FUZZ_ONLY")) {
        const std::string name = only;
        if (name == "solvers")
            group = group_solvers;
        else if (name == "choice")
            group = group_choice;
        else if (!name.empty()) {
            std::fprintf(stderr, "fuzz_modules: PIXTV_FUZZ_ONLY=%s: expected solvers or choice\n",
                         only);
            std::abort();
        }
    }
    for (module_spec& m : modules) {
        mex_module loaded{};
        std::string error;
        if (!mex_host_load(m.path, loaded, error)) {
            std::fprintf(stderr, "fuzz_modules: cannot load %s: %s\n", m.path, error.c_str());
            std::abort();
        }
        m.entry = loaded.entry;  // loaded for the whole run
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_bytes b{data, size, 0};
    const module_spec& m = module_of(take_byte(b));
    const int nlhs = take_byte(b) % 6;
    const std::uint8_t count = take_byte(b);
    int nrhs = count >= 0xE0 ? count % (m.n_inputs + 3)
               : (count & 1) != 0 ? m.least_inputs
                                  : m.n_inputs;
    if (nrhs > 0 && nrhs < m.fewest_fuzzed)
        nrhs = m.fewest_fuzzed;
    const std::uint8_t storage = take_byte(b);
    const int work_nth = storage >= 0xF0 ? 1 + (storage & 3) : 0;
    const int gateway_nth = storage >= 0xE0 && storage < 0xF0 ? 1 + (storage & 3) : 0;

    // Inputs; now and then one array stands for two of them, but never for
    // the iteration cap, which must stay short.
    decode_context context{16, {}};
    std::vector<mxArray*> owned;
    std::vector<const mxArray*> inputs;
    for (int k = 0; k < nrhs; ++k) {
        const input_role role = k < m.n_inputs ? m.roles[k] : role_scalar;
        const std::uint8_t alias = take_byte(b);
        if (k > 0 && alias < 12 && role != role_count) {
            inputs.push_back(inputs[static_cast<std::size_t>(alias % k)]);
            continue;
        }
        owned.push_back(take_array(b, role, context));
        inputs.push_back(owned.back());
    }
    std::vector<array_snapshot> before;
    for (const mxArray* a : inputs)
        before.push_back(snapshot_array(a));
    const int bad_destroys = mex_host_bad_destroys();

    mex_host_clear_output();
    scarce_fail_from(work_nth, gateway_nth);
    const mex_call_result r = mex_host_call(m.entry, nlhs, inputs.data(), nrhs);
    scarce_fail_from(0, 0);

    if (r.overrun)
        breach(m, "an output slot beyond max(nlhs, 1) was written");
    if (r.foreign_outputs != 0)
        breach(m, "an output slot holds an array the call did not make");
    if (r.reclaimed != 0)
        breach(m, std::to_string(r.reclaimed) + " arrays left behind" +
                      (r.raised ? " by an error: " + r.error_id : ""));
    if (scarce_live_work() != 0 || scarce_live_gateway() != 0)
        breach(m, "storage kept after the call" + (r.raised ? ": " + r.error_id : ""));
    for (std::size_t k = 0; k < inputs.size(); ++k)
        if (!same_as_snapshot(inputs[k], before[k]))
            breach(m, "input " + std::to_string(k) + " changed" +
                          (r.raised ? " by an error: " + r.error_id : ""));

    const bool count_ok = nrhs >= m.least_inputs && nrhs <= m.n_inputs;
    if (m.counts_raise) {
        if (mex_host_trace() != "")
            breach(m, "printed [" + mex_host_trace() + "]");
        const char* const reason = nrhs < m.least_inputs  ? m.counts_raise->too_few
                                   : nrhs > m.n_inputs    ? m.counts_raise->too_many
                                   : nlhs > m.n_outputs   ? m.counts_raise->outputs
                                                          : nullptr;
        if (reason != nullptr && !(r.raised && r.error_id == std::string(m.name) + ":" + reason))
            breach(m, std::to_string(nrhs) + " inputs and " + std::to_string(nlhs) +
                          " outputs did not raise " + reason);
    }
    if (r.raised)
        check_error(m, r, work_nth != 0 || gateway_nth != 0);
    else if (!count_ok)
        check_wrong_count(m, r, nrhs);
    else
        check_outputs(m, r, nlhs, inputs.data(), nrhs);

    for (mxArray* a : r.outputs)
        mex_host_destroy(a);
    for (mxArray* a : owned)
        mex_host_destroy(a);
    if (mex_host_live_arrays() != 0)
        breach(m, std::to_string(mex_host_live_arrays()) + " arrays alive after the call");
    if (mex_host_bad_destroys() != bad_destroys)
        breach(m, "an array was destroyed twice");
    return 0;
}
