"""Solves on several threads at once: the interpreter's lock is released
during a solve, and each result has the bits of the same solve run alone."""

import threading
from concurrent.futures import ThreadPoolExecutor

import numpy as np

import pixtv
from layouts import make_image, same_bits


def jobs():
    """Eight different solves of different images: both schedules, both
    inpainting modes and ballstep."""
    out = []
    for k in range(2):
        f = make_image(160 + k, 144 - k, seed=20 + k)
        region = np.random.default_rng(k).random(f.shape) < 0.2
        g = f.ravel()[:5000] - 0.5
        out += [
            lambda f=f: pixtv.calmpix(f, 4.0, tol=0, max_iter=120),
            lambda f=f: pixtv.calmpix(f.T, 4.0, tol=0, max_iter=120, schedule="linear"),
            lambda f=f, r=region: pixtv.fillpix(f, r, tol=0, max_iter=120),
            lambda f=f, r=region: pixtv.fillpix(f, r, data_radius=2.0, max_iter=120),
            lambda g=g: pixtv.ballstep(g, g * g - 0.1, 1.0),
        ]
    return out


def results_bits_equal(a, b):
    if isinstance(a, np.ndarray):
        return same_bits(a, b)
    return same_bits(a.u, b.u) and a.iterations == b.iterations and same_bits(a.gap, b.gap)


def test_four_threads_give_the_serial_bits():
    todo = jobs()
    serial = [job() for job in todo]
    with ThreadPoolExecutor(4) as pool:
        for _ in range(3):
            parallel = list(pool.map(lambda job: job(), todo))
            assert all(results_bits_equal(a, b) for a, b in zip(serial, parallel))


def test_the_lock_is_released_during_a_solve():
    """While one thread solves, another runs Python code: the main thread's
    counter moves on between the start and the end of the solve."""
    f = make_image(512, 512, seed=4)
    counter = [0]
    seen = {}
    done = threading.Event()

    def solve():
        seen["before"] = counter[0]
        pixtv.calmpix(f, 10.0, tol=0, max_iter=150)
        seen["after"] = counter[0]
        done.set()

    worker = threading.Thread(target=solve)
    worker.start()
    while not done.is_set():
        counter[0] += 1
    worker.join()
    assert seen["after"] - seen["before"] > 1000


def test_warnings_from_threads_are_whole_lines(capsys):
    """ballstep's warning, written from threads that hold the lock only for
    the write, arrives once per call, each line whole."""
    g, lam = np.array([0.0, 1.0]), np.array([0.0, 1.0])  # the inaccurate case
    with ThreadPoolExecutor(4) as pool:
        xs = list(pool.map(lambda _: pixtv.ballstep(g, lam, 10.0), range(16)))
    alone = pixtv.ballstep(g, lam, 10.0)
    assert all(same_bits(x, alone) for x in xs)
    lines = capsys.readouterr().err.splitlines()
    assert lines == ["Inaccurate TRP solution. Proceed with care. "] * 17
