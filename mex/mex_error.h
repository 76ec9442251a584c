// Errors of the gateways, raised as host errors with the identifier
// "module:reason" and a message that starts with the module's name.
#pragma once

#include <cstddef>

#include "mex.h"

// Leaves the module through mexErrMsgIdAndTxt with identifier
// "<module>:<reason>" and message "<module>: <formatted text>". Uses only
// stack storage, since some hosts leave the module without unwinding.
[[noreturn]] void raise_error(const char* module, const char* reason, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// Writes into `text` (of `size` bytes) how a user would name what `a` is,
// with its article: "a uint8 array", "an empty double array", "a complex
// double array", "a sparse double array", "a 3-D double array".
void describe_array(const mxArray* a, char* text, std::size_t size);

// Writes into `text` (of `size` bytes) the shortest decimal text that reads
// back as x, with NaN and the infinities spelled as a user types them.
void describe_value(double x, char* text, std::size_t size);

// raise_error for an input of the wrong kind: "input <name> must be
// <expected>, but <what a is> was given".
[[noreturn]] void raise_wrong_input(const char* module, const char* reason, const char* name,
                                    const char* expected, const mxArray* a);
