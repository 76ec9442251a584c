// One list entry's share of the running sums of an inpainting sweep, and
// one pixel's blend, in scalar code for every kernel set. Each line is the
// operation of the plain solver on that entry, with the same operands in
// the same order; the gradient-step vectors use the squares of -acc as
// squares of acc, which are the same numbers.
#pragma once

#include <cstdint>

#include "tv/inpaint_sweep.h"

// The entries of one list, taken in list order.
struct list_cursor {
    const std::int32_t* idx;
    std::int32_t count;
    std::int32_t next;
};

// Takes the entries from the cursor on while their pixel lies below `done`
// (the pixels whose gradient is final); entry(j, p) handles entry j at p.
template <typename Entry>
inline void take_entries_below(list_cursor& c, std::int32_t done, Entry entry)
{
    while (c.next < c.count && c.idx[c.next] < done) {
        entry(c.next, c.idx[c.next]);
        ++c.next;
    }
}

// Takes every entry that is left.
template <typename Entry>
inline void take_remaining_entries(list_cursor& c, Entry entry)
{
    for (; c.next < c.count; ++c.next)
        entry(c.next, c.idx[c.next]);
}

// ---- fixed data --------------------------------------------------------------

inline void fixed_region_entry(double g, double u_r, double& step_j, double& acc_j,
                               const inpaint_consts& k, fixed_sums& s)
{
    s.region_sum = s.region_sum + g;
    s.region_sq = s.region_sq + g * g;
    const double t = (k.L * u_r - g) - k.L_centre;
    step_j = t;
    s.step_sq = s.step_sq + t * t;
    const double a = k.a_i * g + acc_j;
    acc_j = a;
    s.acc_sq = s.acc_sq + a * a;
}

inline void fixed_data_entry(double g, double f_d, fixed_sums& s)
{
    s.inner = s.inner + g * f_d;
}

inline double fixed_blended(double step_j, double acc_j, const fixed_blend& b)
{
    const double y = b.s_y * step_j + b.centre;
    const double z = b.s_z * -acc_j + b.centre;
    const double tau_z = b.tau * z;
    return b.complement * y + tau_z;
}

// ---- two balls -------------------------------------------------------------------

// acc_r is the accumulator after this iteration's update.
inline void balls_region_entry(double g, double u_r, double acc_r, const inpaint_consts& k,
                               balls_sums& s)
{
    s.region_sum = s.region_sum + g;
    s.region_sq = s.region_sq + g * g;
    const double t = (k.L * u_r - g) - k.L_centre;
    s.region_step_sq = s.region_step_sq + t * t;
    s.region_acc_sq = s.region_acc_sq + acc_r * acc_r;
}

inline void balls_data_entry(double g, double u_d, double f_d, double acc_d,
                             const inpaint_consts& k, balls_sums& s)
{
    s.inner = s.inner + g * f_d;
    s.data_sq = s.data_sq + g * g;
    const double t = k.L * (u_d - f_d) - g;
    s.data_step_sq = s.data_step_sq + t * t;
    s.data_acc_sq = s.data_acc_sq + acc_d * acc_d;
}

// The next u at one pixel from the u, gradient, f and acc that formed the
// previous iteration's points there.
inline double balls_blended(bool in_data, double u_p, double g, double f_p, double acc_p,
                            const balls_blend& b)
{
    double y, z;
    if (in_data) {
        const double t = b.L * (u_p - f_p) - g;
        y = b.s_y_data * t + f_p;
        z = f_p + b.s_z_data * -acc_p;
    } else {
        const double t = (b.L * u_p - g) - b.L_centre;
        y = b.s_y_region * t + b.centre;
        z = b.s_z_region * -acc_p + b.centre;
    }
    const double tau_z = b.tau * z;
    return b.complement * y + tau_z;
}
