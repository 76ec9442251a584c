// Hosts that deliver the user's interrupt as SIGINT need no polling.
#include "host/interrupt_hook.h"

bool host_interrupt_requested()
{
    return false;
}
