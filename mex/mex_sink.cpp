// Message sink of the modules: the core's texts go to the host console
// through mexPrintf, and a flush asks the host to show them at once.
#include "core/host_hooks.h"

#include <cstdarg>
#include <string>

#include "mex.h"

#include "host_shared/format_text.h"

void host_print(const char* format, ...)
{
    // mexPrintf takes no va_list, so the text is formatted here and handed
    // over as one string.
    va_list args;
    va_start(args, format);
    const std::string text = format_text(format, args);
    va_end(args);
    if (!text.empty())
        mexPrintf("%s", text.c_str());
}

void host_flush()
{
    // The status says only whether the command ran; a console without
    // graphics still shows the text, so there is nothing to act on.
    (void)mexEvalString("drawnow;");
}
