// The list work of the multichannel inpainting solvers on lanes4: their
// sums over the two lists and their blends, walking the lists as runs of
// consecutive pixels (tv/list_runs.h) instead of reading every index.
//
// Every sum is one chain over the lists taken channel by channel, so the
// channels follow one another. Within a channel the region's chains and
// the data's are independent: their entries are taken four at a time in
// turn (take_ready_of_both), so that the two sets of chains advance side
// by side. Each four-lane line does the scalar line of the plain solver on
// four entries, and the four chains of a list advance as the lanes of one
// value (transpose4, add_in_order), one entry at a time in list order.
//
// A kernel source (core/kernel_target.h) of tv/channel_kernels.cpp.
#if !defined(PIXTV_KERNEL_SET)
#if !defined(PIXTV_CHANNEL_LISTS_EACH_SET)
#define PIXTV_CHANNEL_LISTS_EACH_SET
#include <cstddef>
#include <cstdint>

#include "tv/channel_kernels.h"
#include "tv/inpaint_lists_each_set.h"
#include "tv/list_runs.h"

#define PIXTV_KERNEL_SOURCE "tv/channel_lists_each_set.h"
#include "core/each_kernel_set.h"
#endif
#else

namespace PIXTV_KERNEL_NS {
namespace {
using namespace PIXTV_LANES4_NS;

// One channel's images and list vectors, as the entries below read them:
// the region entry j of the channel is entry j of step and (with fixed
// data) of acc; in the two-balls solver acc is an image like u.
struct channel_list_state {
    const double* u;
    const double* f;
    const double* grad;
    double* step_region;      // fixed data
    double* acc;              // fixed data: by region entry
    const double* acc_image;  // two balls: by pixel
    lanes4 L, L_centre, a_i;
    double L1, L_centre1, a_i1;
    lanes4 region;  // region_sum, region_sq, step_sq, acc_sq
    lanes4 data;    // two balls: inner, data_sq, step_sq, acc_sq
    double inner;   // fixed data: <grad, f>
};

PIXTV_LANES4_INLINE channel_list_state state_of_channel(const double* u, const double* f, const double* grad,
                                    const channel_shape& s, std::int32_t c, double L,
                                    double centre, double a_i)
{
    channel_list_state st{};
    st.u = u + c * s.plane;
    st.f = f + c * s.plane;
    st.grad = grad + c * s.grad_plane;
    st.L1 = L;
    st.L_centre1 = L * centre;
    st.a_i1 = a_i;
    st.L = splat4(L);
    st.L_centre = splat4(st.L_centre1);
    st.a_i = splat4(a_i);
    return st;
}

// ---- fixed data: step = (L u - grad) - L centre and acc = a_i grad + acc
// over the region (region vectors), <grad, f> over the data.

struct fixed_region_entry {
    static PIXTV_LANES4_INLINE void one(channel_list_state& s, std::int32_t j, std::int32_t r)
    {
        const double g = s.grad[r];
        const double t = (s.L1 * s.u[r] - g) - s.L_centre1;
        s.step_region[j] = t;
        const double a = s.a_i1 * g + s.acc[j];
        s.acc[j] = a;
        s.region = s.region + set4(g, g * g, t * t, a * a);
    }
    static PIXTV_LANES4_INLINE void four(channel_list_state& s, std::int32_t j, std::int32_t r)
    {
        const lanes4 g = load4(s.grad + r);
        const lanes4 t = (s.L * load4(s.u + r) - g) - s.L_centre;
        store4(s.step_region + j, t);
        const lanes4 a = s.a_i * g + load4(s.acc + j);
        store4(s.acc + j, a);
        s.region = add_in_order(s.region, transpose4(g, g * g, t * t, a * a));
    }
};

struct fixed_data_entry {
    static PIXTV_LANES4_INLINE void one(channel_list_state& s, std::int32_t, std::int32_t d)
    {
        s.inner = s.inner + s.grad[d] * s.f[d];
    }
    static PIXTV_LANES4_INLINE void four(channel_list_state& s, std::int32_t, std::int32_t d)
    {
        s.inner = add_lanes_in_order(s.inner, load4(s.grad + d) * load4(s.f + d));
    }
};

// ---- two balls: the step vectors of both balls (not stored: the blend
// forms them again), their sums, and the norms of the updated acc over
// each list.

struct balls_region_entry {
    static PIXTV_LANES4_INLINE void one(channel_list_state& s, std::int32_t, std::int32_t r)
    {
        const double g = s.grad[r];
        const double t = (s.L1 * s.u[r] - g) - s.L_centre1;
        const double a = s.acc_image[r];
        s.region = s.region + set4(g, g * g, t * t, a * a);
    }
    static PIXTV_LANES4_INLINE void four(channel_list_state& s, std::int32_t, std::int32_t r)
    {
        const lanes4 g = load4(s.grad + r);
        const lanes4 t = (s.L * load4(s.u + r) - g) - s.L_centre;
        const lanes4 a = load4(s.acc_image + r);
        s.region = add_in_order(s.region, transpose4(g, g * g, t * t, a * a));
    }
};

struct balls_data_entry {
    static PIXTV_LANES4_INLINE void one(channel_list_state& s, std::int32_t, std::int32_t d)
    {
        const double g = s.grad[d];
        const double f_d = s.f[d];
        const double t = s.L1 * (s.u[d] - f_d) - g;
        const double a = s.acc_image[d];
        s.data = s.data + set4(g * f_d, g * g, t * t, a * a);
    }
    static PIXTV_LANES4_INLINE void four(channel_list_state& s, std::int32_t, std::int32_t d)
    {
        const lanes4 g = load4(s.grad + d);
        const lanes4 f_d = load4(s.f + d);
        const lanes4 t = s.L * (load4(s.u + d) - f_d) - g;
        const lanes4 a = load4(s.acc_image + d);
        s.data = add_in_order(s.data, transpose4(g * f_d, g * g, t * t, a * a));
    }
};

// Both lists of channel c, in turn four entries at a time.
template <typename RegionEntry, typename DataEntry>
PIXTV_LANES4_INLINE void walk_channel(channel_list_state& st, const channel_lists& lists)
{
    run_cursor region = cursor_over(lists.region, lists.n_region);
    run_cursor data = cursor_over(lists.data, lists.n_data);
    while (region.next < lists.n_region || data.next < lists.n_data)
        take_ready_of_both<RegionEntry, DataEntry>(st, region, lists.n_region, data,
                                                   lists.n_data, false);
}

// Adds channel c's region sum times its centre to the centre part (the
// first channel's product starts it).
PIXTV_LANES4_INLINE void add_centre_part(channel_list_sums& out, std::int32_t c, double part,
                                         double centre)
{
    out.centre_dual = c == 0 ? part * centre : out.centre_dual + part * centre;
}

inline void fixed_sums_lanes(const double* u, const double* f, const double* grad,
                             const channel_shape& s, const channel_lists& lists,
                             const double* centre, double L, double a_i, double* step,
                             double* acc, channel_list_sums& out)
{
    out = channel_list_sums{};
    lanes4 region = zero4();
    double inner = 0.0;
    for (std::int32_t c = 0; c < s.C; ++c) {
        channel_list_state st = state_of_channel(u, f, grad, s, c, L, centre[c], a_i);
        st.step_region = step + static_cast<std::ptrdiff_t>(c) * lists.n_region;
        st.acc = acc + static_cast<std::ptrdiff_t>(c) * lists.n_region;
        // The region sum is the channel's own; the squares run on.
        st.region = set4(0.0, lane(region, 1), lane(region, 2), lane(region, 3));
        st.inner = inner;
        walk_channel<fixed_region_entry, fixed_data_entry>(st, lists);
        region = st.region;
        inner = st.inner;
        add_centre_part(out, c, lane(region, 0), centre[c]);
    }
    out.region_sq = lane(region, 1);
    out.region_step_sq = lane(region, 2);
    out.region_acc_sq = lane(region, 3);
    out.inner = inner;
}

inline void balls_sums_lanes(const double* u, const double* f, const double* grad,
                             const double* acc, const channel_shape& s,
                             const channel_lists& lists, const double* centre, double L,
                             channel_list_sums& out)
{
    out = channel_list_sums{};
    lanes4 region = zero4();
    lanes4 data = zero4();
    for (std::int32_t c = 0; c < s.C; ++c) {
        channel_list_state st = state_of_channel(u, f, grad, s, c, L, centre[c], 0.0);
        st.acc_image = acc + c * s.plane;
        st.region = set4(0.0, lane(region, 1), lane(region, 2), lane(region, 3));
        st.data = data;
        walk_channel<balls_region_entry, balls_data_entry>(st, lists);
        region = st.region;
        data = st.data;
        add_centre_part(out, c, lane(region, 0), centre[c]);
    }
    out.region_sq = lane(region, 1);
    out.region_step_sq = lane(region, 2);
    out.region_acc_sq = lane(region, 3);
    out.inner = lane(data, 0);
    out.data_sq = lane(data, 1);
    out.data_step_sq = lane(data, 2);
    out.data_acc_sq = lane(data, 3);
}

// ---- the fixed-data blend, run by run in list order (a pixel listed
// twice ends with its last entry's value): u = complement * y + tau * z
// with y = s_y step + centre and z = s_z (-acc) + centre.
PIXTV_LANES4_INLINE lanes4 region_blended4(lanes4 step, lanes4 acc, lanes4 centre, lanes4 s_y,
                                           lanes4 s_z, lanes4 tau, lanes4 complement)
{
    const lanes4 y = s_y * step + centre;
    const lanes4 z = s_z * -acc + centre;
    const lanes4 tau_z = tau * z;
    return complement * y + tau_z;
}

PIXTV_LANES4_INLINE double region_blended(double step, double acc, double centre, double s_y,
                                          double s_z, double tau, double complement)
{
    const double y = s_y * step + centre;
    const double z = s_z * -acc + centre;
    const double tau_z = tau * z;
    return complement * y + tau_z;
}

// The fixed-data blend of one channel's region: entry j's step and acc at
// step[j] and acc[j].
PIXTV_LANES4_INLINE void blend_region(double* u, const double* step, const double* acc,
                                      const list_runs& runs, double centre,
                                      const channel_list_blend& b)
{
    const lanes4 centre4 = splat4(centre), s_y4 = splat4(b.s_y_region),
                 s_z4 = splat4(b.s_z_region), tau4 = splat4(b.tau),
                 complement4 = splat4(b.complement);
    for (std::int32_t r = 0; r < runs.runs; ++r) {
        const std::int32_t first = runs.first[r];
        const std::int32_t count = runs.first[r + 1] - first;
        const double* const st = step + first;
        const double* const ac = acc + first;
        double* const ur = u + runs.pixel[r];
        std::int32_t k = 0;
        for (; k + 4 <= count; k += 4)
            store4(ur + k, region_blended4(load4(st + k), load4(ac + k), centre4, s_y4, s_z4,
                                           tau4, complement4));
        for (; k < count; ++k)
            ur[k] = region_blended(st[k], ac[k], centre, b.s_y_region, b.s_z_region, b.tau,
                                   b.complement);
    }
}

inline void fixed_list_blend_lanes(double* u, const channel_shape& s,
                                   const channel_lists& lists, const double* step,
                                   const double* acc, const double* centre,
                                   const channel_list_blend& b)
{
    for (std::int32_t c = 0; c < s.C; ++c) {
        const std::ptrdiff_t e = static_cast<std::ptrdiff_t>(c) * lists.n_region;
        blend_region(u + c * s.plane, step + e, acc + e, lists.region, centre[c], b);
    }
}

} // namespace
} // namespace PIXTV_KERNEL_NS
#endif
