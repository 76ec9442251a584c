"""Ctrl-C: a real SIGINT sent to a Python process ends the running solves
early, each call returning its current iterate; a second SIGINT afterwards
raises KeyboardInterrupt as usual."""

import os
import signal
import subprocess
import sys
import threading
import time

import pytest

pytestmark = pytest.mark.skipif(sys.platform == "win32",
                                reason="a console's Ctrl-C cannot be sent to one process there")

MAX_ITER = 10**7

# The child: solves that would run for hours unless interrupted. It prints
# "solving" once they run, then the iterations of each call and whether
# its iterate lies in the ball, then waits for the second SIGINT.
CHILD = r"""
import signal, sys, threading, time
from concurrent.futures import ThreadPoolExecutor
import numpy as np
import pixtv

# As in an interactive session (a shell may start a job with SIGINT ignored).
signal.signal(signal.SIGINT, signal.default_int_handler)
mode = sys.argv[1]
f = np.random.default_rng(1).random((256, 256))
alpha = 10.0
volume = np.random.default_rng(2).random((48, 40, 36))

def long_solve(k):
    if mode == "volumes":
        if k % 2:
            lost = np.zeros(volume.shape, bool)
            lost[:, :, 1::2] = True
            return pixtv.fillpix3(volume, lost, tol=0, max_iter=MAX_ITER, spacing=(1, 1, 2))
        return pixtv.calmpix3(volume, alpha, tol=0, max_iter=MAX_ITER)
    if k % 2:
        region = np.zeros(f.shape, bool)
        region[100:150, 50:200] = True
        return pixtv.fillpix(f, region, tol=0, max_iter=MAX_ITER)
    return pixtv.calmpix(f, alpha, tol=0, max_iter=MAX_ITER)

if mode == "one":
    threading.Timer(0.5, lambda: print("solving", flush=True)).start()
    results = [long_solve(0)]
elif mode in ("threads", "volumes"):
    count = 4 if mode == "threads" else 2
    with ThreadPoolExecutor(count) as pool:
        futures = [pool.submit(long_solve, k) for k in range(count)]
        time.sleep(0.5)
        print("solving", flush=True)
        results = [future.result() for future in futures]
else:  # "overlapping": short solves start and end while a long one runs
    with ThreadPoolExecutor(1) as pool:
        future = pool.submit(long_solve, 0)
        time.sleep(0.2)
        for _ in range(3):
            pixtv.calmpix(f, alpha, max_iter=5)
        print("solving", flush=True)
        results = [future.result()]

print("returned", *[r.iterations for r in results], flush=True)
print("in the ball",
      all(np.linalg.norm(r.u - (volume if mode == "volumes" else f)) <= alpha * (1 + 1e-12)
          for r in results[::2]), flush=True)
try:
    print("waiting", flush=True)
    time.sleep(120)
    print("no KeyboardInterrupt", flush=True)
except KeyboardInterrupt:
    print("KeyboardInterrupt", flush=True)
""".replace("MAX_ITER", str(MAX_ITER))


def expect_line(child, start):
    line = child.stdout.readline()
    assert line.startswith(start), f"expected {start!r}, got {line!r}"
    return line.split()


@pytest.mark.parametrize("mode, solves", [("one", 1), ("threads", 4), ("overlapping", 1),
                                         ("volumes", 2)])
def test_sigint_ends_the_solves_then_interrupts_python(mode, solves):
    child = subprocess.Popen([sys.executable, "-c", CHILD, mode], stdout=subprocess.PIPE,
                             text=True, env=dict(os.environ))
    watchdog = threading.Timer(120, child.kill)
    watchdog.start()
    try:
        expect_line(child, "solving")
        time.sleep(1.0)  # every solve well under way
        child.send_signal(signal.SIGINT)
        iterations = [int(x) for x in expect_line(child, "returned")[1:]]
        assert len(iterations) == solves
        assert all(0 < it < MAX_ITER for it in iterations), iterations
        assert expect_line(child, "in the ball") == ["in", "the", "ball", "True"]
        expect_line(child, "waiting")
        time.sleep(0.2)
        child.send_signal(signal.SIGINT)
        expect_line(child, "KeyboardInterrupt")
        assert child.wait() == 0
    finally:
        watchdog.cancel()
        child.kill()
        child.wait()
        child.stdout.close()
