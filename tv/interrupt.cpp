#include "tv/interrupt.h"

#include <csignal>
#include <mutex>

// POSIX systems keep a handler's flags and mask beside it; sigaction reads
// and restores all of them. Elsewhere (Windows) signal() is all there is,
// and the previous handler comes back from its return value.
#if !defined(_WIN32)
#define PIXTV_HAVE_SIGACTION 1
#endif

static_assert(std::atomic<int>::is_always_lock_free,
              "continue_flag is written from a signal handler");

std::atomic<int> continue_flag{1};

extern "C" void on_interrupt(int /*signal_number*/)
{
    continue_flag.store(0);
}

namespace {

std::mutex watch_mutex;
int running_solves = 0;  // guarded by watch_mutex

#if PIXTV_HAVE_SIGACTION
struct sigaction previous_action;
bool have_previous = false;
#else
void (*previous_handler)(int) = SIG_ERR;
#endif

} // namespace

void interrupt_watch_begin()
{
    const std::lock_guard<std::mutex> lock(watch_mutex);
    if (running_solves++ > 0)
        return;
    continue_flag.store(1);
#if PIXTV_HAVE_SIGACTION
    have_previous = sigaction(SIGINT, nullptr, &previous_action) == 0;
    std::signal(SIGINT, on_interrupt);
#else
    previous_handler = std::signal(SIGINT, on_interrupt);
#endif
}

void interrupt_watch_end()
{
    const std::lock_guard<std::mutex> lock(watch_mutex);
    if (--running_solves > 0)
        return;
#if PIXTV_HAVE_SIGACTION
    if (have_previous)
        sigaction(SIGINT, &previous_action, nullptr);
#else
    if (previous_handler != SIG_ERR)
        std::signal(SIGINT, previous_handler);
#endif
}
