// SIGINT in the tests, on every platform.
//
// Sending this process a real SIGINT from another thread (kill) and seeing a
// handler's flags (sigaction, SA_RESTART) need POSIX signals. Windows has
// only signal() and raise(); the tests that need more are skipped there and
// say why (PIXTV_NO_POSIX_SIGNALS).
#pragma once

#include <csignal>

#if defined(_WIN32)
#define PIXTV_POSIX_SIGNALS 0
#else
#define PIXTV_POSIX_SIGNALS 1
#include <signal.h>
#include <unistd.h>
#endif

#define PIXTV_NO_POSIX_SIGNALS                                                          \
    "needs POSIX signals (kill() to send this process a real SIGINT, sigaction() and " \
    "SA_RESTART for the handler's flags), which this platform lacks"

using sigint_handler = void (*)(int);

// The SIGINT handler now in place. Without sigaction it is read by putting
// it back at once, which is safe only while no other thread installs one.
inline sigint_handler sigint_handler_now()
{
#if PIXTV_POSIX_SIGNALS
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    return now.sa_handler;
#else
    const sigint_handler now = std::signal(SIGINT, SIG_DFL);
    std::signal(SIGINT, now);
    return now;
#endif
}
