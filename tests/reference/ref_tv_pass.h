// Reference tv_pass: the plain sweep with the four gradient updates per
// term, exactly as the fast one must reproduce it.
#pragma once

#include <cstdint>

double ref_tv_pass(const double* u, std::int32_t M, std::int32_t N, double eps,
                   double* grad, double* diff_scratch);
