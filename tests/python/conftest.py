import os

# The reference matrices are small: BLAS threads only contend with each other, and on a
# busy machine they made the suite several times slower. Must be set before numpy loads.
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import pytest

import _tarnvex_cpp as tv


@pytest.fixture(params=["", "_FP32", "_FP64"])
def alias(request):
    """Looks a precision-free class up under its plain name or one of its precision aliases."""
    return lambda name: getattr(tv, name + request.param)


@pytest.fixture(params=["_FP64", "_FP32"])
def suffix(request):
    """The suffix of one precision set."""
    return request.param


def make_sector(Sector, **fields):
    sector = Sector()
    for name, value in fields.items():
        setattr(sector, name, value)
    return sector
