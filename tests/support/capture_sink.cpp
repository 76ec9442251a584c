/*
 * Implements the host print and flush hooks by appending to strings in memory, which tests read
 * and reset.
 */
#include "tests/support/capture_sink.h"

#include <cstdarg>

#include "core/host_hooks.h"
#include "host_shared/format_text.h"

namespace {
std::string output;
std::string trace;
int flushes = 0;
}

void host_print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = format_text(format, args);
    va_end(args);
    output += text;
    trace += text;
}

void host_flush()
{
    ++flushes;
    trace += "|F|";
}

// The reference is to the live string, so later prints and clears show through it; copy it to keep
// a result.
const std::string& captured_output() { return output; }
int captured_flushes() { return flushes; }
const std::string& captured_trace() { return trace; }

void clear_captured_output()
{
    output.clear();
    trace.clear();
    flushes = 0;
}
