// The user's interrupt in Python.
//
// While solves run, the solvers' SIGINT handler stands in for Python's (tv/
// interrupt.h). Each SIGINT it takes is passed on to Python as well, as if
// Python's own handler had seen it: the main thread, unless it solves
// itself, gets its KeyboardInterrupt as usual, a blocking call included;
// a solve on the main thread takes it back when it returns
// (take_pending_interrupt). Once the interpreter's exit has begun nothing
// is passed on.
#include "python/src/interrupt_python.h"

#include <pybind11/pybind11.h>

#include <csignal>

#include "core/host_hooks.h"
#include "python/src/unlocked.h"

namespace py = pybind11;

bool host_interrupt_requested()
{
    return false;
}

void host_interrupt_signalled()
{
    if (interpreter_exiting())
        return;
    // Both are safe in a signal handler, without the interpreter's lock.
#if PY_VERSION_HEX >= 0x030A0000
    PyErr_SetInterruptEx(SIGINT);
#else
    PyErr_SetInterrupt();
#endif
}

void raise_pending_signals()
{
    if (PyErr_CheckSignals() != 0)
        throw py::error_already_set();
}

bool take_pending_interrupt()
{
    if (PyErr_CheckSignals() == 0)
        return false;
    if (PyErr_Occurred() != PyExc_KeyboardInterrupt)  // the type raised
        throw py::error_already_set();
    PyErr_Clear();
    return true;
}
