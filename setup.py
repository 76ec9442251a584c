"""Builds pixtv's extension module pixtv._solvers from the C++ sources of
this tree: the numerical core (core/), the TV solvers (tv/) and the Python
host layer of python/src/, its message sink and interrupt hooks among it.

The numerical code must follow the prescribed rounding of every operation:
it is compiled without fused multiply-add contraction, and a build whose
flags would relax IEEE arithmetic (fast-math and its parts: an option of
cmake/refused_rounding_options.txt) is refused.
"""

import os
import sys
import sysconfig
from glob import glob

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

HERE = os.path.dirname(os.path.abspath(__file__))


def rounding_options():
    """The compiler options that change the rounding: the lines of
    cmake/refused_rounding_options.txt, the list every build of the tree
    reads, but for empty ones and those that start with #."""
    with open(os.path.join(HERE, "cmake", "refused_rounding_options.txt"),
              encoding="utf-8") as f:
        lines = [line.strip() for line in f]
    return {line for line in lines if line and not line.startswith("#")}


def refuse_rounding_options():
    """Stops the build when the compiler would get an option that changes
    the rounding, from the environment or from Python's own build flags: a
    word of the flags equal to an option of the list."""
    refused = rounding_options()
    sources = {name: os.environ.get(name, "") for name in ("CFLAGS", "CXXFLAGS", "CPPFLAGS")}
    for name in ("CFLAGS", "OPT", "CCSHARED", "CC", "CXX"):
        sources["Python's " + name] = sysconfig.get_config_var(name) or ""
    for name, flags in sources.items():
        if refused.intersection(flags.split()):
            sys.exit(f"pixtv: {name} holds an option that relaxes IEEE arithmetic ({flags}); "
                     "the solvers need exact IEEE rounding")


def sources(folder, pattern="*.cpp"):
    """Every C++ source of one folder of the tree, in name order (as the
    Octave builds take them)."""
    return sorted(glob(os.path.join(folder, pattern)))


class build_exact(build_ext):
    """build_ext with the compiler's own spelling of the exact-arithmetic
    options."""

    def build_extensions(self):
        msvc = self.compiler.compiler_type == "msvc"
        for ext in self.extensions:
            if msvc:
                ext.extra_compile_args += ["/O2", "/fp:precise"]
            else:
                ext.extra_compile_args += ["-O2", "-ffp-contract=off"]
                # Keeps the options in the module (ELF section
                # .GCC.command.line), where the tests read them.
                if sys.platform.startswith("linux"):
                    ext.extra_compile_args += ["-frecord-gcc-switches"]
        super().build_extensions()


refuse_rounding_options()
# The sources compile in parallel, on as many processes as there are cores
# unless NPY_NUM_BUILD_JOBS says otherwise.
ParallelCompile("NPY_NUM_BUILD_JOBS").install()

extension = Pybind11Extension(
    "pixtv._solvers",
    sources("core") + sources("tv") + sources("python/src"),
    include_dirs=["."],
    # A changed header rebuilds the module too.
    depends=[h for folder in ("core", "tv", "host_shared", "python/src") for h in sources(folder, "*.h")],
    cxx_std=17,
)

# setuptools' build folder is kept apart from a CMake build in build/.
setup(ext_modules=[extension], cmdclass={"build_ext": build_exact},
      options={"build": {"build_base": os.path.join("build-python", "setuptools")}})
