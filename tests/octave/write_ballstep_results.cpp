// Runs ballstep on the embedded host for a table of cases and writes inputs,
// output and console text to a file, which the Octave test reads to check
// that Octave's build of the module gives the same bits and the same text.
//
//   write_ballstep_results <ballstep module file> <output file>
//
// File: the number of cases, then per case M, N, the rows and columns of
// lam, delta, g (M*N), lam, x (M*N), the length of the console text and its
// characters, one per double; all doubles in the machine's byte order,
// matrices column-major.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/embedded/mex_host.h"

namespace {

struct reference_case {
    std::size_t M, N;          // of g
    std::size_t lam_M, lam_N;  // lam has at least M*N elements
    double delta;
    std::vector<double> g, lam;  // empty: generated
};

const std::vector<reference_case> cases = {
    {1, 1, 1, 1, 0.25, {0.3}, {1.0}},                        // interior
    {2, 1, 2, 1, 1.0, {3.0, 4.0}, {1.0, 1.0}},               // on the boundary
    {2, 1, 1, 2, 1.0, {1.0, 1.0}, {-1.0, 2.0}},              // negative curvature, lam a row
    {2, 1, 2, 1, 10.0, {0.0, 1.0}, {0.0, 1.0}},              // inaccurate: the warning
    {1, 1, 1, 1, 1e-12, {1.0}, {0.0}},                       // steps short of the root
    {2, 1, 2, 1, 1.0, {0.0, 0.0}, {0.0, 1.0}},               // NaN multiplier
    {3, 4, 1, 12, 2.0, {}, {}},                              // matrix g, lam a row
    {6, 1, 2, 5, 1.5, {}, {}},                               // lam with more entries
    {1, 5, 5, 1, 1e6, {}, {}},                               // g a row, interior
    {4, 3, 12, 1, 0.0, {}, {}},                              // zero bound
    {0, 3, 0, 0, 1.0, {}, {}},                               // empty g
};

// Exactly representable values of both signs.
std::vector<double> texture(std::size_t n, std::uint32_t seed, double offset)
{
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        v[i] = static_cast<double>(seed >> 20) / 1024.0 + offset;
    }
    return v;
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
        std::fprintf(stderr, "usage: %s <ballstep module> <output file>\n", argv[0]);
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

    put(out, static_cast<double>(cases.size()));
    std::uint32_t seed = 77u;
    for (const reference_case& c : cases) {
        const std::size_t n = c.M * c.N;
        const std::size_t lam_count = c.lam_M * c.lam_N;
        const std::vector<double> g = c.g.empty() ? texture(n, seed++, -2.0) : c.g;
        const std::vector<double> lam = c.lam.empty() ? texture(lam_count, seed++, -1.0) : c.lam;
        const mxArray* inputs[] = {mex_host_double(c.M, c.N, g.data()),
                                   mex_host_double(c.lam_M, c.lam_N, lam.data()),
                                   mex_host_scalar(c.delta)};
        mex_host_clear_output();
        const mex_call_result r = mex_host_call(module.entry, 1, inputs, 3);
        if (r.raised || r.outputs.size() != 1 || r.outputs[0] == nullptr) {
            std::fprintf(stderr, "ballstep failed: %s\n", r.error_message.c_str());
            return 1;
        }
        const std::string& text = mex_host_output();
        const double header[] = {static_cast<double>(c.M), static_cast<double>(c.N),
                                 static_cast<double>(c.lam_M), static_cast<double>(c.lam_N),
                                 c.delta};
        put(out, header, 5);
        put(out, g.data(), n);
        put(out, lam.data(), lam_count);
        put(out, mxGetPr(r.outputs[0]), n);
        put(out, static_cast<double>(text.size()));
        for (char ch : text)
            put(out, static_cast<double>(static_cast<unsigned char>(ch)));
        mex_host_destroy(r.outputs[0]);
        for (const mxArray* a : inputs)
            mex_host_destroy(const_cast<mxArray*>(a));
    }
    const bool written = std::fclose(out) == 0;
    mex_host_unload(module);
    return written ? 0 : 1;
}
