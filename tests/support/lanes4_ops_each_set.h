// Every lanes4 operation applied to a[0 .. 3] and b[0 .. 3], a kernel
// source (core/kernel_target.h) of tests/test_lanes4.cpp; the results go
// to plain arrays, so no lanes4 crosses the call.
#if !defined(PIXTV_KERNEL_SET)
#if !defined(PIXTV_LANES4_OPS_EACH_SET)
#define PIXTV_LANES4_OPS_EACH_SET
struct lanes4_results {
    double sum[4], difference[4], product[4], quotient[4], root[4], negated[4], lesser[4],
        min[4], max[4], shifted[4], columns[4][4], lane_sum, chains[4], splat[4], set[4];
};

using lanes4_ops_fn = void (*)(const double* a, const double* b, lanes4_results& r);

// Names this file as the kernel source. Its second half is compiled only where PIXTV_KERNEL_SET is
// defined, while the types above stay outside it, so that one results layout serves every set.
#define PIXTV_KERNEL_SOURCE "tests/support/lanes4_ops_each_set.h"
#include "core/each_kernel_set.h"
#endif
#else

namespace PIXTV_KERNEL_NS {
namespace {
using namespace PIXTV_LANES4_NS;

inline void lanes4_ops(const double* a, const double* b, lanes4_results& r)
{
    const lanes4 x = load4(a);
    const lanes4 y = load4(b);
    store4(r.sum, x + y);
    store4(r.difference, x - y);
    store4(r.product, x * y);
    store4(r.quotient, x / y);
    store4(r.root, sqrt4(x));
    store4(r.negated, -x);
    store4(r.lesser, select4(less4(x, y), x, y));
    store4(r.min, min4(x, y));
    store4(r.max, max4(x, y));
    store4(r.shifted, shift_in4(y, x));
    // The squares make four different rows: a starting with 1 and b with 5 give 1, 5, 1, 25 as the
    // first lanes, so a misplaced row tends to show.
    const lanes4x4 t = transpose4(x, y, x * x, y * y);
    store4(r.columns[0], t.e0);
    store4(r.columns[1], t.e1);
    store4(r.columns[2], t.e2);
    store4(r.columns[3], t.e3);
    r.lane_sum = add_lanes_in_order(0.5, x);
    store4(r.chains, add_in_order(y, t));
    // The sum tests splat4 and zero4 in one result.
    store4(r.splat, splat4(a[2]) + zero4());
    // b goes in back to front, so the argument order of set4 shows in the result unless b is
    // symmetrical.
    store4(r.set, set4(b[3], b[2], b[1], b[0]));
    // A prefetch leaves no result to store; the call only shows that it compiles and runs.
    prefetch4(a);
}

} // namespace
} // namespace PIXTV_KERNEL_NS
#endif
