// Every lanes4 operation applied to a[0 .. 3] and b[0 .. 3], compiled once
// per kernel set by tests/test_lanes4.cpp (see core/kernel_target.h); the
// results go to plain arrays, so no lanes4 crosses the call.
// No include guard: included once per kernel set.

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
    const lanes4x4 t = transpose4(x, y, x * x, y * y);
    store4(r.columns[0], t.e0);
    store4(r.columns[1], t.e1);
    store4(r.columns[2], t.e2);
    store4(r.columns[3], t.e3);
    r.lane_sum = add_lanes_in_order(0.5, x);
    store4(r.chains, add_in_order(y, t));
    store4(r.splat, splat4(a[2]) + zero4());
    store4(r.set, set4(b[3], b[2], b[1], b[0]));
    prefetch4(a);
}

} // namespace
} // namespace PIXTV_KERNEL_NS
