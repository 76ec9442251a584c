// The factor that turns L times an offset from a ball's centre into the
// offset of the nearest point of that ball.
#pragma once

#include <cstdint>

// 1 / (L if ||v||/radius < L, else ||v||/radius). NaN norms ratios give NaN.
double ball_scale(const double* v, std::int32_t count, double radius, double L);
