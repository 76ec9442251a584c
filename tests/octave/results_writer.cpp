/*
 * Runs modules in the embedded host and writes results to a binary file as doubles in the
 * machine's own byte order. open_results loads the module, opens the file and writes the number of
 * cases; call_module, put and destroy_call then serve each case, and close_results ends the run.
 * The int status values are meant as exit codes: 0 for success, 2 for wrong usage, 1 for other
 * failures.
 */
#include "tests/octave/results_writer.h"

#include <string>

int open_results(int argc, char** argv, std::size_t cases, results_writer& w)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <%s module> <output file>\n", argv[0], w.module_name);
        return 2;
    }
    std::string error;
    if (!mex_host_load(argv[1], w.module, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    w.out = std::fopen(argv[2], "wb");
    if (w.out == nullptr) {
        std::perror(argv[2]);
        return 1;
    }
    put(w.out, static_cast<double>(cases));
    return 0;
}

int open_results(int argc, char** argv, std::size_t cases, results_writer& first,
                 results_writer& second)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <%s module> <%s module> <output file>\n", argv[0],
                     first.module_name, second.module_name);
        return 2;
    }
    // Drops the second module's path, so the arguments have the form the one-module version
    // expects.
    char* first_argv[] = {argv[0], argv[1], argv[3]};
    if (const int status = open_results(3, first_argv, cases, first))
        return status;
    // Both writers share one stream, so it may be closed through only one of them.
    second.out = first.out;
    std::string error;
    if (!mex_host_load(argv[2], second.module, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}

int close_results(results_writer& w)
{
    // fclose writes out what is still buffered, so a failure there turns into status 1.
    const bool written = std::fclose(w.out) == 0;
    mex_host_unload(w.module);
    return written ? 0 : 1;
}

// nlhs must be at least 1: the host returns one slot even for 0, and the size comparison would
// then fail.
bool call_module(const results_writer& w, int nlhs, const mxArray* const* inputs, int nrhs,
                 mex_call_result& r)
{
    r = mex_host_call(w.module.entry, nlhs, inputs, nrhs);
    bool made = r.outputs.size() == static_cast<std::size_t>(nlhs);
    for (const mxArray* a : r.outputs)
        made = made && a != nullptr;
    if (r.raised || !made) {
        std::fprintf(stderr, "%s failed: %s\n", w.module_name, r.error_message.c_str());
        return false;
    }
    return true;
}

// Destroys the inputs as well as the outputs, so inputs cannot be reused for another call
// afterwards.
void destroy_call(const mex_call_result& r, const mxArray* const* inputs, int nrhs)
{
    for (mxArray* a : r.outputs)
        mex_host_destroy(a);
    for (int k = 0; k < nrhs; ++k)
        mex_host_destroy(const_cast<mxArray*>(inputs[k]));
}

void put(std::FILE* out, const double* values, std::size_t count)
{
    std::fwrite(values, sizeof(double), count, out);
}

void put(std::FILE* out, double value)
{
    put(out, &value, 1);
}

// Every std::int32_t is exact as a double. No length is written, and an empty list adds nothing to
// the file.
void put(std::FILE* out, const std::vector<std::int32_t>& list)
{
    for (std::int32_t p : list)
        put(out, static_cast<double>(p));
}
