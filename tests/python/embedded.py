"""Calls of the MEX modules on the embedded host, for comparing the Python
package's results with theirs (embedded_calls.cpp reads and writes the
files of doubles made here)."""

import os
import subprocess
import tempfile
from typing import List, NamedTuple

import numpy as np

MODULES = {"calmpix": 0, "fillpix": 1, "ballstep": 2}


class ModuleResult(NamedTuple):
    raised: bool
    outputs: List[np.ndarray]  # as 2-D float64 arrays, the module's shapes
    text: str                  # what the module printed


def _input(value):
    """An input as class, rows, columns and values in column order."""
    a = np.asarray(value)
    if a.ndim == 0:
        a = a.reshape(1, 1)
    elif a.ndim == 1:
        a = a.reshape(-1, 1)
    assert a.ndim == 2
    class_code = 1 if a.dtype == np.int32 else 0
    head = [class_code, a.shape[0], a.shape[1]]
    return np.concatenate([np.array(head, float), a.astype(np.float64).ravel(order="F")])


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
            M, N = (int(x) for x in take(2))
            outputs.append(take(M * N).reshape((M, N), order="F"))
        text = "".join(chr(int(c)) for c in take(int(take(1)[0])))
        out.append(ModuleResult(raised, outputs, text))
    assert position == values.size
    return out
