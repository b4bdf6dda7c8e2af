"""Ctrl-C during any long call: KeyboardInterrupt arrives at once, nothing is left behind, and the
process goes on with the same bits as a fresh one.

Each case runs in a child process (interrupted_calls.py) that is sent SIGINT a second into
a call which would run for tens of seconds or more uninterrupted. The children run a few at a
time, and a fresh child per case makes the small call that the interrupted one makes after it.
"""
import pathlib
import signal
import subprocess
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import pytest

from interrupted_calls import CASES

CHILD = pathlib.Path(__file__).with_name("interrupted_calls.py")
SIGNAL_AFTER = 1.0
# A bound on behaviour, not on speed: one product or a millisecond of other work is all that
# may pass before the call stops, and the uninterrupted calls run ten times as long and more.
ANSWER_WITHIN = 2.0
# Single precision takes the same paths; these cover the product and every other kind of beat.
SINGLE_PRECISION_CASES = ["assembly", "continued_fraction_coeffs", "davidson_lowest, large projected matrix",
                          "time_evolve", "ftlm_sample", "ftlm_evaluate_sweep"]
RUNS = [(name, "_FP64") for name in CASES] + [(name, "_FP32") for name in SINGLE_PRECISION_CASES]


def child(*arguments):
    return subprocess.Popen([sys.executable, "-W", "error::RuntimeWarning", str(CHILD), *arguments],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def line_within(process, seconds):
    """The child's next line, or "" if it has not said one within the seconds (it is then killed)."""
    deadline = threading.Timer(seconds, process.kill)
    deadline.start()
    line = process.stdout.readline()
    deadline.cancel()
    return line


def finished(process, **outcome):
    # Read line by line: the lines already taken may have buffered the next one.
    outcome.update(fingerprint=line_within(process, 120), errors=process.stderr.read(), returncode=process.wait())
    return outcome


def interrupted(name, suffix):
    """What the child said after SIGINT and how many seconds it took, then the rest of its output."""
    with child(name, suffix) as process:
        ready = line_within(process, 120)
        time.sleep(SIGNAL_AFTER)
        process.send_signal(signal.SIGINT)
        sent = time.monotonic()
        said = line_within(process, ANSWER_WITHIN)
        return finished(process, ready=ready, said=said, seconds=time.monotonic() - sent)


def fresh(name, suffix):
    with child(name, suffix, "fresh") as process:
        return finished(process)


@pytest.fixture(scope="module")
def outcomes():
    with ThreadPoolExecutor(4) as pool:
        after_interrupt = {run: pool.submit(interrupted, *run) for run in RUNS}
        in_fresh_process = {run: pool.submit(fresh, *run) for run in RUNS}
        return {run: (after_interrupt[run].result(), in_fresh_process[run].result()) for run in RUNS}


@pytest.mark.parametrize("run", RUNS, ids=[f"{name} {suffix}" for name, suffix in RUNS])
def test_ctrl_c_stops_the_call_and_the_process_goes_on(outcomes, run):
    after, reference = outcomes[run]
    assert reference["returncode"] == 0, reference["errors"]
    assert after["ready"] == "ready\n", after["errors"]
    assert after["said"] == "interrupted\n", after
    assert after["seconds"] < ANSWER_WITHIN
    assert after["returncode"] == 0, after["errors"]
    # nanobind reports at exit any instance left behind, such as a half-built Hamiltonian.
    assert after["errors"] == ""
    assert after["fingerprint"] == reference["fingerprint"]
