// A host's double read as a 32-bit count or selector.
#pragma once

#include <cstdint>

// Truncates toward zero. NaN, the infinities and values whose truncation
// does not fit a 32-bit signed integer give -2147483648.
inline std::int32_t int32_from_double(double x)
{
    // Written so that NaN fails the test: every x strictly between these
    // bounds truncates into the int32 range.
    if (!(x > -2147483649.0 && x < 2147483648.0))
        return INT32_MIN;
    return static_cast<std::int32_t>(x);
}
