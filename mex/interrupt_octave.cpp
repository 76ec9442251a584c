// The user's interrupt inside Octave.
//
// Octave keeps SIGINT away from the thread it calls modules on: another
// thread takes the signal and only marks a signal as caught; the interpreter
// turns that into a pending interrupt the next time it checks, and then
// aborts the statement. The handler a solve installs therefore never runs.
// Here the stopping test asks Octave instead, and takes the interrupt for
// itself: the solve ends early, the statement completes with its outputs,
// and later interrupts reach Octave as usual.
#include "core/host_hooks.h"

#include <quit.h>  // Octave's interrupt state

bool host_interrupt_requested()
{
    if (octave_interrupt_state > 0) {
        octave_interrupt_state = 0;
        return true;
    }
    if (octave_signal_caught == 0)
        return false;
    // Let Octave handle what its signal thread recorded. Other signals are
    // dealt with there as usual; an interrupt comes back as an exception,
    // which is taken here instead of aborting the caller's statement.
    try {
        octave_quit();
    } catch (const octave::interrupt_exception&) {
        octave_interrupt_state = 0;
        return true;
    }
    return false;
}

// The solves take a SIGINT that reaches their handler for themselves, as
// they take Octave's interrupt.
void host_interrupt_signalled()
{
}
