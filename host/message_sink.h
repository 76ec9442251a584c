// The message sink of the numerical core.
//
// The core and the solvers print only through these two functions. Each
// build links one definition: over the MEX API inside a host, over stdio
// without one, or a capturing sink in the tests.
#pragma once

// printf-style; every text carries its own line end.
void host_print(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Makes everything printed so far visible at once.
void host_flush();
