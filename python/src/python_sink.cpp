// Message sink of the Python package: the core's texts (the trust-region
// warnings) go to Python's sys.stderr, where a script, a terminal and a
// notebook all show them.
//
// The solvers run with the interpreter's lock released, also on several
// threads at once, so the sink takes the lock for the time of one write;
// once the interpreter's exit has begun it must not (unlocked.h), and the
// text goes to C's stderr. Writing to sys.stderr raises nothing: a failed
// write loses the text.
#include <Python.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/host_hooks.h"
#include "host_shared/format_text.h"
#include "python/src/unlocked.h"

namespace {

// Calls sys.stderr.<method>(text) (flush without text); C's stderr when
// sys.stderr is missing or None, as under pythonw or a closed stream.
void call_stderr(const char* method, const char* text)
{
    if (!Py_IsInitialized() || !may_take_lock()) {
        if (text != nullptr)
            std::fputs(text, stderr);
        return;
    }
    const PyGILState_STATE gil = PyGILState_Ensure();
    lock_taken();
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyObject* stream = PySys_GetObject("stderr");  // borrowed
    if (stream == nullptr || stream == Py_None) {
        if (text != nullptr)
            std::fputs(text, stderr);
    } else {
        PyObject* result = text != nullptr ? PyObject_CallMethod(stream, method, "s", text)
                                           : PyObject_CallMethod(stream, method, nullptr);
        Py_XDECREF(result);
        PyErr_Clear();
    }
    PyErr_Restore(type, value, traceback);
    PyGILState_Release(gil);
}

}  // namespace

void host_print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = format_text(format, args);
    va_end(args);
    if (!text.empty())
        call_stderr("write", text.c_str());
}

void host_flush()
{
    call_stderr("flush", nullptr);
}
