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

tests=(ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 900)

# The LV2 tests must host the build tree's bundle.  JUCE's LV2 host searches
# ~/.lv2, /usr/local/lib/lv2 and /usr/lib/lv2 before any other folder, and
# lilv keeps the first bundle it finds for a plug-in's URI while it may take
# the UI from another: with a copy installed (by tools/install.sh or the
# Debian package) the tests would host that copy, with the build tree's UI
# beside it.  As root, the tests run in a mount namespace of their own in
# which the installed copies are hidden behind an empty folder.
installed=()
for folder in "$HOME/.lv2" /usr/local/lib/lv2 /usr/lib/lv2; do
    [[ -d "$folder/lumbra.lv2" ]] && installed+=("$folder/lumbra.lv2")
done

if ((${#installed[@]})) && unshare --mount --propagation private true 2>/dev/null; then
    echo "hiding the installed LV2 bundles from the tests: ${installed[*]}"
    empty="$(mktemp -d)"
    status=0
    unshare --mount --propagation private -- bash -c '
        set -e
        empty="$1" count="$2"
        shift 2
        for ((i = 0; i < count; i++)); do mount --bind "$empty" "$1"; shift; done
        exec "$@"' hide "$empty" "${#installed[@]}" "${installed[@]}" "${tests[@]}" || status=$?
    rmdir "$empty"
    exit "$status"
elif ((${#installed[@]})); then
    echo "warning: installed LV2 bundles (${installed[*]}) shadow the build tree's in the LV2 tests" >&2
    "${tests[@]}"
else
    "${tests[@]}"
fi
