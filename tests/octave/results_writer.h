// What the programs that write the embedded host's results for the Octave
// tests share: the command line (<module file> <output file>), the calls,
// and the file of doubles in the machine's byte order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "tests/embedded_host/mex_host.h"

struct results_writer {
    const char* module_name;
    mex_module module;
    std::FILE* out;
};

// Loads the module and creates the output file named on the command line,
// which starts with the number of cases. Returns 0, or the exit status after
// saying why not.
int open_results(int argc, char** argv, std::size_t cases, results_writer& w);

// The same for two modules (<first module file> <second module file>
// <output file>): both write to first's file, which close_results(first)
// closes; unload second's module with mex_host_unload.
int open_results(int argc, char** argv, std::size_t cases, results_writer& first,
                 results_writer& second);

// Closes the file and unloads the module; returns the exit status.
int close_results(results_writer& w);

// Calls the module; false, after saying why, when it raised or returned
// fewer than nlhs outputs.
bool call_module(const results_writer& w, int nlhs, const mxArray* const* inputs, int nrhs,
                 mex_call_result& r);

// Destroys a call's outputs and its inputs.
void destroy_call(const mex_call_result& r, const mxArray* const* inputs, int nrhs);

void put(std::FILE* out, const double* values, std::size_t count);
void put(std::FILE* out, double value);
void put(std::FILE* out, const std::vector<std::int32_t>& list);  // as doubles
