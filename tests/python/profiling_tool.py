"""Runs a script in a fresh process under the test build's Kokkos profiling tool."""
import os
import subprocess
import sys

import pytest

TOOL = os.environ.get("TARNVEX_KOKKOS_TOOL", "")
needs_tool = pytest.mark.skipif(not os.path.exists(TOOL),
                                reason="needs the test build's profiling tool: set TARNVEX_KOKKOS_TOOL to the path of "
                                       "its libtarnvex_kokkos_tool.so (scripts/dev.sh test sets it)")


def tool_events(script, tmp_path):
    """The tool's log lines: "init", "finalize", "allocate <label>", "parallel_for <label>" ..."""
    log = tmp_path / "events.log"
    env = {k: v for k, v in os.environ.items() if not k.startswith("KOKKOS_")}
    env.update(KOKKOS_PROFILE_LIBRARY=TOOL, TARNVEX_TOOL_LOG=str(log))
    subprocess.run([sys.executable, "-c", script], check=True, env=env)
    return log.read_text().splitlines()
