// The trust-region kernels on lanes4, a kernel source (core/kernel_target.h):
// compiled once per kernel set of the file that includes it
// (core/trp_kernels.cpp). Four entries at a time, each lane doing the plain
// loop's operations; the four results of a block join their running sum
// one by one, in index order (add_lanes_in_order), and the plain loop does
// the last n % 4 entries.
#if !defined(PIXTV_KERNEL_SET)
#if !defined(PIXTV_TRP_KERNELS_EACH_SET)
#define PIXTV_TRP_KERNELS_EACH_SET
#include <cstdint>

#include "core/trp_kernels.h"

#define PIXTV_KERNEL_SOURCE "core/trp_kernels_each_set.h"
#include "core/each_kernel_set.h"
#endif
#else

namespace PIXTV_KERNEL_NS {
namespace {
using namespace PIXTV_LANES4_NS;

template <bool fill>
void newton_sums(const double* g, const double* lam, double* w2, double m, std::int32_t n,
                 double& s_out, double& t_out)
{
    double s = 0.0;
    double t = 0.0;
    const lanes4 m4 = splat4(m);
    std::int32_t i = 0;
    for (; i < n - 3; i += 4) {
        lanes4 w;
        if (fill) {
            const lanes4 gi = load4(g + i);
            w = gi * gi;
            store4(w2 + i, w);
        } else {
            w = load4(w2 + i);
        }
        const lanes4 d = load4(lam + i) + m4;
        const lanes4 d2 = d * d;
        s = add_lanes_in_order(s, w / d2);
        t = add_lanes_in_order(t, w / (d2 * d));
    }
    trp_newton_sums_from(g, lam, w2, fill, m, i, n, s, t);
    s_out = s;
    t_out = t;
}

inline void trp_newton_sums(const double* g, const double* lam, double* w2, bool fill,
                            double m, std::int32_t n, double& s, double& t)
{
    if (fill)
        newton_sums<true>(g, lam, w2, m, n, s, t);
    else
        newton_sums<false>(g, lam, w2, m, n, s, t);
}

// x[i] = g[i]/(lam[i] + m), or g[i]/lam[i] when not shifted (lam + 0.0
// would turn a -0.0 into +0.0), and the sum of the squares of x.
template <bool shifted>
double quotient_point(const double* g, const double* lam, double m, std::int32_t n, double* x)
{
    double s = 0.0;
    const lanes4 m4 = splat4(m);
    std::int32_t i = 0;
    for (; i < n - 3; i += 4) {
        const lanes4 den = shifted ? load4(lam + i) + m4 : load4(lam + i);
        const lanes4 xi = load4(g + i) / den;
        store4(x + i, xi);
        s = add_lanes_in_order(s, xi * xi);
    }
    for (; i < n; ++i) {
        x[i] = g[i] / (shifted ? lam[i] + m : lam[i]);
        s = s + x[i] * x[i];
    }
    return s;
}

inline double trp_interior_point(const double* g, const double* lam, std::int32_t n,
                                 double* x)
{
    return quotient_point<false>(g, lam, 0.0, n, x);
}

inline double trp_shifted_point(const double* g, const double* lam, double m, std::int32_t n,
                                double* x)
{
    return quotient_point<true>(g, lam, m, n, x);
}

constexpr trp_kernels trp_set_kernels{trp_interior_point, trp_shifted_point, trp_newton_sums};

} // namespace
} // namespace PIXTV_KERNEL_NS
#endif
