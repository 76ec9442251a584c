// Small floating-point expressions that change their result when the
// compiler fuses a multiply and an add, reorders a sum, turns a division
// into a multiplication by the reciprocal, drops the sign of zero or
// assumes there is no NaN. Compiled with the numerical libraries' own
// flags (tests/CMakeLists.txt), in a file of their own, so that neither the
// values nor the caller's flags reach the compiler.
#pragma once

double probe_multiply_add(double a, double b, double c);    // a*b + c
double probe_add_then_subtract(double x, double c);         // (x + c) - c
double probe_divide_by_ten(double x);                       // x / 10
double probe_add_zero(double x);                            // x + 0
bool probe_is_nan(double x);                                // x != x
double probe_sum(const double* x, int n);                   // in index order
