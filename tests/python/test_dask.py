"""A stack of images restored with Dask on a local cluster of two worker
processes, as the README shows it: the results equal serial calls bit for
bit."""

import numpy as np
import pytest

import pixtv
from layouts import same_bits

da = pytest.importorskip("dask.array")
distributed = pytest.importorskip("dask.distributed")


def restore(block):
    """The images of one chunk, each restored with alpha chosen from it."""
    return np.stack([pixtv.calmpix(image).u for image in block])


# Debian's tornado warns of its own use of make_current as the cluster starts.
@pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")
def test_a_stack_on_a_local_cluster_equals_serial_calls():
    rng = np.random.default_rng(5)
    g = np.kron([[0.2, 0.8], [0.8, 0.2]], np.ones((24, 20)))
    frames = np.stack([g + s * rng.standard_normal(g.shape)
                       for s in (0.05, 0.08, 0.1, 0.15, 0.2, 0.12)])
    serial = np.stack([pixtv.calmpix(frame).u for frame in frames])
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        assert len(client.scheduler_info()["workers"]) == 2
        stack = da.from_array(frames, chunks=(1, -1, -1))  # whole images per chunk
        restored = stack.map_blocks(restore, dtype=np.float64).compute()
    assert same_bits(restored, serial)
