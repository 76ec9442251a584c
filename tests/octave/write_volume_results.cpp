// Runs calmpix3 and fillpix3 on the embedded host for a table of cases and
// writes inputs and outputs to a file, which the Octave test reads to check
// that Octave's builds of the modules give the same bits.
//
//   write_volume_results <calmpix3 module file> <fillpix3 module file> <output file>
//
// File: the number of cases, then per case
//   module (0 calmpix3, 1 fillpix3), M, N, P, the number of spacings given
//   (0, 2 or 3) and three spacings (unused ones 0), then
//   calmpix3: alpha, tol, L, eps, max_iter, schedule;
//   fillpix3: n_region, n_data, data_radius, region_radius, region_centre,
//             tol, L, eps, max_iter;
//   then f (M*N*P), for fillpix3 region_idx and data_idx (1-based), then u
//   (M*N*P), iterations and gap;
// all doubles in the machine's byte order, arrays column-major.
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "tests/embedded_host/mex_host.h"
#include "tests/modules/support/test_values.h"
#include "tests/octave/results_writer.h"

namespace {

enum module_kind { calmpix3, fillpix3 };

struct reference_case {
    module_kind module;
    std::int32_t M, N, P;
    int n_spacing;
    double spacing[3];
    // calmpix3: alpha, tol, L, eps, max_iter, schedule; fillpix3:
    // data_radius, region_radius, region_centre, tol, L, eps, max_iter.
    double params[7];
};

const double nan_value = std::nan("");

const reference_case cases[] = {
    {calmpix3, 9, 8, 7, 0, {}, {2.0, 1e-9, 12.0, 0.05, 60.0, 1.0}},
    {calmpix3, 9, 8, 7, 3, {1.0, 1.0, 2.5}, {2.0, 1e-9, 12.0, 0.05, 60.0, 0.0}},
    {calmpix3, 5, 11, 6, 3, {0.5, 1.0, 1e3}, {1.5, 1e-6, 24.0, 0.05, 3.9, 1.999}},
    {calmpix3, 12, 9, 1, 2, {1.0, 2.0}, {2.0, 1e-9, 8.0, 0.05, 60.0, 1.0}},
    {calmpix3, 1, 30, 1, 0, {}, {0.5, 1e-9, 4.0, 0.05, 60.0, nan_value}},
    {calmpix3, 1, 1, 20, 0, {}, {0.5, 1e-9, 4.0, 0.05, 60.0, 1.0}},
    {calmpix3, 6, 5, 4, 0, {}, {1.0, 1e-9, 12.0, 0.05, -0.7, 1.0}},
    {fillpix3, 9, 8, 7, 0, {}, {0.0, 8.0, 0.5, 1e-9, 12.0, 0.05, 60.0}},
    {fillpix3, 9, 8, 7, 3, {1.0, 1.0, 3.0}, {-0.0, 8.0, 0.5, 1e-9, 12.0, 0.05, 60.0}},
    {fillpix3, 9, 8, 7, 3, {1.0, 1.0, 3.0}, {0.25, 8.0, 0.5, 1e-9, 12.0, 0.05, 60.0}},
    {fillpix3, 7, 6, 5, 0, {}, {nan_value, 5.0, 0.5, 1e-9, 12.0, 0.05, 30.0}},
    {fillpix3, 12, 9, 1, 2, {2.0, 1.0}, {0.0, 3.0, 0.5, 1e-9, 8.0, 0.05, 60.0}},
    {fillpix3, 12, 9, 1, 0, {}, {0.5, 3.0, 0.5, 1e-9, 12.0, 0.05, 60.0}},
    {fillpix3, 6, 5, 4, 0, {}, {0.0, 3.0, 0.5, 1e-9, 12.0, 0.05, 3.9}},
};

// The region: every second slice, and a block of the others; every other
// voxel observed.
void make_lists(const reference_case& c, std::vector<std::int32_t>& region,
                std::vector<std::int32_t>& data)
{
    for (std::int32_t l = 0; l < c.P; ++l)
        for (std::int32_t j = 0; j < c.N; ++j)
            for (std::int32_t k = 0; k < c.M; ++k) {
                const bool lost = l % 2 == 1 || (k >= c.M / 4 && k <= c.M / 2 &&
                                                 j >= c.N / 4 && j <= c.N / 2);
                (lost ? region : data).push_back(k + j * c.M + l * c.M * c.N + 1);
            }
}

}  // namespace

int main(int argc, char** argv)
{
    results_writer calm{"calmpix3", {}, nullptr};
    results_writer fill{"fillpix3", {}, nullptr};
    if (const int status = open_results(argc, argv, std::size(cases), calm, fill))
        return status;

    for (const reference_case& c : cases) {
        const results_writer& w = c.module == calmpix3 ? calm : fill;
        const std::vector<double> f = textured_image(c.M, c.N * c.P, 2026u, 5, 4.0);
        const mwSize dims[] = {static_cast<mwSize>(c.M), static_cast<mwSize>(c.N),
                               static_cast<mwSize>(c.P)};
        std::vector<const mxArray*> inputs = {mex_host_double_nd(dims, 3, f.data())};
        std::vector<std::int32_t> region, data;
        if (c.module == fillpix3) {
            make_lists(c, region, data);
            inputs.push_back(mex_host_int32(region.size(), 1, region.data()));
            inputs.push_back(mex_host_int32(data.size(), 1, data.data()));
        }
        const int n_params = c.module == calmpix3 ? 6 : 7;
        for (int k = 0; k < n_params; ++k)
            inputs.push_back(mex_host_scalar(c.params[k]));
        if (c.n_spacing > 0)
            inputs.push_back(mex_host_double(1, static_cast<mwSize>(c.n_spacing), c.spacing));
        const int nrhs = static_cast<int>(inputs.size());
        mex_call_result r;
        if (!call_module(w, 3, inputs.data(), nrhs, r))
            return 1;

        const double header[] = {static_cast<double>(c.module), static_cast<double>(c.M),
                                 static_cast<double>(c.N), static_cast<double>(c.P),
                                 static_cast<double>(c.n_spacing), c.spacing[0], c.spacing[1],
                                 c.spacing[2]};
        put(calm.out, header, std::size(header));
        if (c.module == fillpix3) {
            put(calm.out, static_cast<double>(region.size()));
            put(calm.out, static_cast<double>(data.size()));
        }
        put(calm.out, c.params, static_cast<std::size_t>(n_params));
        put(calm.out, f.data(), f.size());
        put(calm.out, region);
        put(calm.out, data);
        put(calm.out, mxGetPr(r.outputs[0]), f.size());
        put(calm.out, mxGetScalar(r.outputs[1]));
        put(calm.out, mxGetScalar(r.outputs[2]));
        destroy_call(r, inputs.data(), nrhs);
    }
    mex_host_unload(fill.module);
    return close_results(calm);
}
