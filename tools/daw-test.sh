#!/usr/bin/env bash
# The real-DAW tier: the built modules (VST3, VST2, LV2) in Ardour 7,
# headless, as a user meets them (tests/daw).
# Usage: bash tools/daw-test.sh   (as root on Debian 12)
#
# It installs Debian's ardour (7.3, about 200 MB with its
# dependencies), configures and builds the build tree as tools/test.sh does,
# builds lumbra_daw_tests and runs it.  It is not part of tools/test.sh or
# CI because
# - Ardour is far larger than everything else the tests need, and
# - Ardour 7.3 itself crashes now and then in its session teardown and its
#   export code, with or without any plug-in (a double free in its export
#   profiles), so a run can fail for reasons of Ardour's own.  The tests keep
#   to what was found reliable: one process per session, every Lua reference
#   dropped before the session is closed, no export.
# A run takes about ten seconds once everything is built.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LUMBRA_BUILD_DIR:-$root/build-test}"
jobs="${LUMBRA_JOBS:-$(nproc)}"

bash "$root/tools/install-packages.sh" ardour

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLUMBRA_BUILD_TESTS=ON
cmake --build "$build" --target lumbra_daw_tests --parallel "$jobs"

# Ardour and the plug-ins run without a display.
unset DISPLAY
"$build/tests/daw/lumbra_daw_tests" "$@"
