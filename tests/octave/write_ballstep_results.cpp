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
#include <string>
#include <vector>

#include "tests/embedded_host/mex_host.h"
#include "tests/modules/support/test_values.h"
#include "tests/octave/results_writer.h"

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
    {2, 1, 2, 1, 1e-10, {3.0, 4.0}, {1.0, 1.0}},             // outside a small ball
    {2, 1, 2, 1, 0.0, {3.0, 4.0}, {1.0, 1.0}},               // outside the ball of delta 0
    {2, 1, 2, 1, 1.0, {1e-20, 2e-20}, {-1.0, 2.0}},          // NaN from finite inputs
    {3, 4, 1, 12, 2.0, {}, {}},                              // matrix g, lam a row
    {6, 1, 2, 5, 1.5, {}, {}},                               // lam with more entries
    {1, 5, 5, 1, 1e6, {}, {}},                               // g a row, interior
    {4, 3, 12, 1, 0.0, {}, {}},                              // zero bound
    {0, 3, 0, 0, 1.0, {}, {}},                               // empty g
};

}  // namespace

int main(int argc, char** argv)
{
    results_writer w{"ballstep", {}, nullptr};
    if (const int status = open_results(argc, argv, cases.size(), w))
        return status;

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
        mex_call_result r;
        if (!call_module(w, 1, inputs, 3, r))
            return 1;
        const std::string& text = mex_host_output();
        const double header[] = {static_cast<double>(c.M), static_cast<double>(c.N),
                                 static_cast<double>(c.lam_M), static_cast<double>(c.lam_N),
                                 c.delta};
        put(w.out, header, 5);
        put(w.out, g.data(), n);
        put(w.out, lam.data(), lam_count);
        put(w.out, mxGetPr(r.outputs[0]), n);
        put(w.out, static_cast<double>(text.size()));
        for (char ch : text)
            put(w.out, static_cast<double>(static_cast<unsigned char>(ch)));
        destroy_call(r, inputs, 3);
    }
    return close_results(w);
}
