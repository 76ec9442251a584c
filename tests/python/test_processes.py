"""Processes around solves: the interpreter's exit while daemon threads
solve."""

import subprocess
import sys

import pytest

from children import PROLOGUE

SOLVES = r"""
import os, sys, threading, time
import numpy as np
import pixtv

said = threading.Lock()
def say(*words):  # one whole line in one write, whichever thread or process says it
    with said:
        sys.stdout.write(" ".join(str(w) for w in words) + "\n")
        sys.stdout.flush()

f = np.random.default_rng(1).random((128, 128))
region = np.zeros(f.shape, bool)
region[40:80, 20:100] = True
"""

# Daemon threads solve on while the main thread ends the program: short
# solves one after another (each takes the interpreter's lock back), a
# solve that would never end, an inpainting and ballstep.
EXIT = SOLVES + r"""
def again_and_again(solve):
    while True:
        solve()
jobs = [lambda: pixtv.calmpix(f, 5.0, tol=0, max_iter=20),
        lambda: pixtv.calmpix(f, 5.0, tol=0, max_iter=10**8),
        lambda: pixtv.fillpix(f, region, tol=0, max_iter=20),
        lambda: pixtv.ballstep(f.ravel() - 0.5, f.ravel(), 1.0)]
for job in jobs:
    threading.Thread(target=again_and_again, args=(job,), daemon=True).start()
time.sleep(0.5)
say("exiting")
sys.exit(int(sys.argv[1]))
"""


@pytest.mark.parametrize("status", [0, 0, 0, 3])
def test_exit_with_daemon_threads_in_solves_keeps_pythons_status(status):
    run = subprocess.run([sys.executable, "-c", PROLOGUE + EXIT, str(status)],
                         capture_output=True, text=True, timeout=120)
    assert run.stdout == "exiting\n"
    assert "terminate" not in run.stderr and "Fatal" not in run.stderr, run.stderr
    assert run.returncode == status, run.stderr
