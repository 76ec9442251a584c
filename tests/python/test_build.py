"""The installed extension was compiled with the exact-arithmetic options.

GCC and Clang keep the options of a module built with -frecord-gcc-switches
(setup.py adds it on Linux) in its ELF section .GCC.command.line."""

import re
import shutil
import subprocess
import sys

import pytest

from pixtv import _solvers


@pytest.mark.skipif(not sys.platform.startswith("linux") or shutil.which("readelf") is None,
                    reason="the options are recorded in ELF modules, read with readelf")
def test_compile_options():
    dump = subprocess.run(["readelf", "-p", ".GCC.command.line", _solvers.__file__],
                          check=True, capture_output=True, text=True).stdout
    lines = [line for line in dump.splitlines() if "GNU C++" in line or "clang" in line]
    assert lines, dump
    for line in lines:
        assert "-ffp-contract=off" in line
        assert not re.search(r"fast-math|Ofast|unsafe-math|associative-math|reciprocal-math"
                             r"|fp-contract=(fast|on)", line)
