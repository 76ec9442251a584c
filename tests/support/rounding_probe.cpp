/*
 * Each function returns one expression of its arguments, for a caller to compare with the strict
 * IEEE result.
 */
#include "tests/support/rounding_probe.h"

double probe_multiply_add(double a, double b, double c)
{
    return a * b + c;
}

double probe_add_then_subtract(double x, double c)
{
    // With x = 1 and c = 1e16 the sum rounds back to 1e16 and the result is 0; cancelling c would
    // give 1.
    return (x + c) - c;
}

double probe_divide_by_ten(double x)
{
    return x / 10.0;
}

double probe_add_zero(double x)
{
    return x + 0.0;
}

bool probe_is_nan(double x)
{
    return x != x;
}

double probe_sum(const double* x, int n)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += x[i];
    return s;
}
