// The blends of the inpainting sweeps on four entries, shared by the image
// and volume kernels: each four-lane line does the scalar line of
// fixed_blended or balls_blended (tv/inpaint_terms.h). A kernel source
// (core/kernel_target.h).
#if !defined(PIXTV_KERNEL_SET)
#if !defined(PIXTV_INPAINT_BLENDS_EACH_SET)
#define PIXTV_INPAINT_BLENDS_EACH_SET
#include <cstdint>

#include "tv/inpaint_lists_each_set.h"
#include "tv/inpaint_sweep.h"
#include "tv/inpaint_terms.h"

#define PIXTV_KERNEL_SOURCE "tv/inpaint_blends_each_set.h"
#include "core/each_kernel_set.h"
#endif
#else

namespace PIXTV_KERNEL_NS {
using namespace PIXTV_LANES4_NS;

// ---- fixed data --------------------------------------------------------------

struct fixed_blend4 {
    lanes4 s_y, s_z, tau, complement, centre;
};

inline fixed_blend4 four_of(const fixed_blend& b)
{
    return fixed_blend4{splat4(b.s_y), splat4(b.s_z), splat4(b.tau), splat4(b.complement),
                        splat4(b.centre)};
}

// fixed_blended for four entries.
PIXTV_LANES4_INLINE lanes4 fixed_blended4(const double* step, const double* acc,
                                          const fixed_blend4& b)
{
    const lanes4 y = b.s_y * load4(step) + b.centre;
    const lanes4 z = b.s_z * -load4(acc) + b.centre;
    const lanes4 tau_z = b.tau * z;
    return b.complement * y + tau_z;
}

// The blend of the cursor's region entries (step and acc per entry), in
// list order, while their pixel (voxel) lies below `limit`. A run of
// consecutive pixels is blended four at a time with no further look at its
// indices. Inside a sweep the list is strictly increasing, so each pixel is
// written once; after it, any list is blended in list order, so the last
// entry of a repeated pixel stands.
inline void fixed_blend_below(double* u, const double* step, const double* acc, run_cursor& c,
                              std::int32_t limit, const fixed_blend& b, const fixed_blend4& b4)
{
    while (c.next < c.count) {
        // Entries j .. stop - 1: consecutive pixels from r on, below limit.
        std::int32_t j = c.next;
        const std::int32_t r = j + c.delta;
        if (r >= limit)
            break;
        const std::int32_t stop = c.run_end - j > limit - r ? j + (limit - r) : c.run_end;
        double* const u_run = u + (r - j);  // the pixel of entry i is u_run[i]
        for (; j + 4 <= stop; j += 4)
            store4(u_run + j, fixed_blended4(step + j, acc + j, b4));
        for (; j < stop; ++j)
            u_run[j] = fixed_blended(step[j], acc[j], b);
        c.next = j;
        follow_run(c);
    }
}

// ---- two balls -----------------------------------------------------------------

struct balls_blend4 {
    lanes4 s_y_region, s_y_data, s_z_region, s_z_data, tau, complement, centre, L, L_centre;
};

inline balls_blend4 four_of(const balls_blend& b)
{
    return balls_blend4{splat4(b.s_y_region), splat4(b.s_y_data), splat4(b.s_z_region),
                        splat4(b.s_z_data),   splat4(b.tau),      splat4(b.complement),
                        splat4(b.centre),     splat4(b.L),        splat4(b.L_centre)};
}

// balls_blended for four entries none of which is listed as observed, and
// for four that all are; f is read only for those.
PIXTV_LANES4_INLINE lanes4 balls_blended4_region(lanes4 u_p, lanes4 g, lanes4 acc_p,
                                                 const balls_blend4& b)
{
    const lanes4 t = (b.L * u_p - g) - b.L_centre;
    const lanes4 y = b.s_y_region * t + b.centre;
    const lanes4 z = b.s_z_region * -acc_p + b.centre;
    const lanes4 tau_z = b.tau * z;
    return b.complement * y + tau_z;
}

PIXTV_LANES4_INLINE lanes4 balls_blended4_data(lanes4 u_p, lanes4 g, lanes4 f_p,
                                               lanes4 acc_p, const balls_blend4& b)
{
    const lanes4 t = b.L * (u_p - f_p) - g;
    const lanes4 y = b.s_y_data * t + f_p;
    const lanes4 z = f_p + b.s_z_data * -acc_p;
    const lanes4 tau_z = b.tau * z;
    return b.complement * y + tau_z;
}

} // namespace PIXTV_KERNEL_NS
#endif
