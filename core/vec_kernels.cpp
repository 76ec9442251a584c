/*
 * Stateless serial loops over double arrays, from which the trust-region solvers take norms, the
 * smallest diagonal entry and finiteness checks.
 */
#include "core/vec_kernels.h"

#include <cmath>

double vec_dot(const std::int32_t& n, const double* x, const std::int32_t& /*incx*/,
               const double* y, const std::int32_t& /*incy*/)
{
    const std::int32_t count = n;
    double s = 0.0;
    for (std::int32_t i = 0; i < count; ++i)
        s = s + x[i] * y[i];
    return s;
}

double vec_norm2(const std::int32_t& n, const double* x, const std::int32_t& /*incx*/)
{
    const std::int32_t count = n;
    double s = 0.0;
    for (std::int32_t i = 0; i < count; ++i)
        s = s + x[i] * x[i];
    // With no scaling, a single entry of 1e200 already squares to infinity, so the norm can be
    // infinite although every entry is finite.
    return std::sqrt(s);
}

void vec_axpy(const std::int32_t& n, const double& a, const double* x,
              const std::int32_t& /*incx*/, double* y, const std::int32_t& /*incy*/)
{
    // Both are read once, before any entry of y changes: y may alias a.
    const std::int32_t count = n;
    const double scale = a;
    for (std::int32_t i = 0; i < count; ++i)
        y[i] = scale * x[i] + y[i];
}

double vec_min(const double* x, std::int32_t n)
{
    double r = x[0];
    // A NaN in x[0] survives to the end, since every comparison with it is false; trp_solve then
    // skips its interior test.
    for (std::int32_t i = 1; i < n; ++i)
        if (r > x[i])
            r = x[i];
    return r;
}

bool vec_all_finite(const double* x, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
        if (!std::isfinite(x[i]))
            return false;
    return true;
}
