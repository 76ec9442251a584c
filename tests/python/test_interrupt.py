"""Ctrl-C: real SIGINTs sent to Python processes.

A SIGINT ends every running solve, and each of those calls raises
pixtv.Interrupted, a KeyboardInterrupt that holds the iterate at the stop;
a main thread that is not itself solving gets one KeyboardInterrupt, as
for any other code. So loops and pools of solves stop at the first Ctrl-C,
and afterwards Python's own handling is back. A process that ignores
SIGINT keeps its solves to their end."""

import sys
import threading
import time

import pytest

from children import SAY, Child

pytestmark = pytest.mark.skipif(sys.platform == "win32",
                                reason="a console's Ctrl-C cannot be sent to one process there")

ENDLESS = 10**8  # more iterations than any solve here gets through

# What every child has: solve(k) alternates calmpix and fillpix, solve3(k)
# calmpix3 and fillpix3, by default with no end of their own; check() prints
# what an Interrupted holds.
COMMON = SAY + r"""
import os, sys, threading, time
from concurrent.futures import ThreadPoolExecutor
import numpy as np
import pixtv

ENDLESS = 10**8

f = np.random.default_rng(1).random((128, 128))
alpha = 5.0
region = np.zeros(f.shape, bool)
region[40:80, 20:100] = True
volume = np.random.default_rng(2).random((48, 40, 36))
lost = np.zeros(volume.shape, bool)
lost[:, :, 1::2] = True

def solve(k, max_iter=ENDLESS):
    if k % 2:
        return pixtv.fillpix(f, region, tol=-np.inf, max_iter=max_iter)
    return pixtv.calmpix(f, alpha, tol=-np.inf, max_iter=max_iter)

def solve3(k, max_iter=ENDLESS):
    if k % 2:
        return pixtv.fillpix3(volume, lost, tol=-np.inf, max_iter=max_iter, spacing=(1, 1, 2))
    return pixtv.calmpix3(volume, alpha, tol=-np.inf, max_iter=max_iter)

def check(label, e, k, image=f, mask=region):
    # The type, the iterations, then whether the exception of solve(k) (or
    # of solve3(k), with the volume and its mask) is what it should be: a
    # KeyboardInterrupt whose message says so, with a Restoration whose u
    # is a solve's (finite; calmpix's in the ball, fillpix's equal to the
    # image outside the region).
    r = e.result
    sound = (isinstance(e, KeyboardInterrupt) and isinstance(r, pixtv.Restoration)
             and r.u.shape == image.shape and np.isfinite(r.u).all() and np.isfinite(r.gap)
             and f"after {r.iterations} iterations" in str(e) and "result" in str(e))
    if k % 2:
        sound = sound and (r.u[~mask] == image[~mask]).all()
    else:
        sound = sound and np.linalg.norm(r.u - image) <= alpha * (1 + 1e-12)
    say(label, type(e).__name__, r.iterations, sound)

def no_second_interrupt():
    try:
        time.sleep(0.3)
        say("no second KeyboardInterrupt")
    except KeyboardInterrupt:
        say("a second KeyboardInterrupt")

def wait_for_sigint():
    try:
        say("waiting")
        time.sleep(60)
        say("no KeyboardInterrupt")
    except KeyboardInterrupt as e:
        say(type(e).__name__)
"""


def interrupted(words, label):
    """The iterations of a line that check() printed for an Interrupted."""
    assert words[:2] == [label, "Interrupted"] and words[3] == "True", words
    iterations = int(words[2])
    assert 0 <= iterations < ENDLESS
    return iterations


# One long solve on the main thread, four on pool threads, two volume
# solves on pool threads, or one on a pool thread while the main thread runs
# short solves that start and end.
MODES = COMMON + r"""
mode = sys.argv[1]
if mode == "one":
    threading.Timer(0.5, lambda: say("solving")).start()
    try:
        solve(0)
        say("returned")
    except pixtv.Interrupted as e:
        check("call", e, 0)
else:
    count = {"threads": 4, "volumes": 2}.get(mode, 1)
    run = solve3 if mode == "volumes" else solve
    pool = ThreadPoolExecutor(count)
    futures = [pool.submit(run, k) for k in range(count)]
    time.sleep(0.2)
    if mode == "overlapping":
        for k in range(4):
            solve(k, 5)
    say("solving")
    try:
        [future.result() for future in futures]
        say("main went on")
    except KeyboardInterrupt as e:
        say("main", isinstance(e, KeyboardInterrupt))
    pool.shutdown()
    for k, future in enumerate(futures):
        if mode == "volumes":
            check("call", future.exception(), k, volume, lost)
        else:
            check("call", future.exception(), k)
no_second_interrupt()
wait_for_sigint()
"""


@pytest.mark.parametrize("mode, solves", [("one", 1), ("threads", 4), ("overlapping", 1),
                                         ("volumes", 2)])
def test_sigint_ends_the_solves_then_python_has_it_again(mode, solves):
    with Child(MODES, mode) as child:
        child.expect("solving")
        time.sleep(1.0)  # every solve well under way
        child.interrupt()
        if mode != "one":
            assert child.expect("main") == ["main", "True"]
        for _ in range(solves):
            assert interrupted(child.expect("call"), "call") > 0
        child.expect("no second KeyboardInterrupt")
        child.expect("waiting")
        time.sleep(0.2)
        child.interrupt()
        child.expect("KeyboardInterrupt")
        assert child.wait() == 0


