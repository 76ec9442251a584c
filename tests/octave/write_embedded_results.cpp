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
#include <iterator>
#include <vector>

#include "tests/embedded_host/mex_host.h"
#include "tests/modules/support/test_values.h"
#include "tests/octave/results_writer.h"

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
    return textured_image(M, N, 2024u, 5, 4.0);
}

}  // namespace

int main(int argc, char** argv)
{
    results_writer w{"calmpix", {}, nullptr};
    if (const int status = open_results(argc, argv, std::size(cases), w))
        return status;

    for (const reference_case& c : cases) {
        const std::vector<double> f = test_image(c.M, c.N);
        const mxArray* inputs[] = {
            mex_host_double(static_cast<mwSize>(c.M), static_cast<mwSize>(c.N), f.data()),
            mex_host_scalar(c.alpha), mex_host_scalar(c.tol), mex_host_scalar(c.L),
            mex_host_scalar(c.eps), mex_host_scalar(c.max_iter), mex_host_scalar(c.schedule)};
        mex_call_result r;
        if (!call_module(w, 3, inputs, 7, r))
            return 1;
        const double header[] = {static_cast<double>(c.M), static_cast<double>(c.N), c.alpha,
                                 c.tol, c.L, c.eps, c.max_iter, c.schedule};
        put(w.out, header, 8);
        put(w.out, f.data(), f.size());
        put(w.out, mxGetPr(r.outputs[0]), f.size());
        put(w.out, mxGetScalar(r.outputs[1]));
        put(w.out, mxGetScalar(r.outputs[2]));
        destroy_call(r, inputs, 7);
    }
    return close_results(w);
}
