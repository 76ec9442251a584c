// printf-style text formatted into one string, for the sinks and consoles
// that hand a whole text on (mexPrintf takes no va_list, sys.stderr takes a
// string, the tests keep what was printed).
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

// The text of `format` with `args`, which it uses up; empty when the format
// gives nothing or fails.
inline std::string format_text(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return std::string();
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    return text;
}
