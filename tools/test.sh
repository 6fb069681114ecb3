#!/usr/bin/env bash
# Installs what is needed, builds every test and runs them all.
# Usage: bash tools/test.sh   (as root on Debian 12)
#
# LUMBRA_SANITIZE=address,undefined or =thread builds the suite with those
# sanitizers into its own build folder (used by CI).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
sanitize="${LUMBRA_SANITIZE:-}"
build="${LUMBRA_BUILD_DIR:-$root/build-test${sanitize:+-${sanitize//,/-}}}"
jobs="${LUMBRA_JOBS:-$(nproc)}"

bash "$root/tools/install-packages.sh"

build_type=Release
[[ -n "$sanitize" ]] && build_type=RelWithDebInfo

cmake -S "$root" -B "$build" \
    -DCMAKE_BUILD_TYPE="$build_type" \
    -DLUMBRA_SANITIZE="$sanitize" \
    -DLUMBRA_BUILD_TESTS=ON \
    -DLUMBRA_BUILD_BENCHMARKS="$([[ -z "$sanitize" ]] && echo ON || echo OFF)"
cmake --build "$build" --parallel "$jobs"

# The editor tests open real windows: give them a display.
source "$root/tools/start-xvfb.sh"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan-suppressions.txt}"

ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 900
