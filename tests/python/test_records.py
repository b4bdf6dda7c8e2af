"""Sector and Device records."""
import pytest

import _tarnvex_cpp as tv

SECTOR_FIELDS = [
    ("use_sz", False), ("sz2", 0), ("use_nup", False), ("use_ndn", False), ("nup", 0),
    ("ndn", 0), ("use_n", False), ("n", 0), ("use_nb", False), ("nb", 0),
]


def test_new_sector_is_all_false_and_zero(alias):
    sector = alias("Sector")()
    assert [(name, getattr(sector, name)) for name, _ in SECTOR_FIELDS] == SECTOR_FIELDS
    for name, default in SECTOR_FIELDS:
        value = True if default is False else -7
        setattr(sector, name, value)
        assert getattr(sector, name) is value or getattr(sector, name) == value


@pytest.mark.parametrize(
    "text,device_id",
    [("cpu", 0), ("", 0), ("gpu", 0), ("cuda:3", 3), ("cpu:2", 2), ("gpu:2", 2), (":2", 2), ("x: 7abc", 7),
     ("a: \t-12", -12), ("b:+5", 5), ("c:2147483647", 2147483647), ("c:-2147483648", -2147483648),
     ("c:0000000000000000000000042", 42), ("CPU", 0), ("a:1:2", 1)],
)
def test_device_from_string(alias, text, device_id):
    assert alias("Device")(text).id == device_id


@pytest.mark.parametrize("value", [0, 5, -1, 2**31 - 1, -(2**31)])
def test_device_from_int(alias, value):
    assert alias("Device")(value).id == value


def test_device_defaults_and_statics(alias):
    Device = alias("Device")
    device = Device()
    assert device.id == 0
    for holder in (Device, device):
        assert holder.is_gpu_build() is False
        assert holder.backend_name() == "serial"
        assert holder.gpu_count() == 0
