// Checked readers of gateway inputs, shared by all modules. Each names the
// input in its error, says what was expected and what was given, and raises
// "<module>:badInput" (or "<module>:tooLarge") before anything is created.
#pragma once

#include <cstdint>

#include "mex.h"

// The readers below ask for no data: a host may have to make the data
// first (Octave expands a range such as 1:3e9 in full when it is asked for
// it), so a gateway checks the class and shape of every input before it
// reads any input's data with mxGetPr.

// Input `name` as a real double matrix: class double, two dimensions,
// neither complex nor sparse; may be empty. Its rows M and columns N as
// 32-bit counts: M, N and M*N must each fit a 32-bit signed integer, since
// the solvers count pixels that way.
void arg_real_matrix(const char* module, const char* name, const mxArray* a,
                     std::int32_t& M, std::int32_t& N);

// Input `name` as a real double array of two or three dimensions: class
// double, neither complex nor sparse; may be empty. Its rows M, columns N
// and third dimension K (1 for a 2-D array) as 32-bit counts: each and
// their product must fit a 32-bit signed integer ("<module>:tooLarge",
// whose message names the third dimension as `third`: "channels",
// "slices"). A 2-D array is checked as arg_real_matrix checks it, with its
// message for a size too large.
void arg_real_array3(const char* module, const char* name, const mxArray* a, const char* third,
                     std::int32_t& M, std::int32_t& N, std::int32_t& K);

// Input `name` as one value for each of C channels: a scalar as arg_scalar
// takes it (one element), which stands for that value in every channel,
// or, for C > 1, a real double array (any shape, not complex or sparse) of
// exactly C elements, in storage order. True for a scalar, whose value
// goes to `scalar`; the data of a larger array is left unread.
bool arg_channel_values(const char* module, const char* name, const mxArray* a,
                        std::int32_t C, double& scalar);

// The voxel's size along rows, columns and slices, (h_r, h_c, h_s): input
// `name` as a real double vector (a row or a column) of three positive
// finite numbers, or, for a volume of one slice (P = 1), of two, (h_r, h_c),
// with h_s = 1.
void arg_spacing(const char* module, const char* name, const mxArray* a, std::int32_t P,
                 double spacing[3]);

// The numbers of inputs and outputs of a module called as `usage`, which
// takes from `least` to `most` inputs and gives up to `outputs` outputs:
// another count raises "<module>:badInput" (inputs) or "<module>:badOutput"
// (outputs), with a message that shows the call.
void arg_counts(const char* module, const char* usage, int nlhs, int nrhs, int least, int most,
                int outputs);

// Rows and columns of `a` as 32-bit counts, checked as above, whatever its
// class.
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
void arg_real_entries(const char* module, const char* name, const mxArray* a,
                      std::int32_t count);

// The data of an input that arg_real_entries accepted with `count`: its
// first `count` elements in storage order, or null when `count` is 0. In
// Octave, an input with many more elements (lam = 1:3e9 for a 3-by-3 g) is
// cut to its first `count` before its data is asked for, so that a range is
// made only as far as it is read; the cut is the host's, reclaimed by it
// when the call returns.
const double* real_entries_data(const mxArray* a, std::int32_t count);

// Index lists (pixel indices, int32 or double, 1-based) are read by
// mex/mex_index_list.h, into storage of the gateway's own rather than in
// the caller's array: a host may let one storage block stand for several
// variables, or for two inputs of one call.
