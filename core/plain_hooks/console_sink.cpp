// Message sink for builds without a host: standard output.
#include "core/host_hooks.h"

#include <cstdarg>
#include <cstdio>

void host_print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
}

void host_flush()
{
    std::fflush(stdout);
}
