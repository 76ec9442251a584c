#include "tests/support/capture_sink.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "host/message_sink.h"

namespace {
std::string output;
std::string trace;
int flushes = 0;
}

void host_print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length > 0) {
        std::vector<char> text(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        output.append(text.data(), static_cast<std::size_t>(length));
        trace.append(text.data(), static_cast<std::size_t>(length));
    }
    va_end(args);
}

void host_flush()
{
    ++flushes;
    trace += "|F|";
}

const std::string& captured_output() { return output; }
int captured_flushes() { return flushes; }
const std::string& captured_trace() { return trace; }

void clear_captured_output()
{
    output.clear();
    trace.clear();
    flushes = 0;
}
