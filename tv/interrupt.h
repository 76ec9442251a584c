// The interrupt flag shared by all TV solves of one module.
//
// 1 means go on, 0 means stop at the next stopping test. on_interrupt,
// installed for SIGINT while any solve runs, stores 0.
//
// Solves may run on several threads at once (a host that releases its own
// lock during a solve). They share one SIGINT handler: the first solve to
// start stores 1 and installs on_interrupt, the last one to end puts back
// the handler that was there before. A SIGINT therefore ends every solve
// that is running when it arrives, and every solve that starts while one of
// those still runs.
//
// A process that ignores SIGINT (nohup, a background job, pool workers set
// up so) keeps ignoring it: when SIGINT is ignored as the first solve of a
// group starts, the group leaves it so and no SIGINT ends its solves.
//
// Where processes fork (POSIX), a child starts afresh: none of the parent's
// solves runs in it, so it gets the SIGINT disposition from before they
// started and a flag of 1, whatever the parent's threads were doing.
#pragma once

#include <atomic>

extern std::atomic<int> continue_flag;

extern "C" void on_interrupt(int signal_number);

// A solve begins: on the first of a group of overlapping solves, store 1
// into continue_flag and install on_interrupt for SIGINT (unless SIGINT is
// ignored).
void interrupt_watch_begin();

// A solve ends: on the last of the group, put back the SIGINT handler (and,
// where the platform keeps them, its flags and mask) from before the first.
// Returns true when a SIGINT reached on_interrupt while this solve was part
// of the group (continue_flag is 0), whether or not the solve stopped on it.
bool interrupt_watch_end();
