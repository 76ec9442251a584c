// What the module tests on the embedded host share: loading a module,
// calling it with a vector of inputs, destroying what a call made, and the
// checks every module's refused calls must pass.
#pragma once

#include <string>
#include <vector>

#include "tests/embedded_host/mex_host.h"

// Loads a module file, kept loaded for the whole run; a failure to load is
// a test failure and gives nullptr.
mex_entry load_module_entry(const char* path);

mex_call_result call(mex_entry entry, int nlhs, const std::vector<mxArray*>& inputs);

// A call that must leave every input as it was, byte for byte, and make no
// stray writes.
mex_call_result checked_call(mex_entry entry, int nlhs, const std::vector<mxArray*>& inputs);

// Destroys each array once, also one passed as two inputs.
void destroy_all(const std::vector<mxArray*>& arrays);
void destroy_outputs(const mex_call_result& r);

// A call with `nrhs` scalar inputs, where the module wants `wanted`, prints
// the input-count message (flushed, if `flushed`), raises nothing, makes
// nothing and changes no input.
void expect_wrong_input_count(mex_entry entry, int wanted, bool flushed, int nlhs, int nrhs);

// The call raises `id` with `message` and prints `trace`, having made and
// kept nothing and changed no input.
void expect_refused(mex_entry entry, int nlhs, const std::vector<mxArray*>& inputs,
                    const char* id, const std::string& message, const std::string& trace);

// The call raised "<module>:outOfMemory" with `message` after making `made`
// arrays, and destroyed them itself.
void expect_out_of_memory(const mex_call_result& r, const std::string& module,
                          const std::string& message, int made);

// The controls of the scarce storage library (scarce_storage.h), once a
// module linked with it is loaded; all nullptr, and a test failure, if it is
// not loaded.
struct scarce_controls {
    void (*fail_from)(int work_nth, int gateway_nth);
    int (*live_work)();
    int (*live_gateway)();
};

scarce_controls scarce_storage_controls(const char* library_path);
