#include "tv/interrupt.h"

#include <csignal>
#include <mutex>

#include "core/host_hooks.h"

// POSIX systems keep a handler's flags and mask beside it; sigaction reads
// and restores all of them, and processes fork. Elsewhere (Windows)
// signal() is all there is, and the previous handler comes back from its
// return value.
#if !defined(_WIN32)
#define PIXTV_HAVE_SIGACTION 1
#include <pthread.h>
#include <signal.h>
#endif

static_assert(std::atomic<int>::is_always_lock_free,
              "continue_flag is written from a signal handler");

std::atomic<int> continue_flag{1};

extern "C" void on_interrupt(int /*signal_number*/)
{
    continue_flag.store(0);
    host_interrupt_signalled();
}

namespace {

std::mutex watch_mutex;
int running_solves = 0;  // guarded by watch_mutex, as is everything below
bool installed = false;  // on_interrupt replaced the handler below

#if PIXTV_HAVE_SIGACTION
struct sigaction previous_action;
bool fork_handlers_registered = false;

// fork() copies only the calling thread. The handlers hold watch_mutex
// across it, so that the child gets it unlocked and the group's state
// whole; in the child the group has no solve left, so it ends there.
void before_fork()
{
    watch_mutex.lock();
}

void after_fork_in_parent()
{
    watch_mutex.unlock();
}

void after_fork_in_child()
{
    if (installed)
        sigaction(SIGINT, &previous_action, nullptr);
    installed = false;
    running_solves = 0;
    continue_flag.store(1);
    watch_mutex.unlock();
}

// Installs on_interrupt unless SIGINT is ignored, keeping what it replaces.
void install()
{
    // Registered by the first solve rather than at load: a module that
    // never solves leaves fork alone. (glibc drops the handlers of a
    // library that is unloaded.)
    if (!fork_handlers_registered)
        fork_handlers_registered =
            pthread_atfork(before_fork, after_fork_in_parent, after_fork_in_child) == 0;
    if (sigaction(SIGINT, nullptr, &previous_action) != 0)
        return;
    const bool ignored =
        (previous_action.sa_flags & SA_SIGINFO) == 0 && previous_action.sa_handler == SIG_IGN;
    if (!ignored)
        installed = std::signal(SIGINT, on_interrupt) != SIG_ERR;
}

void put_back()
{
    sigaction(SIGINT, &previous_action, nullptr);
}
#else
void (*previous_handler)(int) = SIG_ERR;

// signal() cannot read the handler without replacing it: an ignored SIGINT
// is ignored again at once, and continue_flag is stored again afterwards,
// so that a SIGINT of that moment ends nothing.
void install()
{
    previous_handler = std::signal(SIGINT, on_interrupt);
    if (previous_handler == SIG_IGN) {
        std::signal(SIGINT, SIG_IGN);
        continue_flag.store(1);
    } else {
        installed = previous_handler != SIG_ERR;
    }
}

void put_back()
{
    std::signal(SIGINT, previous_handler);
}
#endif

} // namespace

void interrupt_watch_begin()
{
    const std::lock_guard<std::mutex> lock(watch_mutex);
    if (running_solves++ > 0)
        return;
    // Before the handler: a SIGINT of the moment goes to the previous one.
    continue_flag.store(1);
    install();
}

bool interrupt_watch_end()
{
    const std::lock_guard<std::mutex> lock(watch_mutex);
    // Read while this solve is counted: no later group can have stored 1.
    const bool interrupted = continue_flag.load() == 0;
    if (--running_solves > 0)
        return interrupted;
    if (installed)
        put_back();
    installed = false;
    return interrupted;
}
