// What the numerical core needs from its host: a message sink and an
// interrupt poll.
//
// The core and the solvers print only through host_print and host_flush,
// and ask for the user's interrupt only through host_interrupt_requested.
// Each build links one definition of each: over the MEX API inside a host,
// a host's own interrupt query, the plain ones of core/plain_hooks/ (stdio,
// no interrupt source), or a capturing sink and a scripted interrupt in the
// tests.
#pragma once

// printf-style; every text carries its own line end.
void host_print(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Makes everything printed so far visible at once.
void host_flush();

// A host's own interrupt, polled at every stopping test of a TV solve.
//
// Some hosts take SIGINT on a thread of their own and keep the user's
// interrupt as pending state, so a signal handler never sees it. The plain
// definition answers false; a host's one answers true (and consumes the
// request) when the user asked to interrupt.
bool host_interrupt_requested();
