// Work done with the interpreter's lock released, and the way back.
//
// At interpreter exit, once the exit functions have run, Python ends every
// thread that asks for the lock back by unwinding its stack (pthread_exit
// where there is one). That unwinding aborts the process when it meets a
// frame that cannot be unwound (a destructor, such as that of a lock
// guard, or a noexcept function), and elsewhere drops references without
// the lock. So a thread whose work ends after the exit has begun never asks:
// it waits, holding nothing, until the process ends. An exit function
// registered at import closes the way in, and lets the threads already on
// it through first.
#pragma once

#include <Python.h>

// Takes the lock back with the state PyEval_SaveThread gave; does not
// return in a thread that the interpreter's exit leaves behind.
void relock(PyThreadState* state);

// Calls work() with the lock released and gives its value, the lock held
// again. work must not throw.
template <typename Work>
auto run_unlocked(Work work) -> decltype(work())
{
    PyThreadState* const state = PyEval_SaveThread();
    auto result = work();
    relock(state);
    return result;
}

// For a thread that takes the lock for a moment with PyGILState_Ensure:
// false once the exit has begun (the lock must not be asked for); true
// otherwise, and then lock_taken() follows once PyGILState_Ensure returns.
bool may_take_lock();
void lock_taken();

// True from the start of the interpreter's exit on. Safe in a signal
// handler.
bool interpreter_exiting();

// Registers the exit function (atexit) and, where processes fork, resets
// the count of threads on their way back in a child, which has none.
void watch_interpreter_exit();
