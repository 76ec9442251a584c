// Message sink of the modules: the core's texts go to the host console
// through mexPrintf, and a flush asks the host to show them at once.
#include "host/message_sink.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "mex.h"

void host_print(const char* format, ...)
{
    // mexPrintf takes no va_list, so the text is formatted here and handed
    // over as one string.
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length > 0) {
        std::vector<char> text(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        mexPrintf("%s", text.data());
    }
    va_end(args);
}

void host_flush()
{
    // The status says only whether the command ran; a console without
    // graphics still shows the text, so there is nothing to act on.
    (void)mexEvalString("drawnow;");
}
