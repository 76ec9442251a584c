/*
 * Wraps the host's call so that a test can state what a refused call must leave behind.
 * checked_call copies the stored bytes of the inputs, runs the call and compares; the checks for
 * wrong counts and refusals go through it and add the live-array count, the printed trace and the
 * error. A failed check is recorded without returning, so the cleanup after it still runs. A
 * module linked with the scarce storage must be loaded before its controls can be looked up.
 */
#include "tests/modules/support/module_calls.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "tests/embedded_host/shared_library.h"

namespace {

std::size_t element_bytes(mxClassID class_id)
{
    switch (class_id) {
    case mxLOGICAL_CLASS: case mxINT8_CLASS: case mxUINT8_CLASS: return 1;
    case mxCHAR_CLASS: case mxINT16_CLASS: case mxUINT16_CLASS: return 2;
    case mxSINGLE_CLASS: case mxINT32_CLASS: case mxUINT32_CLASS: return 4;
    case mxDOUBLE_CLASS: case mxINT64_CLASS: case mxUINT64_CLASS: return 8;
    // Cells, structs and other classes count as no bytes, so a change inside them goes unnoticed
    // by the snapshots.
    default: return 0;
    }
}

using snapshot = std::vector<std::vector<unsigned char>>;

// The stored bytes of every input, to see that a call changed none.
snapshot take_snapshot(const std::vector<mxArray*>& inputs)
{
    snapshot s;
    for (const mxArray* a : inputs) {
        const auto* data = mex_host_has_storage(a)
                               ? static_cast<const unsigned char*>(mxGetData(a))
                               : nullptr;
        const std::size_t bytes = mxGetNumberOfElements(a) * element_bytes(mxGetClassID(a));
        // An input without storage still gets an entry, left empty, so entry k stands for input k.
        s.emplace_back();
        if (data != nullptr)
            s.back().assign(data, data + bytes);
    }
    return s;
}

}  // namespace

mex_entry load_module_entry(const char* path)
{
    mex_module module{};
    std::string error;
    if (!mex_host_load(path, module, error))
        ADD_FAILURE() << error;
    return module.entry;
}

mex_call_result call(mex_entry entry, int nlhs, const std::vector<mxArray*>& inputs)
{
    std::vector<const mxArray*> prhs(inputs.begin(), inputs.end());
    return mex_host_call(entry, nlhs, prhs.data(), static_cast<int>(prhs.size()));
}

mex_call_result checked_call(mex_entry entry, int nlhs, const std::vector<mxArray*>& inputs)
{
    const snapshot before = take_snapshot(inputs);
    mex_call_result r = call(entry, nlhs, inputs);
    EXPECT_FALSE(r.overrun);
    EXPECT_TRUE(take_snapshot(inputs) == before) << "an input changed";
    return r;
}

void destroy_all(const std::vector<mxArray*>& arrays)
{
    // An array is destroyed at its first place only: for {a, b, a}, k = 2 finds a again at j = 0
    // and skips it.
    for (std::size_t k = 0; k < arrays.size(); ++k) {
        bool seen = false;
        for (std::size_t j = 0; j < k; ++j)
            seen = seen || arrays[j] == arrays[k];
        if (!seen)
            mex_host_destroy(arrays[k]);
    }
}

void destroy_outputs(const mex_call_result& r)
{
    for (mxArray* a : r.outputs)
        mex_host_destroy(a);
}

void expect_wrong_input_count(mex_entry entry, int wanted, bool flushed, int nlhs, int nrhs)
{
    SCOPED_TRACE(std::to_string(nrhs) + " inputs, nlhs " + std::to_string(nlhs));
    // With 7 wanted, 3 given and a flush, the trace is "Should contain 7 input parameters but has
    // 3", a newline, then "|F|".
    const std::string trace = "Should contain " + std::to_string(wanted) +
                              " input parameters but has " + std::to_string(nrhs) + "\n" +
                              (flushed ? "|F|" : "");
    std::vector<mxArray*> inputs;
    for (int k = 0; k < nrhs; ++k)
        inputs.push_back(mex_host_scalar(1.0));
    // Counted after the inputs are made, so that they cancel out and a difference comes from the
    // call alone.
    const int live_before = mex_host_live_arrays();
    mex_host_clear_output();
    mex_call_result r = checked_call(entry, nlhs, inputs);
    EXPECT_EQ(mex_host_trace(), trace);
    EXPECT_EQ(mex_host_flushes(), flushed ? 1 : 0);
    EXPECT_FALSE(r.raised);
    EXPECT_EQ(r.made, 0);
    for (mxArray* a : r.outputs)
        EXPECT_EQ(a, nullptr);
    EXPECT_EQ(mex_host_live_arrays(), live_before);
    destroy_all(inputs);
}

// The inputs stay with the caller, who destroys them; expect_wrong_input_count makes and destroys
// its own.
void expect_refused(mex_entry entry, int nlhs, const std::vector<mxArray*>& inputs,
                    const char* id, const std::string& message, const std::string& trace)
{
    const int live_before = mex_host_live_arrays();
    mex_host_clear_output();
    mex_call_result r = checked_call(entry, nlhs, inputs);
    EXPECT_TRUE(r.raised);
    EXPECT_EQ(r.error_id, id);
    EXPECT_EQ(r.error_message, message);
    EXPECT_EQ(r.made, 0);
    EXPECT_EQ(mex_host_live_arrays(), live_before);
    EXPECT_EQ(mex_host_trace(), trace);
}

void expect_out_of_memory(const mex_call_result& r, const std::string& module,
                          const std::string& message, int made)
{
    EXPECT_TRUE(r.raised);
    EXPECT_EQ(r.error_id, module + ":outOfMemory");
    EXPECT_EQ(r.error_message, message);
    EXPECT_EQ(r.made, made);
    // Nothing was left for the host to reclaim, so the module itself destroyed the arrays counted
    // in `made`.
    EXPECT_EQ(r.reclaimed, 0);
}

scarce_controls scarce_storage_controls(const char* library_path)
{
    scarce_controls c{nullptr, nullptr, nullptr};
    // The library the module already uses, never a second copy.
    std::string error;
    void* storage = library_find_loaded(library_path, error);
    if (storage == nullptr) {
        ADD_FAILURE() << "the scarce storage is not loaded: " << error;
        return c;
    }
    // The plain names work because scarce_storage.h declares these functions extern "C". The casts
    // are unchecked: a changed signature there must be repeated here and in scarce_controls.
    c.fail_from =
        reinterpret_cast<void (*)(int, int)>(library_symbol(storage, "scarce_fail_from"));
    c.live_work = reinterpret_cast<int (*)()>(library_symbol(storage, "scarce_live_work"));
    c.live_gateway =
        reinterpret_cast<int (*)()>(library_symbol(storage, "scarce_live_gateway"));
    return c;
}
