"""The installed extension was compiled with the exact-arithmetic options.

GCC and Clang keep the options of a module built with -frecord-gcc-switches
(setup.py adds it on Linux) in its ELF section .GCC.command.line."""

import os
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


SETUP = os.path.join(os.path.dirname(__file__), "..", "..", "setup.py")


@pytest.mark.parametrize("variable, flags", [("CFLAGS", "-O2 -ffast-math"),
                                             ("CXXFLAGS", "-Ofast"),
                                             ("CPPFLAGS", "-funsafe-math-optimizations"),
                                             ("CFLAGS", "-ffp-contract=fast"),
                                             ("CXXFLAGS", "-ffinite-math-only"),
                                             ("CFLAGS", "-fno-signed-zeros"),
                                             ("CXXFLAGS", "-ffp-model=fast")])
def test_build_refuses_rounding_options(variable, flags):
    """A build whose flags would relax IEEE arithmetic stops before it
    compiles anything, and says why."""
    env = dict(os.environ, **{variable: flags})
    r = subprocess.run([sys.executable, SETUP, "--name"], env=env, capture_output=True,
                       text=True, cwd=os.path.dirname(SETUP))
    assert r.returncode != 0
    assert f"pixtv: {variable} holds an option that relaxes IEEE arithmetic ({flags})" in r.stderr


def test_one_version():
    """The package, its metadata and the CMake project carry one version."""
    root = os.path.dirname(SETUP)
    with open(os.path.join(root, "pyproject.toml")) as f:
        declared = re.search(r'^version = "([^"]+)"', f.read(), re.M).group(1)
    with open(os.path.join(root, "CMakeLists.txt")) as f:
        project = re.search(r"project\(pixtv VERSION (\S+)", f.read()).group(1)
    import pixtv
    assert pixtv.__version__ == declared == project


@pytest.mark.skipif(shutil.which("cmake") is None or shutil.which("objdump") is None,
                    reason="the check reads the disassembly with objdump, run by cmake")
def test_no_fused_multiply_add():
    """No fused multiply-add instruction in the installed extension (the
    check of the build's libraries and modules, cmake/)."""
    check = os.path.join(os.path.dirname(SETUP), "cmake", "check_no_fused_multiply_add.cmake")
    r = subprocess.run(["cmake", "-DOBJDUMP=objdump", f"-DOBJECTS={_solvers.__file__}",
                        "-P", check], capture_output=True, text=True)
    assert r.returncode == 0, r.stdout + r.stderr
