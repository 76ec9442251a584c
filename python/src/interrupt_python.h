// Python's pending signals around a solve, as the main thread meets them
// between two statements; on another thread both do nothing
// (interrupt_python.cpp says how a SIGINT becomes pending there).
#pragma once

// Before a solve: what the handlers of the signals that came raise (a
// Ctrl-C just before the call: KeyboardInterrupt) is raised here.
void raise_pending_signals();

// After a solve: runs the handlers of the signals that came. What they
// raise is raised, except a plain KeyboardInterrupt, which is taken and
// answered true: the call then raises pixtv.Interrupted instead.
bool take_pending_interrupt();
