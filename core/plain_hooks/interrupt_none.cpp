// Hosts that deliver the user's interrupt as SIGINT need no polling.
#include "core/host_hooks.h"

bool host_interrupt_requested()
{
    return false;
}
