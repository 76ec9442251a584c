"""pixtv.Interrupted: what the image and volume solvers raise when Ctrl-C ends
a solve."""

from ._result import Restoration


class Interrupted(KeyboardInterrupt):
    """Ctrl-C (SIGINT) ended a solve of calmpix, fillpix, calmpix3 or fillpix3.

    A KeyboardInterrupt, so that Ctrl-C stops a loop, a script or a pool of
    solves as it stops any other Python code; the work done is kept in
    ``result``.

    Attributes
    ----------
    result : Restoration
        The solve at the stop: its iterate u (the u that the same call with
        max_iter = result.iterations returns), the number of completed
        iterations and the last duality gap.

    Examples
    --------
    A loop that keeps, on Ctrl-C, the frames restored so far and the one
    it was working on:

    >>> import numpy as np, pixtv
    >>> frames = [np.linspace(0, 1, 64).reshape(8, 8)] * 3
    >>> restored = []
    >>> try:
    ...     for f in frames:
    ...         restored.append(pixtv.calmpix(f, 0.5).u)
    ... except pixtv.Interrupted as stop:
    ...     restored.append(stop.result.u)
    >>> len(restored)
    3
    """

    __module__ = "pixtv"  # as it is known and pickled

    def __init__(self, message, result):
        super().__init__(message)
        self.result = result

    def __reduce__(self):
        # Pickled with its result, e.g. from a worker process of a pool.
        return type(self), (self.args[0], self.result)


def interrupted(function, u, iterations, gap):
    """The Interrupted for a solve of `function` that Ctrl-C ended (the
    extension module raises it)."""
    result = Restoration(u, int(iterations), gap)
    return Interrupted(f"{function}: interrupted by Ctrl-C (SIGINT) after {result.iterations} "
                       f"iterations, at gap {gap:.6g}; the iterate, the iterations and the gap "
                       f"at the stop are in this exception's result", result)
