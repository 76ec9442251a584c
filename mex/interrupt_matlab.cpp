// The user's interrupt inside MATLAB, which keeps Ctrl-C as a pending flag
// that modules poll through its utility library. The flag is cleared once
// taken, so that the solve ends early and the statement still completes.
#include "core/host_hooks.h"

extern "C" bool utIsInterruptPending();
extern "C" bool utSetInterruptPending(bool pending);

bool host_interrupt_requested()
{
    if (!utIsInterruptPending())
        return false;
    utSetInterruptPending(false);
    return true;
}

// The solves take a SIGINT that reaches their handler for themselves, as
// they take MATLAB's pending interrupt.
void host_interrupt_signalled()
{
}
