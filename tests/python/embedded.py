"""Calls of the MEX modules on the embedded host, for comparing the Python
package's results with theirs (embedded_calls.cpp reads and writes the
files of doubles made here)."""

import os
import subprocess
import tempfile
from typing import List, NamedTuple

import numpy as np

MODULES = {"calmpix": 0, "fillpix": 1, "ballstep": 2, "calmpix3": 3, "fillpix3": 4}


class ModuleResult(NamedTuple):
    raised: bool
    outputs: List[np.ndarray]  # as float64 arrays of the module's shapes (2-D or more)
    text: str                  # what the module printed


def _input(value):
    """An input as class, number of dimensions, dimensions and values in
    column order."""
    a = np.asarray(value)
    if a.ndim == 0:
        a = a.reshape(1, 1)
    elif a.ndim == 1:
        a = a.reshape(-1, 1)
    class_code = 1 if a.dtype == np.int32 else 0
    head = [class_code, a.ndim, *a.shape]
    return np.concatenate([np.array(head, float), a.astype(np.float64).ravel(order="F")])


def module_list(mask, list_class):
    """find(mask) as the module gets it: 1-based, in column order."""
    return (np.flatnonzero(mask.ravel(order="F")) + 1).astype(list_class)


def call_modules(runner, calls):
    """Runs calls, a list of (module name, nlhs, inputs), on the embedded
    host; inputs are int32 arrays (class int32) or anything else NumPy makes
    a float64 array of. Returns one ModuleResult per call."""
    parts = [np.array([len(calls)], float)]
    for module, nlhs, inputs in calls:
        parts.append(np.array([MODULES[module], nlhs, len(inputs)], float))
        parts.extend(_input(v) for v in inputs)
    with tempfile.TemporaryDirectory() as folder:
        requests = os.path.join(folder, "requests.bin")
        results = os.path.join(folder, "results.bin")
        np.concatenate(parts).astype("=f8").tofile(requests)
        subprocess.run([runner, requests, results], check=True)
        values = np.fromfile(results, dtype="=f8")

    position = 0

    def take(count):
        nonlocal position
        chunk = values[position:position + count]
        assert chunk.size == count, "the results file ends early"
        position += count
        return chunk

    out = []
    for _ in calls:
        raised = bool(take(1)[0])
        outputs = []
        for _ in range(int(take(1)[0])):
            dims = tuple(int(x) for x in take(int(take(1)[0])))
            outputs.append(take(int(np.prod(dims))).reshape(dims, order="F"))
        text = "".join(chr(int(c)) for c in take(int(take(1)[0])))
        out.append(ModuleResult(raised, outputs, text))
    assert position == values.size
    return out
