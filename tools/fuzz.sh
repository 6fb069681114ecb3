#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and AddressSanitizer and runs
# each for a bounded time on a copy of its seed corpus (tests/fuzz/corpus).
# Any finding (a crash, a sanitizer report, a broken property) fails the run;
# libFuzzer leaves the input that found it in the artifact folder named at the
# end, and that input belongs in the corpus as a regression case once mended.
#
# Usage: bash tools/fuzz.sh               (as root on Debian 12)
#   LUMBRA_FUZZ_SECONDS=60   time per target
#   LUMBRA_FUZZ_TARGETS="lumbra_state_fuzzer ..."   which targets to run
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LUMBRA_BUILD_DIR:-$root/build-fuzz}"
seconds="${LUMBRA_FUZZ_SECONDS:-60}"
targets="${LUMBRA_FUZZ_TARGETS:-lumbra_state_fuzzer lumbra_vst3_state_fuzzer}"
jobs="${LUMBRA_JOBS:-$(nproc)}"

bash "$root/tools/install-packages.sh" clang libclang-rt-14-dev

CC=clang CXX=clang++ cmake -S "$root" -B "$build" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLUMBRA_SANITIZE=address \
    -DLUMBRA_FUZZ=ON \
    -DLUMBRA_BUILD_TESTS=OFF \
    -DLUMBRA_BUILD_BENCHMARKS=OFF
# shellcheck disable=SC2086
cmake --build "$build" --parallel "$jobs" --target $targets

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
# The targets and the plug-in module share AddressSanitizer's runtime as a
# shared library, which must be loaded before every other library.
asan_runtime="$(clang++ -print-file-name=libclang_rt.asan-x86_64.so)"
artifacts="$build/fuzz-findings"
mkdir -p "$artifacts"
failed=0

for target in $targets; do
    corpus="$(mktemp -d)"
    cp "$root/tests/fuzz/corpus/$target/"* "$corpus/"

    echo "=== $target: ${seconds} s"
    if ! LD_PRELOAD="$asan_runtime" "$build/tests/fuzz/$target" "$corpus" \
            -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=4096 \
            -print_final_stats=1 -artifact_prefix="$artifacts/$target-"; then
        echo "=== $target found a fault: see $artifacts"
        failed=1
    fi
    rm -rf "$corpus"
done

exit "$failed"
