"""Curve databases on a PostgreSQL server."""
# SPDX-License-Identifier: MIT
import socket

import numpy as np
import pytest

import pelmora
import server as own_server
from conftest import STAND, measured

pytestmark = pytest.mark.skipif(bool(own_server.lack()), reason=own_server.lack())
RUNS = [("1001", "Mineral spirit"), ("1002", "Glycol mix")]


@pytest.fixture(scope="module")
def server():
    started = own_server.Server()
    yield started
    started.stop()


@pytest.fixture
def address(server):
    return server.new_database()


def test_a_calibration_has_the_numbers_of_a_file(address, tmp_path):
    with pelmora.create(address) as db, pelmora.create(tmp_path / "curves.db") as file:
        ours, theirs = (each.calibrate("M1", stand=STAND, runs=RUNS, operator="Ada") for each in (db, file))
        assert list(ours.meter.series) == list(theirs.meter.series) and ours.failed == theirs.failed
        for name, series in theirs.meter.series.items():
            assert np.array_equal(ours.meter.series[name].curve.table, series.curve.table)
            assert ours.meter.series[name].points.to_dict() == series.points.to_dict()
    with pelmora.open(address, mode="r") as db:
        curve = db.meter("M1").series["Rotor A"].curve
        assert np.array_equal(curve.table, theirs.fits["Rotor A"].curve.table)
        with pytest.raises(pelmora.Unusable, match='mode="w"'):
            db.register("M2")


def test_a_day_s_work_is_the_same_as_with_a_file(address):
    with pelmora.create(address, user="Ada") as db:
        series = db.register("M1").add_series("K", *measured())
        series.fit()
        series.exclude(part=1, number=3, reason="air in the line")
        assert series.curve.stale
        series.fit()
        assert series.sign_off("Ada").valid
        db.restore(db.history(series="K")[0])
        assert not db.refit(jobs=1).failed
        with pelmora.open(address) as other:
            assert [meter.serial for meter in other.meters()] == ["M1"]
            with pytest.raises(pelmora.NotFound, match="M1"):
                other.meter("M2")
        with pytest.raises(pelmora.Exists):
            pelmora.create(address)


def secrets_in(error):
    """Where an exception repeats the password, written plainly or as an address has it."""
    said = [str(error), repr(error), error.what, error.where, error.remedy, repr(error.__dict__)]
    return [text for text in said if "hush" in text or "4711" in text]


def test_the_password_is_shown_nowhere(address):
    with pelmora.create(address) as db:
        for shown in (db.location, repr(db), repr(db.register("M1")), db.register("M1").to_json()):
            assert "hush" not in shown
        with pytest.raises(pelmora.Exists) as caught:
            pelmora.create(address)
        assert not secrets_in(caught.value)


@pytest.mark.parametrize("right, wrong, advice", [
    ("hush%40", "hush%41", "Check the user and the password"), ("//lab:", "//nobody:", "Check the user and the password"),
    ("?host=", "?host=/nowhere", "Check the address, the user"), ("@/lab", "@/other", "Check the address, the user")],
    ids=["wrong password", "wrong user", "no server", "no database"])
def test_an_address_that_leads_nowhere_says_so_without_the_password(address, right, wrong, advice):
    with pytest.raises(pelmora.Unusable) as caught:
        pelmora.open(address.replace(right, wrong))
    assert isinstance(caught.value, OSError) and advice in str(caught.value)
    assert "the server has to run" in caught.value.remedy and "psql" in caught.value.remedy
    assert not secrets_in(caught.value)


def test_a_server_that_refuses_connections_is_unusable():
    with socket.socket() as closed:
        closed.bind(("127.0.0.1", 0))  # and not listening
        port = closed.getsockname()[1]
        with pytest.raises(pelmora.Unusable) as caught:
            pelmora.open(f"postgresql://lab:hush4711@127.0.0.1:{port}/curves")
    assert str(port) in str(caught.value) and not secrets_in(caught.value)


@pytest.mark.parametrize("function", ["open", "create"])
def test_control_c_ends_the_wait_for_a_server_that_never_answers(interrupted, function):
    """Without an answer to the signal, the wait would last longer than the time limit of the test."""
    with socket.socket() as silent:
        silent.bind(("127.0.0.1", 0))
        silent.listen()  # the system accepts for it
        address = f"postgresql://lab@127.0.0.1:{silent.getsockname()[1]}/curves?connect_timeout=3600"
        interrupted(f"pelmora.{function}({address!r})")


def test_a_database_that_nobody_has_made_a_curve_database_says_so(address):
    with pytest.raises(pelmora.Error, match="(?i)create") as caught:
        pelmora.open(address)
    assert not secrets_in(caught.value)
