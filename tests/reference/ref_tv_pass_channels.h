// Reference TV pass of a multichannel image: the plain sweep over the term
// bases of the grey pass, each term measuring the differences of every
// channel together. With one channel it is ref_tv_pass.
#pragma once

#include <cstdint>

// u and grad hold M * N * C doubles, channel c's image at c * M * N.
double ref_tv_pass_channels(const double* u, std::int32_t M, std::int32_t N, std::int32_t C,
                            double eps, double* grad);
