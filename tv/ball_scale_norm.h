// ball_scale from a norm that a fused sweep has already summed: the same
// division, comparison and reciprocal, so the result is bit for bit that of
// ball_scale on the vector whose sum of squares gave `norm`.
#pragma once

inline double ball_scale_of_norm(double norm, double radius, double L)
{
    const double r = norm / radius;
    const double divisor = (r < L) ? L : r;
    return 1.0 / divisor;
}
