// Runs calmpix on the embedded host for a table of cases and writes inputs
// and outputs to a file, which the Octave test reads to check that Octave's
// build of the module gives the same bits.
//
//   write_embedded_results <calmpix module file> <output file>
//
// File: the number of cases, then per case M, N, alpha, tol, L, eps,
// max_iter, schedule, f (M*N), u (M*N), iterations, gap; all doubles in the
// machine's byte order, matrices column-major.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/embedded/mex_host.h"

namespace {

struct reference_case {
    std::int32_t M, N;
    double alpha, tol, L, eps, max_iter, schedule;
};

const double nan_value = std::nan("");

const reference_case cases[] = {
    {12, 9, 2.0, 1e-9, 8.0, 0.05, 60.0, 1.0},
    {12, 9, 2.0, 1e-9, 8.0, 0.05, 60.0, 2.0},
    {12, 9, 2.0, 1e-9, 8.0, 0.05, 3.9, 1.999},
    {20, 16, 3.0, 1e-6, 8.0, 0.01, 200.0, 1.0},
    {20, 16, 3.0, 1e-6, 8.0, 0.01, 200.0, nan_value},
    {7, 7, 0.5, 0.0, 4.0, 0.1, 25.0, -1.0},
    {1, 10, 1.0, 1e-9, 8.0, 0.05, 30.0, 1.0},
    {10, 1, 1.0, 1e-9, 8.0, 0.05, 30.0, 1.0},
    {5, 6, 1.0, 1e-9, 8.0, 0.05, nan_value, 1.0},
    {5, 6, 1.0, 1e-9, 8.0, 0.05, -0.7, 1.0},
};

// Exactly representable values with some structure: a ramp plus texture.
std::vector<double> test_image(std::int32_t M, std::int32_t N)
{
    std::vector<double> f(static_cast<std::size_t>(M) * static_cast<std::size_t>(N));
    std::uint32_t state = 2024u;
    for (std::size_t p = 0; p < f.size(); ++p) {
        state = state * 1664525u + 1013904223u;
        f[p] = static_cast<double>(p % 5) / 4.0 + static_cast<double>(state >> 20) / 4096.0;
    }
    return f;
}

void put(std::FILE* out, const double* values, std::size_t count)
{
    std::fwrite(values, sizeof(double), count, out);
}

void put(std::FILE* out, double value)
{
    put(out, &value, 1);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <calmpix module> <output file>\n", argv[0]);
        return 2;
    }
    mex_module module{};
    std::string error;
    if (!mex_host_load(argv[1], module, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 1;
    }

    const std::size_t count = sizeof cases / sizeof cases[0];
    put(out, static_cast<double>(count));
    for (const reference_case& c : cases) {
        const std::vector<double> f = test_image(c.M, c.N);
        const mxArray* inputs[] = {
            mex_host_double(static_cast<mwSize>(c.M), static_cast<mwSize>(c.N), f.data()),
            mex_host_scalar(c.alpha), mex_host_scalar(c.tol), mex_host_scalar(c.L),
            mex_host_scalar(c.eps), mex_host_scalar(c.max_iter), mex_host_scalar(c.schedule)};
        const mex_call_result r = mex_host_call(module.entry, 3, inputs, 7);
        if (r.raised || r.outputs.size() != 3) {
            std::fprintf(stderr, "calmpix failed: %s\n", r.error_message.c_str());
            return 1;
        }
        const double header[] = {static_cast<double>(c.M), static_cast<double>(c.N), c.alpha,
                                 c.tol, c.L, c.eps, c.max_iter, c.schedule};
        put(out, header, 8);
        put(out, f.data(), f.size());
        put(out, mxGetPr(r.outputs[0]), f.size());
        put(out, mxGetScalar(r.outputs[1]));
        put(out, mxGetScalar(r.outputs[2]));
        for (mxArray* a : r.outputs)
            mex_host_destroy(a);
        for (const mxArray* a : inputs)
            mex_host_destroy(const_cast<mxArray*>(a));
    }
    const bool written = std::fclose(out) == 0;
    mex_host_unload(module);
    return written ? 0 : 1;
}
