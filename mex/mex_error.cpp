/*
 * Composes the gateways' error texts in fixed stack buffers and leaves through the host's error
 * exit. raise_wrong_input has describe_array word the rejected input and passes the sentence to
 * raise_error, while describe_value serves callers that quote a bad number. A text too long for
 * its buffer is cut, not overrun.
 */
#include "mex/mex_error.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void raise_error(const char* module, const char* reason, const char* format, ...)
{
    char id[128];
    std::snprintf(id, sizeof id, "%s:%s", module, reason);
    char detail[768];
    va_list args;
    va_start(args, format);
    std::vsnprintf(detail, sizeof detail, format, args);
    va_end(args);
#if defined(HAVE_OCTAVE)
    // Octave puts the module's name in front of the message itself.
    mexErrMsgIdAndTxt(id, "%s", detail);
#else
    // Holds a full detail (767 characters) with 256 to spare for the module's name and the
    // separator.
    char message[1024];
    std::snprintf(message, sizeof message, "%s: %s", module, detail);
    // Passed through "%s" so that a percent sign in the finished text is not read as a conversion.
    mexErrMsgIdAndTxt(id, "%s", message);
#endif
    // Not reached on any host; here for hosts whose declaration does not say
    // that the error exit never returns.
    std::abort();
}

void describe_array(const mxArray* a, char* text, std::size_t size)
{
    char dims[32] = "";
    if (mxGetNumberOfDimensions(a) > 2)
        std::snprintf(dims, sizeof dims, "%d-D ",
                      static_cast<int>(mxGetNumberOfDimensions(a)));
    const char* empty = mxIsEmpty(a) ? "empty " : "";
    const char* sparse = mxIsSparse(a) ? "sparse " : "";
    const char* complex = mxIsComplex(a) ? "complex " : "";
    const char* class_name = mxGetClassName(a);

    char words[256];
    std::snprintf(words, sizeof words, "%s%s%s%s%s array", empty, dims, sparse, complex,
                  class_name);
    // "an" before a vowel sound; the unsigned classes start with "you".
    const bool vowel = std::strchr("aeio", words[0]) != nullptr;
    // An int32 input gives "an int32 array", a uint8 one "a uint8 array".
    std::snprintf(text, size, "%s %s", vowel ? "an" : "a", words);
}

void raise_wrong_input(const char* module, const char* reason, const char* name,
                       const char* expected, const mxArray* a)
{
    char given[256];
    describe_array(a, given, sizeof given);
    raise_error(module, reason, "input %s must be %s, but %s was given", name, expected, given);
}

void describe_value(double x, char* text, std::size_t size)
{
    // NaN equals nothing, itself included, so the round-trip test below could not accept it.
    if (std::isnan(x)) {
        std::snprintf(text, size, "NaN");
        return;
    }
    if (std::isinf(x)) {
        std::snprintf(text, size, "%s", x > 0 ? "Inf" : "-Inf");
        return;
    }
    // Seventeen significant digits identify any double, so the loop finds a match by then: 0.1
    // stops at one digit, 2.5 at two.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, size, "%.*g", digits, x);
        if (std::strtod(text, nullptr) == x)
            return;
    }
}
