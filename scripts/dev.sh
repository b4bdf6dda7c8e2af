#!/usr/bin/env bash
# One entry point for a fresh machine and for the edit-build-test loop:
#   scripts/dev.sh setup   install system packages, the virtual environment and the build
#   scripts/dev.sh run     setup, then the ground-state example
#   scripts/dev.sh test    setup, then every C++ and Python test
#   scripts/dev.sh ubsan   the array-argument tests on a build with the undefined-behaviour
#                          sanitizer in build/ubsan (run by hand, not in CI)
# Every step is skipped when its inputs have not changed, and the build is incremental.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VENV="$ROOT/.venv"
BUILD_DIR="$ROOT/build/dev"
UBSAN_DIR="$ROOT/build/ubsan"
APT_PACKAGES=(libtrilinos-kokkos-dev libgtest-dev libopenblas-serial-dev)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

python_is_complete() {
  python3 - <<'PY' 2>/dev/null
import ensurepip, os, sysconfig
raise SystemExit(0 if os.path.exists(os.path.join(sysconfig.get_paths()["include"], "Python.h")) else 1)
PY
}

install_system_packages() {
  local missing=()
  for package in "${APT_PACKAGES[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  done
  if ! python_is_complete; then
    missing+=(python3-venv python3-dev)
  fi
  if [ "${#missing[@]}" -gt 0 ]; then
    as_root apt-get update -q
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

install_python_environment() {
  local stamp="$VENV/.requirements.sha256"
  local wanted
  wanted="$(sha256sum "$ROOT/requirements-dev.txt" | cut -d' ' -f1) $(python3 -c 'import sys; print(sys.version)')"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
    return
  fi
  rm -rf "$VENV" "$BUILD_DIR"
  python3 -m venv "$VENV"
  "$VENV/bin/python" -m pip install -q --upgrade pip
  "$VENV/bin/python" -m pip install -q -r "$ROOT/requirements-dev.txt"
  echo "$wanted" > "$stamp"
}

build_and_install() {
  "$VENV/bin/python" -m pip install -q --no-build-isolation --no-deps \
    -C build-dir="$BUILD_DIR" \
    -C cmake.define.TARNVEX_BUILD_TESTS=ON \
    "$ROOT"
}

setup() {
  install_system_packages
  install_python_environment
  build_and_install
}

run_tests() {
  export TARNVEX_KOKKOS_TOOL="$BUILD_DIR/tests/kokkos_tool/libtarnvex_kokkos_tool.so"
  ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)"
  (cd "$ROOT" && "$VENV/bin/python" -m pytest -q "$@")
}

# The sanitized module is installed into its own folder, which the tests find first
# on PYTHONPATH, so the development build and the virtual environment stay as they are.
# pytest captures Python's output only, so the report of a sanitizer that ends the
# process still reaches the terminal.
run_ubsan_tests() {
  "$VENV/bin/python" -m pip install -q --no-build-isolation --no-deps --upgrade \
    --target "$UBSAN_DIR/module" \
    -C build-dir="$UBSAN_DIR/build" \
    -C cmake.define.TARNVEX_SANITIZE_UNDEFINED=ON \
    "$ROOT"
  (cd "$ROOT" && PYTHONPATH="$UBSAN_DIR/module" UBSAN_OPTIONS=print_stacktrace=1 \
    "$VENV/bin/python" -m pytest -q -p no:cacheprovider --capture=sys "${@:-tests/python/test_array_arguments.py}")
}

case "${1:-}" in
  setup) setup ;;
  run) setup; shift; "$VENV/bin/python" "$ROOT/examples/ground_state.py" "$@" ;;
  test) setup; shift; PATH="$VENV/bin:$PATH" run_tests "$@" ;;
  ubsan) install_system_packages; install_python_environment; shift; run_ubsan_tests "$@" ;;
  *) echo "usage: $0 setup|run|test|ubsan [args]" >&2; exit 2 ;;
esac
