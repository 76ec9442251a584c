"""Processes around solves: a fork while solves run on threads, and the
interpreter's exit while daemon threads solve."""

import os
import subprocess
import sys
import time

import pytest

from children import PROLOGUE, SAY, Child

SOLVES = SAY + r"""
import os, sys, threading, time
import numpy as np
import pixtv

f = np.random.default_rng(1).random((128, 128))
region = np.zeros(f.shape, bool)
region[40:80, 20:100] = True
"""

# Three threads in solves that nothing but a SIGINT ends; the main thread
# forks. The child solves, is sent a SIGINT in a solve and one outside, and
# solves again; the parent then ends its own solves with a SIGINT.
FORK = SOLVES + r"""
stopped = []
def long_solve(k):
    try:
        pixtv.calmpix(f, 5.0, tol=-np.inf, max_iter=10**8) if k % 2 else \
            pixtv.fillpix(f, region, tol=-np.inf, max_iter=10**8)
    except pixtv.Interrupted:
        stopped.append(k)
threads = [threading.Thread(target=long_solve, args=(k,)) for k in range(3)]
for t in threads:
    t.start()
time.sleep(0.5)
child = os.fork()
if child == 0:
    try:
        say("child full", pixtv.calmpix(f, 5.0, tol=-np.inf, max_iter=200).iterations,
            pixtv.fillpix(f, region, tol=-np.inf, max_iter=200).iterations)
        say("child solving", os.getpid())
        try:
            pixtv.calmpix(f, 5.0, tol=-np.inf, max_iter=10**8)
            say("child returned")
        except pixtv.Interrupted as e:
            say("child Interrupted", e.result.iterations)
        try:
            say("child waiting")
            time.sleep(60)
            say("child no KeyboardInterrupt")
        except KeyboardInterrupt:
            say("child KeyboardInterrupt")
        say("child full", pixtv.calmpix(f, 5.0, tol=-np.inf, max_iter=200).iterations,
            pixtv.fillpix(f, region, tol=-np.inf, max_iter=200).iterations)
    finally:
        os._exit(0)
os.waitpid(child, 0)
try:
    os.kill(os.getpid(), signal.SIGINT)
    for t in threads:
        t.join()
except KeyboardInterrupt:
    pass
for t in threads:
    t.join()
say("parent stopped", len(stopped))
"""


@pytest.mark.skipif(not hasattr(os, "fork"), reason="needs os.fork")
def test_a_child_forked_during_threaded_solves_solves_and_is_interrupted_afresh():
    with Child(FORK) as parent:
        assert parent.expect("child full") == ["child", "full", "200", "200"]
        pid = int(parent.expect("child solving")[2])
        time.sleep(1.0)
        parent.interrupt(pid)
        iterations = int(parent.expect("child Interrupted")[2])
        assert 0 < iterations < 10**8
        parent.expect("child waiting")
        time.sleep(0.3)
        parent.interrupt(pid)
        parent.expect("child KeyboardInterrupt")
        assert parent.expect("child full") == ["child", "full", "200", "200"]
        assert parent.expect("parent stopped") == ["parent", "stopped", "3"]
        assert parent.wait() == 0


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
