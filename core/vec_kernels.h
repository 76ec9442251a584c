// Level-1 vector kernels of the numerical core.
//
// The calling shape follows the level-1 BLAS (count, strides and scale by
// reference), but the rules are our own: strides are accepted and never
// read, every loop walks entries 0 .. n-1 in increasing order with a single
// running sum, vec_norm2 does no scaling and vec_axpy always updates.
#pragma once

#include <cstdint>

double vec_dot(const std::int32_t& n, const double* x, const std::int32_t& incx,
               const double* y, const std::int32_t& incy);

double vec_norm2(const std::int32_t& n, const double* x, const std::int32_t& incx);

void vec_axpy(const std::int32_t& n, const double& a, const double* x,
              const std::int32_t& incx, double* y, const std::int32_t& incy);

// Smallest entry; ties keep the earlier entry, a NaN after the first entry is
// never taken, and x[0] is read whatever n is.
double vec_min(const double* x, std::int32_t n);

// Whether no entry is a NaN or an infinity; true when n <= 0.
bool vec_all_finite(const double* x, std::int32_t n);
