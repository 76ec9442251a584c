"""Shared fixtures of the Python package's tests.

PIXTV_EMBEDDED_CALLS names the embedded_calls program of a CMake build
(tests/python/embedded_calls there); scripts/run-python-tests sets it. The
comparisons with the modules need it; without it they are skipped.
"""

import os
import sys

import pytest

sys.path.insert(0, os.path.dirname(__file__))

from embedded import call_modules  # noqa: E402


@pytest.fixture(scope="session")
def modules():
    """A function that runs a list of (module, nlhs, inputs) calls on the
    embedded host."""
    runner = os.environ.get("PIXTV_EMBEDDED_CALLS")
    if not runner:
        pytest.skip("PIXTV_EMBEDDED_CALLS is not set (scripts/run-python-tests sets it)")
    return lambda calls: call_modules(runner, calls)


def pytest_report_header(config):
    import pixtv
    return f"pixtv {pixtv.__version__} from {os.path.dirname(pixtv.__file__)}"
