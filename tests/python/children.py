"""Python child processes that a test drives by their output lines and real
signals: the interrupt, fork and exit tests run their solves in them."""

import os
import signal
import subprocess
import sys
import threading

# As in an interactive session: a shell may start a job with SIGINT
# ignored, and Python then leaves it so.
PROLOGUE = "import signal; signal.signal(signal.SIGINT, signal.default_int_handler)\n"

# say(*words) for a child's script: one whole line in one write, whichever
# thread or process says it.
SAY = r"""
import sys, threading
said = threading.Lock()
def say(*words):
    with said:
        sys.stdout.write(" ".join(str(w) for w in words) + "\n")
        sys.stdout.flush()
"""


class Child:
    """python -c script args..., its output read line by line; killed after
    `limit` seconds (a hung child, or a solve that nothing ended)."""

    def __init__(self, script, *args, limit=120):
        self.process = subprocess.Popen([sys.executable, "-c", PROLOGUE + script, *args],
                                        stdout=subprocess.PIPE, text=True)
        self.seen = []
        self._watchdog = threading.Timer(limit, self.process.kill)
        self._watchdog.start()

    def expect(self, start, skip=None):
        """The words of the next line, which must start with `start`; lines
        that start with `skip` are passed over."""
        while True:
            line = self.process.stdout.readline()
            self.seen.append(line)
            if skip is None or not line.startswith(skip):
                break
        assert line.startswith(start), f"expected {start!r}, got {line!r} after {self.seen}"
        return line.split()

    def interrupt(self, pid=None):
        """A real SIGINT to the child, or to the process pid."""
        if pid is None:
            self.process.send_signal(signal.SIGINT)
        else:
            os.kill(pid, signal.SIGINT)

    def wait(self):
        """The exit status, once the child has ended."""
        return self.process.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self._watchdog.cancel()
        self.process.kill()
        self.process.wait()
        self.process.stdout.close()
