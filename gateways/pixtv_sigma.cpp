// pixtv_sigma: the noise level of an image, a volume, or each page of one.
//
//   sigma = pixtv_sigma(f)            one estimate of a 2-D image or 3-D volume
//   sigma = pixtv_sigma(f, per_page)  per_page true: 1-by-P, one per page f(:, :, p)
//
// The standard deviation of additive white Gaussian noise, from the
// flattest patches (core/noise_sigma.h).
#include "mex.h"

#include <cstdint>
#include <limits>

#include "core/noise_sigma.h"
#include "mex/mex_args.h"
#include "mex/mex_error.h"
#include "mex/mex_outputs.h"

namespace {

// Prefix of the error identifiers, so a refused input surfaces as, for example,
// pixtv_sigma:tooSmall.
const char* const module = "pixtv_sigma";

// Positions in prhs. The closing enumerator is the count of those before it, so a new input has to
// go ahead of it for the check on nrhs to stay right.
enum { IN_F, IN_PER_PAGE, MAX_INPUTS };
enum { OUT_SIGMA, N_OUTPUTS };

// f as a real double array of 2 or 3 dimensions, its extents as 32-bit
// counts (M*N too, the pixels of one slice).
void image_or_volume(const mxArray* a, std::int32_t& M, std::int32_t& N, std::int32_t& P)
{
    // A matrix reports two dimensions and counts as a single page. The class test comes first
    // because the data is later read through mxGetPr, which suits only real full doubles.
    const mwSize dims = mxGetNumberOfDimensions(a);
    if (!mxIsDouble(a) || mxIsComplex(a) || mxIsSparse(a) || dims > 3)
        raise_wrong_input(module, "badInput", "f", "a real double matrix or 3-D array", a);
    const mwSize* extent = mxGetDimensions(a);
    const std::uint64_t limit = std::numeric_limits<std::int32_t>::max();
    // The third extent exists only when dims is 3; reading it for a matrix would run past the
    // array of sizes.
    const std::uint64_t rows = extent[0], cols = extent[1], pages = dims == 3 ? extent[2] : 1;
    // Rows and columns are tested before they are multiplied, so the product stays below 2^62 and
    // cannot wrap in 64 bits. The bound covers one page and not the whole volume: 40000x50000x3
    // passes with 2e9 pixels a page, although the total exceeds 32 bits.
    if (rows > limit || cols > limit || pages > limit || rows * cols > limit)
        raise_error(module, "tooLarge",
                    "input f is %llux%llux%llu, but at most %llu rows, columns, pages and "
                    "pixels per page are supported",
                    static_cast<unsigned long long>(rows), static_cast<unsigned long long>(cols),
                    static_cast<unsigned long long>(pages),
                    static_cast<unsigned long long>(limit));
    M = static_cast<std::int32_t>(rows);
    N = static_cast<std::int32_t>(cols);
    P = static_cast<std::int32_t>(pages);
}

// Makes the same choice between 1 and P pages as the test in mexFunction, so the patch count in
// the message is the one that failed.
[[noreturn]] void too_small(std::int32_t M, std::int32_t N, std::int32_t P, bool per_page)
{
    raise_error(module, "tooSmall",
                "input f%s is %dx%dx%d, too small to estimate the noise from: it gives %lld "
                "patches of %dx%d pixels on a grid of step %d, and the estimate needs at "
                "least %lld, which a square image has from %dx%d pixels (a volume pools the "
                "patches of its pages)",
                per_page ? " (each page)" : "", static_cast<int>(M), static_cast<int>(N),
                static_cast<int>(per_page ? 1 : P),
                static_cast<long long>(noise_patch_count(M, N, per_page ? 1 : P)),
                static_cast<int>(noise_patch_side), static_cast<int>(noise_patch_side),
                static_cast<int>(noise_patch_step), static_cast<long long>(noise_min_patches),
                static_cast<int>(noise_min_square_side),
                static_cast<int>(noise_min_square_side));
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    if (nrhs < 1)
        raise_error(module, "notEnoughInputs", "needs the image f: sigma = pixtv_sigma(f)");
    if (nrhs > MAX_INPUTS)
        raise_error(module, "tooManyInputs",
                    "takes at most 2 inputs, f and per_page, but %d were given", nrhs);
    if (nlhs > N_OUTPUTS)
        raise_error(module, "tooManyOutputs", "has one output, sigma, but %d were asked for",
                    nlhs);

    std::int32_t M = 0, N = 0, P = 0;
    image_or_volume(prhs[IN_F], M, N, P);
    // The test on nrhs must come first, as prhs has no second entry when only f is given. An empty
    // per_page is refused by arg_scalar rather than read as false, and NaN counts as true because
    // it differs from 0.
    const bool per_page =
        nrhs > IN_PER_PAGE && arg_scalar(module, "per_page", prhs[IN_PER_PAGE]) != 0.0;
    const std::int32_t estimates = per_page ? P : 1;
    // Pages share one size, so testing a single page settles it for all of them. Without per_page
    // the patches of the P pages count together, and a stack can pass where one of its pages would
    // not.
    if (noise_patch_count(M, N, per_page ? 1 : P) < noise_min_patches)
        too_small(M, N, P, per_page);
    const double* f = mxGetPr(prhs[IN_F]);

    outputs_check_room(module, static_cast<std::size_t>(estimates));
    mxArray* out[N_OUTPUTS] = {};
    out[OUT_SIGMA] = mxCreateDoubleMatrix(1, static_cast<mwSize>(estimates), mxREAL);
    outputs_check_made(module, out, N_OUTPUTS);
    double* sigma = mxGetPr(out[OUT_SIGMA]);
    // Held as size_t because the offset of a late page can pass 2^31 even though M*N cannot.
    const std::size_t page = static_cast<std::size_t>(M) * static_cast<std::size_t>(N);
    for (std::int32_t p = 0; p < estimates; ++p) {
        // Storage is column-major, so page p starts p*M*N doubles into f: with 100x80 pages, p = 2
        // starts at element 16000. Each estimate goes straight into its place in the output.
        const noise_status status =
            per_page ? noise_sigma(f + page * static_cast<std::size_t>(p), M, N, 1, sigma[p])
                     : noise_sigma(f, M, N, P, sigma[p]);
        // One failed page gives up the whole call: the output is destroyed with the estimates
        // already in it.
        if (status == noise_no_memory)
            outputs_fail_no_memory(module, out, N_OUTPUTS);
    }
    outputs_assign(nlhs, plhs, out, N_OUTPUTS);
}
