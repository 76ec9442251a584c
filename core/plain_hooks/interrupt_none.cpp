// Hosts that deliver the user's interrupt as SIGINT need no polling, and
// the solves take it for themselves.
#include "core/host_hooks.h"

bool host_interrupt_requested()
{
    return false;
}

void host_interrupt_signalled()
{
}
