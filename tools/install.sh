#!/usr/bin/env bash
# Installs what is needed, builds the plug-ins in Release mode and installs
# them.  Usage: bash tools/install.sh   (as root on Debian 12)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LUMBRA_BUILD_DIR:-$root/build}"
jobs="${LUMBRA_JOBS:-$(nproc)}"

bash "$root/tools/install-packages.sh"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DLUMBRA_BUILD_TESTS=OFF -DLUMBRA_BUILD_BENCHMARKS=OFF
cmake --build "$build" --parallel "$jobs"
cmake --install "$build"
