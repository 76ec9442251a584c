// Checked readers of gateway inputs, shared by all modules. Each names the
// input in its error, says what was expected and what was given, and raises
// "<module>:badInput" (or "<module>:tooLarge") before anything is created.
#pragma once

#include <cstdint>

#include "mex.h"

// Input `name` as a real double matrix: class double, two dimensions,
// neither complex nor sparse; may be empty (then the pointer may be null).
const double* arg_real_matrix(const char* module, const char* name, const mxArray* a);

// Rows and columns of `a` as 32-bit counts: M, N and M*N must each fit a
// 32-bit signed integer, since the solvers count pixels that way.
void arg_pixel_dims(const char* module, const char* name, const mxArray* a,
                    std::int32_t& M, std::int32_t& N);

// Input `name` as a scalar: numeric or logical (true reads as 1), real, not
// sparse and not empty; its first element as a double. Text is refused:
// '1' would read as 49.
double arg_scalar(const char* module, const char* name, const mxArray* a);

// A scalar input used as a count or selector: truncated toward zero, with
// NaN, the infinities and out-of-range values giving -2147483648.
std::int32_t arg_int32(const char* module, const char* name, const mxArray* a);

// Input `name` as real double data of any shape with at least `count`
// elements, of which the caller reads the first `count` in storage order.
// May be null when `count` is 0.
const double* arg_real_entries(const char* module, const char* name, const mxArray* a,
                               std::int32_t count);

// Index lists (pixel indices, int32 or double, 1-based) are read by
// host/mex_index_list.h, into storage of the gateway's own rather than in
// the caller's array: a host may let one storage block stand for several
// variables, or for two inputs of one call.
