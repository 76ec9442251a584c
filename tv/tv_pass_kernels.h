// The variants behind tv_pass; tv_pass picks one for the CPU. All give the
// same tv and grad bit for bit.
#pragma once

#include <cstdint>

#include "core/cpu_features.h"
#include "core/kernel_sets.h"

using tv_pass_fn = double (*)(const double* u, std::int32_t M, std::int32_t N, double eps,
                              double* grad, double* diff_scratch);

// tv_pass's kernel sets ("avx2", "portable"); tv_pass takes one per call.
kernel_table<tv_pass_fn> tv_pass_kernel_table();

// The plain sweep: four gradient updates per term, in loop order.
double tv_pass_portable(const double* u, std::int32_t M, std::int32_t N, double eps,
                        double* grad, double* diff_scratch);

#if defined(PIXTV_HAVE_X86_KERNELS)
// Four terms of a column at a time; each gradient entry is formed once from
// its contributions, in the same order (see tv_terms_avx2.h). diff_scratch
// is not used.
double tv_pass_avx2(const double* u, std::int32_t M, std::int32_t N, double eps,
                    double* grad, double* diff_scratch);
#endif
