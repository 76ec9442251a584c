// Calls the modules on the embedded host with inputs read from a file and
// writes what they returned, for the Python package's tests: they make the
// inputs, and compare the package's results with the modules' bit for bit.
//
//   embedded_calls <requests file> <results file>
//
// Requests: the number of calls, then per call the module (0 calmpix,
// 1 fillpix, 2 ballstep, 3 calmpix3, 4 fillpix3), nlhs, nrhs and the
// inputs, each as its class (0 double, 1 int32), its number of dimensions
// (2 or more), the dimensions and their product of values.
// Results: per call whether it raised (0 or 1), the number of outputs, each
// as its number of dimensions, the dimensions and the values, then the
// length of the console text and its characters, one per double.
// All numbers are doubles in the machine's byte order, matrices column-major.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/embedded_host/mex_host.h"

namespace {

const char* const module_files[] = {CALMPIX_MODULE, FILLPIX_MODULE, BALLSTEP_MODULE,
                                    CALMPIX3_MODULE, FILLPIX3_MODULE};
const std::size_t n_modules = sizeof module_files / sizeof module_files[0];

bool get(std::FILE* in, double& value)
{
    return std::fread(&value, sizeof value, 1, in) == 1;
}

bool get_count(std::FILE* in, std::size_t& count)
{
    double value = 0.0;
    if (!get(in, value) || !(value >= 0.0 && value < 1e12))
        return false;
    count = static_cast<std::size_t>(value);
    return true;
}

void put(std::FILE* out, double value)
{
    std::fwrite(&value, sizeof value, 1, out);
}

// One input: nullptr when the file ends early or is malformed.
mxArray* read_input(std::FILE* in)
{
    std::size_t class_code = 0, ndims = 0;
    if (!get_count(in, class_code) || !get_count(in, ndims) || ndims < 2 || ndims > 8)
        return nullptr;
    std::vector<mwSize> dims(ndims);
    std::size_t count = 1;
    for (mwSize& d : dims) {
        if (!get_count(in, d))
            return nullptr;
        count *= d;
    }
    std::vector<double> values(count);
    for (double& v : values)
        if (!get(in, v))
            return nullptr;
    if (class_code == 0)
        return mex_host_double_nd(dims.data(), static_cast<int>(ndims), values.data());
    if (ndims != 2)
        return nullptr;
    std::vector<std::int32_t> entries(values.begin(), values.end());
    return mex_host_int32(dims[0], dims[1], entries.data());
}

void write_result(std::FILE* out, const mex_call_result& r)
{
    put(out, r.raised ? 1.0 : 0.0);
    put(out, static_cast<double>(r.outputs.size()));
    for (const mxArray* a : r.outputs) {
        if (a == nullptr) {
            const double none[] = {2.0, 0.0, 0.0};
            for (double x : none)
                put(out, x);
            continue;
        }
        put(out, static_cast<double>(mxGetNumberOfDimensions(a)));
        for (mwSize d = 0; d < mxGetNumberOfDimensions(a); ++d)
            put(out, static_cast<double>(mxGetDimensions(a)[d]));
        for (std::size_t k = 0; k < mxGetNumberOfElements(a); ++k)
            put(out, mxGetPr(a)[k]);
    }
    const std::string& text = mex_host_output();
    put(out, static_cast<double>(text.size()));
    for (char c : text)
        put(out, static_cast<double>(static_cast<unsigned char>(c)));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <requests file> <results file>\n", argv[0]);
        return 2;
    }
    mex_module modules[n_modules] = {};
    for (std::size_t k = 0; k < n_modules; ++k) {
        std::string error;
        if (!mex_host_load(module_files[k], modules[k], error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    std::FILE* out = in == nullptr ? nullptr : std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::perror(in == nullptr ? argv[1] : argv[2]);
        return 1;
    }

    std::size_t calls = 0;
    bool ok = get_count(in, calls);
    for (std::size_t c = 0; ok && c < calls; ++c) {
        std::size_t module = 0, nlhs = 0, nrhs = 0;
        ok = get_count(in, module) && module < n_modules && get_count(in, nlhs) &&
             get_count(in, nrhs);
        std::vector<const mxArray*> inputs;
        for (std::size_t k = 0; ok && k < nrhs; ++k) {
            inputs.push_back(read_input(in));
            ok = inputs.back() != nullptr;
        }
        if (ok) {
            mex_host_clear_output();
            const mex_call_result r = mex_host_call(modules[module].entry, static_cast<int>(nlhs),
                                                    inputs.data(), static_cast<int>(nrhs));
            write_result(out, r);
            for (mxArray* a : r.outputs)
                mex_host_destroy(a);
        }
        for (const mxArray* a : inputs)
            if (a != nullptr)
                mex_host_destroy(const_cast<mxArray*>(a));
    }
    std::fclose(in);
    const bool written = std::fclose(out) == 0;
    for (mex_module& m : modules)
        mex_host_unload(m);
    if (!ok)
        std::fprintf(stderr, "%s: malformed requests\n", argv[1]);
    return ok && written ? 0 : 1;
}
