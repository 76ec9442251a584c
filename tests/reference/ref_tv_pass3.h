// Reference tv_pass3: the plain sweep over the volume, term by term, with
// each present difference's two gradient updates, exactly as the fast one
// must reproduce it.
#pragma once

#include <cstdint>

#include "tv/volume.h"

double ref_tv_pass3(const double* u, std::int32_t M, std::int32_t N, std::int32_t P,
                    const axis_weights& w, double eps, double* grad);
