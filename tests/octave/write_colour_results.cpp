// Runs calmpix and fillpix on the embedded host for a table of colour and
// multichannel cases and writes inputs and outputs to a file, which the
// Octave test reads to check that Octave's builds of the modules give the
// same bits.
//
//   write_colour_results <calmpix module file> <fillpix module file> <output file>
//
// File: the number of cases, then per case
//   module (0 calmpix, 1 fillpix), M, N, C, then
//   calmpix: alpha, tol, L, eps, max_iter, schedule;
//   fillpix: n_region, n_data, the number of centre values (1 or C),
//            data_radius, region_radius, tol, L, eps, max_iter, the centre;
//   then f (M*N*C), for fillpix region_idx and data_idx (1-based pixels),
//   then u (M*N*C), iterations and gap;
// all doubles in the machine's byte order, arrays column-major.
#include <cstdint>
#include <iterator>
#include <vector>

#include "tests/embedded_host/mex_host.h"
#include "tests/modules/support/test_values.h"
#include "tests/octave/results_writer.h"

namespace {

enum module_kind { calmpix, fillpix };

struct reference_case {
    module_kind module;
    std::int32_t M, N, C;
    // calmpix: alpha, tol, L, eps, max_iter, schedule; fillpix: data_radius,
    // region_radius, tol, L, eps, max_iter.
    double params[6];
    // fillpix: one centre for every channel, or one per channel.
    bool centre_per_channel;
};

const reference_case cases[] = {
    {calmpix, 12, 9, 3, {2.0, 1e-9, 8.0, 0.05, 60.0, 1.0}, false},
    {calmpix, 12, 9, 3, {2.0, 1e-9, 8.0, 0.05, 60.0, 0.0}, false},
    {calmpix, 7, 11, 2, {1.5, 1e-9, 8.0, 0.05, 3.9, 1.999}, false},
    {calmpix, 13, 8, 5, {3.0, 1e-6, 800.0, 0.01, 200.0, 1.0}, false},
    {calmpix, 1, 10, 3, {1.0, 1e-9, 8.0, 0.05, 30.0, 1.0}, false},
    {calmpix, 10, 1, 3, {1.0, 1e-9, 8.0, 0.05, 30.0, 1.0}, false},
    {calmpix, 6, 5, 3, {1.0, 1e-9, 8.0, 0.05, -0.7, 1.0}, false},
    {fillpix, 12, 9, 3, {0.0, 3.0, 1e-9, 8.0, 0.05, 60.0}, false},
    {fillpix, 12, 9, 3, {-0.0, 3.0, 1e-9, 8.0, 0.05, 60.0}, true},
    {fillpix, 12, 9, 3, {0.25, 3.0, 1e-9, 8.0, 0.05, 60.0}, true},
    {fillpix, 11, 8, 2, {0.5, 3.0, 1e-9, 8.0, 0.05, 60.0}, false},
    {fillpix, 9, 7, 5, {0.0, 4.0, 1e-6, 800.0, 0.01, 200.0}, true},
    {fillpix, 9, 7, 3, {0.25, 3.0, 1e-9, 8.0, 0.05, 3.9}, true},
    {fillpix, 1, 10, 3, {0.0, 3.0, 1e-9, 8.0, 0.05, 30.0}, false},
};

// The region is a block in the middle; every other pixel is observed.
void make_lists(const reference_case& c, std::vector<std::int32_t>& region,
                std::vector<std::int32_t>& data)
{
    for (std::int32_t j = 0; j < c.N; ++j)
        for (std::int32_t k = 0; k < c.M; ++k) {
            const bool in_block = k >= c.M / 4 && k <= c.M / 2 && j >= c.N / 4 && j <= c.N / 2;
            (in_block ? region : data).push_back(k + j * c.M + 1);
        }
}

}  // namespace

int main(int argc, char** argv)
{
    results_writer calm{"calmpix", {}, nullptr};
    results_writer fill{"fillpix", {}, nullptr};
    if (const int status = open_results(argc, argv, std::size(cases), calm, fill))
        return status;

    for (const reference_case& c : cases) {
        const results_writer& w = c.module == calmpix ? calm : fill;
        const std::vector<double> f = textured_image(c.M, c.N * c.C, 2027u, 5, 4.0);
        const mwSize dims[] = {static_cast<mwSize>(c.M), static_cast<mwSize>(c.N),
                               static_cast<mwSize>(c.C)};
        std::vector<const mxArray*> inputs = {mex_host_double_nd(dims, 3, f.data())};
        std::vector<std::int32_t> region, data;
        std::vector<double> centre = {0.5};
        if (c.module == fillpix) {
            make_lists(c, region, data);
            inputs.push_back(mex_host_int32(region.size(), 1, region.data()));
            inputs.push_back(mex_host_int32(data.size(), 1, data.data()));
            inputs.push_back(mex_host_scalar(c.params[0]));
            inputs.push_back(mex_host_scalar(c.params[1]));
            if (c.centre_per_channel) {
                centre.clear();
                for (std::int32_t k = 0; k < c.C; ++k)
                    centre.push_back(0.25 + 0.125 * k);
            }
            inputs.push_back(mex_host_double(1, centre.size(), centre.data()));
            for (int k = 2; k < 6; ++k)
                inputs.push_back(mex_host_scalar(c.params[k]));
        } else {
            for (double p : c.params)
                inputs.push_back(mex_host_scalar(p));
        }
        const int nrhs = static_cast<int>(inputs.size());
        mex_call_result r;
        if (!call_module(w, 3, inputs.data(), nrhs, r))
            return 1;

        const double header[] = {static_cast<double>(c.module), static_cast<double>(c.M),
                                 static_cast<double>(c.N), static_cast<double>(c.C)};
        put(calm.out, header, std::size(header));
        if (c.module == fillpix) {
            put(calm.out, static_cast<double>(region.size()));
            put(calm.out, static_cast<double>(data.size()));
            put(calm.out, static_cast<double>(centre.size()));
        }
        put(calm.out, c.params, std::size(c.params));
        if (c.module == fillpix)
            put(calm.out, centre.data(), centre.size());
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
