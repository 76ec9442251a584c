#include "python/src/unlocked.h"

#include <pybind11/pybind11.h>

#include <atomic>
#include <chrono>
#include <thread>

#if !defined(_WIN32)
#include <pthread.h>
#endif

namespace py = pybind11;

namespace {

// A thread on its way back counts itself in `returning` before it looks at
// `exiting`; the exit function sets `exiting` before it looks at
// `returning`. So either the thread sees the exit and stays out, or the
// exit function sees the thread and waits until it has the lock.
std::atomic<int> returning{0};
std::atomic<bool> exiting{false};
// The thread that runs the exit (and may still call in, from a finaliser).
std::atomic<unsigned long> exit_thread{0};

bool left_behind()
{
    return exiting.load() && PyThread_get_thread_ident() != exit_thread.load();
}

[[noreturn]] void wait_for_process_end()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

void on_interpreter_exit()
{
    exit_thread.store(PyThread_get_thread_ident());
    exiting.store(true);
    while (returning.load() > 0) {
        Py_BEGIN_ALLOW_THREADS
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Py_END_ALLOW_THREADS
    }
}

#if !defined(_WIN32)
void after_fork_in_child()
{
    returning.store(0);
    exiting.store(false);
}
#endif

}  // namespace

void relock(PyThreadState* state)
{
    returning.fetch_add(1);
    if (left_behind()) {
        returning.fetch_sub(1);
        wait_for_process_end();
    }
    PyEval_RestoreThread(state);
    returning.fetch_sub(1);
}

bool may_take_lock()
{
    returning.fetch_add(1);
    if (!left_behind())
        return true;
    returning.fetch_sub(1);
    return false;
}

void lock_taken()
{
    returning.fetch_sub(1);
}

bool interpreter_exiting()
{
    return exiting.load();
}

void watch_interpreter_exit()
{
    // A new interpreter in the same process (embedding) starts afresh.
    exiting.store(false);
    py::module_::import("atexit").attr("register")(py::cpp_function(&on_interpreter_exit));
#if !defined(_WIN32)
    static const bool fork_handler = pthread_atfork(nullptr, nullptr, after_fork_in_child) == 0;
    (void)fork_handler;
#endif
}
