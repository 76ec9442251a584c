/*
 * Counts polls down: armed with 2, it answers false, then true, then false until armed again.
 */
#include "tests/support/interrupt_at_poll.h"

#include "core/host_hooks.h"

namespace {

int polls_left = 0;

} // namespace

void interrupt_at_poll(int poll)
{
    polls_left = poll;
}

bool host_interrupt_requested()
{
    if (polls_left == 0)
        return false;
    return --polls_left == 0;
}

void host_interrupt_signalled()
{
}
