// The kernel sets behind tv_pass3: one source (tv/tv_pass3_each_set.h)
// compiled for each instruction set. All give the same tv and grad bit for
// bit.
#pragma once

#include <cstdint>

#include "core/kernel_sets.h"
#include "tv/volume.h"

using tv_pass3_fn = double (*)(const double* u, std::int32_t M, std::int32_t N,
                               std::int32_t P, const axis_weights& w, double eps,
                               double* grad);

// tv_pass3's kernel sets ("avx2", "portable"); tv_pass3 takes one per call.
kernel_table<tv_pass3_fn> tv_pass3_kernel_table();