# A loop of 40 solves, the first five short; a Ctrl-C stops it in the
# sixth. Written without a test of the results, as a script would be.
LOOP = COMMON + r"""
first = int(sys.argv[1])
done = 0
try:
    for k in range(40):
        say("solving", k)
        solve(first + k, 30 if k < 5 else ENDLESS)
        done += 1
    say("the loop ran to its end")
except pixtv.Interrupted as e:
    say("stopped", k, done)
    check("call", e, first + k)
no_second_interrupt()
"""


@pytest.mark.parametrize("function, first", [("calmpix", 0), ("fillpix", 1)])
def test_one_sigint_stops_a_loop_of_solves(function, first):
    with Child(LOOP, str(first)) as child:
        for k in range(6):
            child.expect(f"solving {k}")
        time.sleep(1.0)
        child.interrupt()
        assert child.expect("stopped") == ["stopped", "5", "5"]
        assert interrupted(child.expect("call"), "call") > 0
        child.expect("no second KeyboardInterrupt")
        assert child.wait() == 0


# The choice of alpha, alone and in calmpix without alpha: a search of
# solves that would not end on their own.
CHOICE = COMMON + r"""
function = sys.argv[1]
say("solving")
try:
    if function == "choose_alpha":
        pixtv.choose_alpha(f, 0.1, tol=-np.inf, max_iter=ENDLESS)
    else:
        pixtv.calmpix(f, sigma=0.1, tol=-np.inf, max_iter=ENDLESS)
    say("returned")
except pixtv.Interrupted as e:
    r = e.result
    say("stopped", str(e).split(":")[0], isinstance(r, pixtv.Restoration)
        and r.u.shape == f.shape and 0 < r.iterations < ENDLESS)
no_second_interrupt()
"""


@pytest.mark.parametrize("function", ["choose_alpha", "calmpix"])
def test_one_sigint_stops_the_choice_of_alpha(function):
    with Child(CHOICE, function) as child:
        child.expect("solving")
        time.sleep(1.0)
        child.interrupt()
        assert child.expect("stopped") == ["stopped", function, "True"]
        child.expect("no second KeyboardInterrupt")
        assert child.wait() == 0


# 120 jobs of a few tenths of a second each on four threads; the main thread
# waits in the pool's map. Every job's outcome is recorded.
THREAD_POOL = COMMON + r"""
CAP = 3000
outcomes = []
def job(k):
    try:
        r = solve(k, CAP)
        outcomes.append("full" if r.iterations == CAP else "TRUNCATED")
    except pixtv.Interrupted as e:
        outcomes.append("interrupted")
        check("job", e, k)
        raise
    if len(outcomes) == 8:
        say("running")
    return r

try:
    with ThreadPoolExecutor(4) as pool:
        list(pool.map(job, range(120)))
    say("the pool ran to its end")
except KeyboardInterrupt as e:
    say("main", isinstance(e, KeyboardInterrupt))
say("outcomes", len(outcomes), outcomes.count("full"), outcomes.count("interrupted"))
no_second_interrupt()
"""


def test_one_sigint_stops_a_thread_pool():
    with Child(THREAD_POOL) as child:
        child.expect("running")
        child.interrupt()
        stopped = 0
        while True:
            words = child.expect("")
            if words[0] != "job":
                break
            interrupted(words, "job")
            stopped += 1
        assert words == ["main", "True"]
        ran, full, cut = (int(x) for x in child.expect("outcomes")[1:])
        assert cut == stopped >= 1
        assert full + cut == ran < 120  # no solve cut short without a word; the rest not run
        child.expect("no second KeyboardInterrupt")
        assert child.wait() == 0


# 120 jobs of a second or two on two worker processes. Each worker is sent
# a SIGINT in its solve; its Interrupted, result included, reaches the
# caller through the pool's map.
PROCESS_POOL = COMMON + r"""
import multiprocessing
from concurrent.futures import ProcessPoolExecutor

CAP = 40000
def job(k):
    say("solving", os.getpid())
    return solve(k, CAP)

with ProcessPoolExecutor(2, mp_context=multiprocessing.get_context("fork")) as pool:
    try:
        list(pool.map(job, range(120)))
        say("the pool ran to its end")
    except pixtv.Interrupted as e:
        check("caller", e, 0)
"""


def test_sigints_to_the_workers_stop_a_process_pool():
    with Child(PROCESS_POOL) as child:
        workers = {int(child.expect("solving")[1]) for _ in range(2)}
        assert len(workers) == 2
        time.sleep(0.5)
        for pid in workers:
            child.interrupt(pid)
        assert interrupted(child.expect("caller", skip="solving"), "caller") > 0
        assert child.wait() == 0


# SIGINT ignored, as under nohup, in a background job or in pool workers
# set up so: solves on the main thread and on four threads, with SIGINTs
# sent all the while.
IGNORED = COMMON + r"""
import signal
signal.signal(signal.SIGINT, signal.SIG_IGN)
CAP = 3000
say("solving")
counts = [solve(k, CAP).iterations for k in range(4)]
with ThreadPoolExecutor(4) as pool:
    counts += [r.iterations for r in pool.map(lambda k: solve(k, CAP), range(8))]
say("done", *counts)
"""


def test_ignored_sigint_ends_no_solve():
    with Child(IGNORED) as child:
        child.expect("solving")
        stop = threading.Event()

        def send():
            while not stop.wait(0.02):
                child.interrupt()

        sender = threading.Thread(target=send)
        sender.start()
        try:
            counts = child.expect("done")[1:]
        finally:
            stop.set()
            sender.join()
        assert counts == ["3000"] * 12
        assert child.wait() == 0
