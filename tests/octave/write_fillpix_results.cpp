// Runs fillpix on the embedded host for a table of cases, with int32 lists,
// and writes inputs and outputs to a file, which the Octave test reads to
// check that Octave's build of the module gives the same bits.
//
//   write_fillpix_results <fillpix module file> <output file>
//
// File: the number of cases, then per case M, N, n_region, n_data,
// data_radius, region_radius, region_centre, tol, L, eps, max_iter, f (M*N),
// region_idx (n_region), data_idx (n_data), u (M*N), iterations, gap; all
// doubles in the machine's byte order, matrices column-major, indices
// 1-based.
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "tests/embedded_host/mex_host.h"
#include "tests/modules/support/test_values.h"
#include "tests/octave/results_writer.h"

namespace {

// How the pixels are listed. The region is a block in the middle.
enum listing {
    block,          // every other pixel observed
    block_overlap,  // the same, and the first region pixel observed too
    block_partial,  // only every other pixel outside the block observed
    region_empty,   // no region; every pixel observed
    all_in_both,    // every pixel in both lists, which are the same
};

struct reference_case {
    std::int32_t M, N;
    listing lists;
    double data_radius, region_radius, region_centre, tol, L, eps, max_iter;
};

const double nan_value = std::nan("");
const double inf = HUGE_VAL;

const reference_case cases[] = {
    {12, 9, block, 0.0, 3.0, 0.5, 1e-9, 8.0, 0.05, 60.0},
    {12, 9, block, -0.0, 3.0, 0.5, 1e-9, 8.0, 0.05, 60.0},
    {12, 9, block, 0.25, 3.0, 0.5, 1e-9, 8.0, 0.05, 60.0},
    {12, 9, block, 1e-300, 3.0, 0.5, 1e-9, 8.0, 0.05, 60.0},
    {12, 9, block_overlap, 0.0, 3.0, 0.5, 1e-9, 8.0, 0.05, 60.0},
    {12, 9, block_overlap, 0.5, 3.0, 0.5, 1e-9, 8.0, 0.05, 60.0},
    {12, 9, block, nan_value, 3.0, 0.5, 1e-9, 8.0, 0.05, 30.0},
    {12, 9, block, inf, 3.0, 0.5, 1e-9, 8.0, 0.05, 30.0},
    {12, 9, block, -1.0, 3.0, 0.5, 1e-9, 8.0, 0.05, 30.0},
    {20, 16, block, 0.0, 10.0, 0.25, 1e-6, 8.0, 0.01, 200.0},
    {20, 16, block, 1.0, 10.0, 0.25, 1e-6, 8.0, 0.01, 200.0},
    {10, 8, block_partial, 0.0, 2.0, 0.5, 1e-9, 8.0, 0.05, 40.0},
    {10, 8, region_empty, 0.0, 2.0, 0.5, 1e-9, 8.0, 0.05, 40.0},
    {10, 8, region_empty, 0.5, 2.0, 0.5, 1e-9, 8.0, 0.05, 40.0},
    {7, 6, all_in_both, 0.0, 2.0, 0.5, 1e-9, 8.0, 0.05, 40.0},
    {7, 6, all_in_both, 0.5, 2.0, 0.5, 1e-9, 8.0, 0.05, 40.0},
    {9, 7, block, 0.0, 3.0, 0.5, 1e-9, 8.0, 0.05, 3.9},
    {9, 7, block, 0.25, 3.0, 0.5, 1e-9, 8.0, 0.05, -0.7},
    {9, 7, block, 0.25, 3.0, 0.5, 1e-9, 8.0, 0.05, nan_value},
    {1, 10, block, 0.0, 3.0, 0.5, 1e-9, 8.0, 0.05, 30.0},
    {10, 1, block, 0.25, 3.0, 0.5, 1e-9, 8.0, 0.05, 30.0},
};

// Exactly representable values with some structure: a ramp plus texture.
std::vector<double> test_image(std::int32_t M, std::int32_t N)
{
    return textured_image(M, N, 2025u, 5, 4.0);
}

// The two lists of a case, 1-based, in column-major order.
void make_lists(const reference_case& c, std::vector<std::int32_t>& region,
                std::vector<std::int32_t>& data)
{
    std::int32_t outside = 0;
    for (std::int32_t j = 0; j < c.N; ++j)
        for (std::int32_t k = 0; k < c.M; ++k) {
            const std::int32_t p = k + j * c.M + 1;
            const bool in_block =
                k >= c.M / 4 && k <= c.M / 2 && j >= c.N / 4 && j <= c.N / 2;
            switch (c.lists) {
            case region_empty:
                data.push_back(p);
                break;
            case all_in_both:
                region.push_back(p);
                data.push_back(p);
                break;
            case block_partial:
                if (in_block)
                    region.push_back(p);
                else if (outside++ % 2 == 0)
                    data.push_back(p);
                break;
            default:
                (in_block ? region : data).push_back(p);
            }
        }
    if (c.lists == block_overlap)
        data.push_back(region.front());
}

}  // namespace

int main(int argc, char** argv)
{
    results_writer w{"fillpix", {}, nullptr};
    if (const int status = open_results(argc, argv, std::size(cases), w))
        return status;

    for (const reference_case& c : cases) {
        const std::vector<double> f = test_image(c.M, c.N);
        std::vector<std::int32_t> region, data;
        make_lists(c, region, data);
        const mxArray* inputs[] = {
            mex_host_double(static_cast<mwSize>(c.M), static_cast<mwSize>(c.N), f.data()),
            mex_host_int32(region.size(), 1, region.data()),
            mex_host_int32(data.size(), 1, data.data()),
            mex_host_scalar(c.data_radius),
            mex_host_scalar(c.region_radius),
            mex_host_scalar(c.region_centre),
            mex_host_scalar(c.tol),
            mex_host_scalar(c.L),
            mex_host_scalar(c.eps),
            mex_host_scalar(c.max_iter)};
        mex_call_result r;
        if (!call_module(w, 3, inputs, 10, r))
            return 1;
        const double header[] = {static_cast<double>(c.M),      static_cast<double>(c.N),
                                 static_cast<double>(region.size()),
                                 static_cast<double>(data.size()),
                                 c.data_radius, c.region_radius, c.region_centre, c.tol, c.L,
                                 c.eps, c.max_iter};
        put(w.out, header, 11);
        put(w.out, f.data(), f.size());
        put(w.out, region);
        put(w.out, data);
        put(w.out, mxGetPr(r.outputs[0]), f.size());
        put(w.out, mxGetScalar(r.outputs[1]));
        put(w.out, mxGetScalar(r.outputs[2]));
        destroy_call(r, inputs, 10);
    }
    return close_results(w);
}
