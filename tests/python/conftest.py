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
