// Console and error exit of the embedded host. What modules print is kept
// for the tests, together with the flush points ("drawnow;"), shown as "|F|"
// in the trace as in the capture sink of the unit tests.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "host_shared/format_text.h"
#include "tests/embedded_host/host_state.h"
#include "tests/embedded_host/mex_host.h"

namespace {

std::string output;
std::string trace;
int flushes = 0;

}  // namespace

extern "C" {

int mexPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = format_text(format, args);
    va_end(args);
    output += text;
    trace += text;
    return static_cast<int>(text.size());
}

// Only "drawnow;" is understood: it makes printed output visible, which here
// means counting a flush. Anything else fails with a nonzero status.
int mexEvalString(const char* command)
{
    if (std::strcmp(command, "drawnow;") != 0)
        return 1;
    ++flushes;
    trace += "|F|";
    return 0;
}

void mexErrMsgIdAndTxt(const char* id, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string message = format_text(format, args);
    va_end(args);
    throw host_error{id, message};
}

}  // extern "C"

const std::string& mex_host_output() { return output; }
const std::string& mex_host_trace() { return trace; }
int mex_host_flushes() { return flushes; }

void mex_host_clear_output()
{
    output.clear();
    trace.clear();
    flushes = 0;
}
