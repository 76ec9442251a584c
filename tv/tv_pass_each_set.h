// tv_pass on lanes4, a kernel source (core/kernel_target.h) of
// tv/tv_pass.cpp.
#if !defined(PIXTV_KERNEL_SET)
#if !defined(PIXTV_TV_PASS_EACH_SET)
#define PIXTV_TV_PASS_EACH_SET
#include <cstdint>

#include "tv/tv_pass_kernels.h"
#include "tv/tv_terms_each_set.h"

#define PIXTV_KERNEL_SOURCE "tv/tv_pass_each_set.h"
#include "core/each_kernel_set.h"
#endif
#else

namespace PIXTV_KERNEL_NS {
namespace {

// One column's terms, block by block (see terms_in_two_steps): tv, the
// gradient of the block's rows into g and their d_col / den into g_next.
struct pass_column {
    double* g;
    double* g_next;
    lanes4 r_prev;  // d_row / den of the previous block
    double& tv;
    bool first;     // column 0: nothing from the left

    PIXTV_LANES4_INLINE void use(const tv_terms4& t, std::int32_t k)
    {
        tv = add_lanes_in_order(tv, t.mag);
        const lanes4 left = first ? zero4() : load4(g + k);
        const lanes4 above = shift_in4(r_prev, t.r);
        r_prev = t.r;
        store4(g + k, tv_gradient4(left, above, t));
        store4(g_next + k, zero4() + t.c);
    }
};

// Four terms of a column at a time; each gradient entry is formed once
// from its contributions, in the plain sweep's order (see
// tv_terms_each_set.h). Column by column: the terms of column j give the
// final gradient of column j and the first contribution (0.0 + d_col) to
// column j + 1, which grad holds until the next column reads it.
inline double tv_pass_lanes(const double* u, std::int32_t M, std::int32_t N, double eps,
                            double* grad, double* /*diff_scratch*/)
{
    if (M < 2 || N < 2) {
        const std::int32_t n = M * N;
        for (std::int32_t p = 0; p < n; ++p)
            grad[p] = 0.0;
        return 0.0;
    }
    const std::int32_t terms = M - 1;
    const lanes4 eps4 = splat4(eps);
    double tv = 0.0;
    for (std::int32_t j = 0; j < N - 1; ++j) {
        const double* uj = u + static_cast<std::ptrdiff_t>(j) * M;
        double* gj = grad + static_cast<std::ptrdiff_t>(j) * M;
        double* gn = gj + M;
        const bool first = j == 0;
        const std::int32_t blocks = terms / 4;
        pass_column col{gj, gn, zero4(), tv, first};
        terms_in_two_steps(uj, M, blocks, eps4, col);
        std::int32_t k = 4 * blocks;
        double above = k > 0 ? lane(col.r_prev, 3) : 0.0;
        for (; k < terms; ++k) {
            double mag, r, c;
            tv_term_at(uj + k, uj + M + k, eps, mag, r, c);
            tv = tv + mag;
            const double left = first ? 0.0 : gj[k];
            gj[k] = tv_gradient_at(left, above, r, c);
            gn[k] = 0.0 + c;
            above = r;
        }
        // The last row is no term base: it only receives from the term above.
        gj[terms] = 0.0 + above;
        gn[terms] = 0.0;
    }
    // The last column holds its only contributions already.
    return tv;
}

constexpr tv_pass_fn tv_pass_set_kernels = tv_pass_lanes;

} // namespace
} // namespace PIXTV_KERNEL_NS
#endif
