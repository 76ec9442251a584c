#include "tv/interrupt.h"

static_assert(std::atomic<int>::is_always_lock_free,
              "continue_flag is written from a signal handler");

std::atomic<int> continue_flag{1};

extern "C" void on_interrupt(int /*signal_number*/)
{
    continue_flag.store(0);
}
