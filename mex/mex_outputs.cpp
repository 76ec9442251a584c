/*
 * Creates a gateway's output arrays, reports failed allocations as the module's own error and
 * passes finished outputs to the host. The arrays stay in the caller's `outs` until they are
 * destroyed or assigned, and either step nulls the entries so that no stale pointer remains.
 */
#include "mex/mex_outputs.h"

#include "core/huge_pages.h"
#include "mex/mex_error.h"

namespace {

void destroy_all(mxArray** outs, int count)
{
    for (int k = 0; k < count; ++k) {
        mxDestroyArray(outs[k]);
        outs[k] = nullptr;
    }
}

// A new output of the solver's, if it was made, advised to huge pages.
mxArray* advised_to_huge_pages(mxArray* a)
{
    // A null passes through unchanged, for outputs_check_made to find.
    if (a != nullptr)
        advise_huge_pages(mxGetPr(a), sizeof(double) * mxGetNumberOfElements(a));
    return a;
}

}  // namespace

mxArray* outputs_make_image(mwSize M, mwSize N)
{
    return advised_to_huge_pages(mxCreateUninitNumericMatrix(M, N, mxDOUBLE_CLASS, mxREAL));
}

mxArray* outputs_make_array(mwSize M, mwSize N, mwSize K)
{
    if (K == 1)
        return outputs_make_image(M, N);
    // Some hosts declare dims without const.
    mwSize dims[3] = {M, N, K};
    return advised_to_huge_pages(mxCreateUninitNumericArray(3, dims, mxDOUBLE_CLASS, mxREAL));
}

void outputs_fail_no_room(const char* module, std::size_t doubles)
{
    // The shift by 20 turns bytes into whole MiB, rounded down: 1000000 doubles show as 7 MiB.
    raise_error(module, "outOfMemory",
                "not enough memory for the outputs: they take %llu doubles (%llu MiB)",
                static_cast<unsigned long long>(doubles),
                static_cast<unsigned long long>((doubles * sizeof(double)) >> 20));
}

void outputs_check_made(const char* module, mxArray** outs, int count)
{
    for (int k = 0; k < count; ++k)
        if (outs[k] == nullptr) {
            // Must come first, since raise_error does not return.
            destroy_all(outs, count);
            raise_error(module, "outOfMemory", "not enough memory for the outputs");
        }
}

void outputs_fail_no_memory(const char* module, mxArray** outs, int count)
{
    destroy_all(outs, count);
    raise_error(module, "outOfMemory", "not enough memory for the work storage of the solve");
}

void outputs_assign(int nlhs, mxArray** plhs, mxArray** outs, int count)
{
    // With nlhs = 0 the host still accepts one result, so of three outputs the first is stored and
    // two are destroyed.
    const int room = nlhs > 1 ? nlhs : 1;
    for (int k = 0; k < count; ++k) {
        if (k < room)
            plhs[k] = outs[k];
        else
            mxDestroyArray(outs[k]);
        outs[k] = nullptr;
    }
}
