// One sweep over the image: total variation of u and the gradient of its
// smoothed (Huber) form.
#pragma once

#include <cstdint>

// A term is formed at every pixel with a next row and a next column, columns
// outer and rows inner; grad is overwritten. diff_scratch is the solve's
// room (two doubles) for the two differences of the term being formed; the
// kernel sets (tv/tv_pass_kernels.h) keep them in registers and leave it
// untouched. Returns the unclamped total variation.
double tv_pass(const double* u, std::int32_t M, std::int32_t N, double eps,
               double* grad, double* diff_scratch);
