// Reference noise estimate: every round collects its patches afresh,
// ranks them and sums them from the first, in the order the fast form
// (core/noise_sigma.cpp) must reproduce bit for bit.
#pragma once

#include <cstdint>

#include "core/noise_sigma.h"

// Same contract as noise_sigma (std::vector storage: never noise_no_memory).
noise_status ref_noise_sigma(const double* f, std::int32_t M, std::int32_t N, std::int32_t P,
                             double& sigma);
