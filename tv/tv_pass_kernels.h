// The kernel sets behind tv_pass: one source (tv/tv_pass_each_set.h)
// compiled for each instruction set. All give the same tv and grad bit for
// bit.
#pragma once

#include <cstdint>

#include "core/kernel_sets.h"

using tv_pass_fn = double (*)(const double* u, std::int32_t M, std::int32_t N, double eps,
                              double* grad, double* diff_scratch);

// tv_pass's kernel sets ("avx2", "portable"); tv_pass takes one per call.
// Each works on four terms of a column at a time and forms each gradient
// entry once from its contributions, in the same order (see
// tv/tv_terms_each_set.h); diff_scratch is not used. The portable set runs
// on any CPU of the architecture, the AVX2 set only where the CPU reports
// AVX2.
kernel_table<tv_pass_fn> tv_pass_kernel_table();
