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


ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
SETUP = os.path.join(ROOT, "setup.py")


def rounding_options():
    """The options of cmake/refused_rounding_options.txt, the list every
    build reads: its lines but for empty ones and those that start with #."""
    with open(os.path.join(ROOT, "cmake", "refused_rounding_options.txt"),
              encoding="utf-8") as f:
        lines = [line.strip() for line in f]
    return [line for line in lines if line and not line.startswith("#")]


ROUNDING_OPTIONS = rounding_options()


@pytest.mark.skipif(not sys.platform.startswith("linux") or shutil.which("readelf") is None,
                    reason="the options are recorded in ELF modules, read with readelf")
def test_compile_options():
    dump = subprocess.run(["readelf", "-p", ".GCC.command.line", _solvers.__file__],
                          check=True, capture_output=True, text=True).stdout
    lines = [line for line in dump.splitlines() if "GNU C++" in line or "clang" in line]
    assert lines, dump
    for line in lines:
        words = line.split()
        assert "-ffp-contract=off" in words
        assert not set(words) & set(ROUNDING_OPTIONS), line


def run_setup(**flags):
    env = dict(os.environ, **flags)
    return subprocess.run([sys.executable, SETUP, "--name"], env=env, capture_output=True,
                          text=True, cwd=os.path.dirname(SETUP))


@pytest.mark.parametrize("variable, option",
                         [(("CFLAGS", "CXXFLAGS", "CPPFLAGS")[k % 3], option)
                          for k, option in enumerate(ROUNDING_OPTIONS)],
                         ids=ROUNDING_OPTIONS)
def test_build_refuses_rounding_options(variable, option):
    """A build whose flags would relax IEEE arithmetic stops before it
    compiles anything, and says why: every option of the list, in each of
    the environment's flag variables in turn."""
    flags = f"-O2 {option} -g"
    r = run_setup(**{variable: flags})
    assert r.returncode != 0
    assert f"pixtv: {variable} holds an option that relaxes IEEE arithmetic ({flags})" in r.stderr


def test_build_takes_flags_close_to_refused_ones():
    """An option is refused as a whole word only."""
    r = run_setup(CFLAGS="-O2 -fno-fast-math -ffp-contract=off",
                  CXXFLAGS="-fno-associative-math -Ofast2", CPPFLAGS="-DOfast")
    assert r.returncode == 0, r.stderr
    assert r.stdout.strip() == "pixtv"


def test_one_version():
    """The installed package and its wheel's metadata carry the tree's one
    version, VERSION (which build.one_version checks against CMake's
    project version and the README, and the Octave package's test against
    its DESCRIPTION)."""
    from importlib import metadata
    import pixtv
    with open(os.path.join(ROOT, "VERSION"), encoding="utf-8") as f:
        version = f.read().strip()
    assert re.fullmatch(r"[0-9]+(\.[0-9]+)*", version), version
    assert pixtv.__version__ == version
    assert metadata.version("pixtv") == version
    dist = metadata.distribution("pixtv")
    assert dist.metadata["Version"] == version
    # The installed metadata is the wheel's: the distribution's files are
    # those of the imported package.
    assert os.path.samefile(dist.locate_file("pixtv/__init__.py"), pixtv.__file__)


def test_license():
    """The wheel carries the tree's LICENSE, and its metadata names it."""
    from importlib import metadata
    dist = metadata.distribution("pixtv")
    with open(os.path.join(ROOT, "LICENSE"), encoding="utf-8") as f:
        assert dist.read_text("LICENSE") == f.read()
    assert dist.metadata["License"] == "MIT"
    assert "License :: OSI Approved :: MIT License" in dist.metadata.get_all("Classifier")


@pytest.mark.skipif(shutil.which("cmake") is None or shutil.which("objdump") is None,
                    reason="the check reads the disassembly with objdump, run by cmake")
def test_no_fused_multiply_add():
    """No fused multiply-add instruction in the installed extension (the
    check of the build's libraries and modules, cmake/)."""
    check = os.path.join(ROOT, "cmake", "check_no_fused_multiply_add.cmake")
    r = subprocess.run(["cmake", "-DOBJDUMP=objdump", f"-DOBJECTS={_solvers.__file__}",
                        "-P", check], capture_output=True, text=True)
    assert r.returncode == 0, r.stdout + r.stderr
