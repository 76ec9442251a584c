// What the numerical core needs from its host: a message sink, an
// interrupt poll and a way to pass a SIGINT on.
//
// The core and the solvers print only through host_print and host_flush,
// ask for the user's interrupt only through host_interrupt_requested, and
// tell the host of a SIGINT only through host_interrupt_signalled.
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

// Called by the solvers' SIGINT handler (tv/interrupt.h) after it has
// stored 0 into continue_flag: a host whose own code must see the signal as
// well passes it on. Runs in a signal handler, so it may only make calls
// that are safe there. The plain definition and the MEX hosts' do nothing:
// their solves take the interrupt for themselves.
void host_interrupt_signalled();
