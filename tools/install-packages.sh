#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, test and benchmark the
# plug-in, and any further packages named as arguments (tools/fuzz.sh names
# clang's).  Run as root.  Safe to run again: apt skips what is installed.
set -euo pipefail

packages=(
    build-essential cmake pkg-config git patch
    juce-modules-source fst-dev
    libasound2-dev libjack-jackd2-dev libfreetype-dev zlib1g-dev
    libx11-dev libxext-dev libxcursor-dev libxinerama-dev libxrandr-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth
    fonts-dejavu-core libpng-dev libjpeg-dev
    libflac-dev
    # The Debian package: the package test checks it with lintian (which
    # runs `file`) and its manual pages with man-db's man.
    file lintian man-db
    # The stand-alone application's desktop entry is checked with
    # desktop-file-validate; its window is driven with xdotool and shown
    # under an XSETTINGS manager (xsettingsd).
    desktop-file-utils xdotool xsettingsd
    # The LV2 bundle's metadata test: lv2_validate (lv2-dev, with sordi's
    # sord_validate) and lv2info (lilv-utils).
    lv2-dev sordi lilv-utils
    "$@"
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if ((${#missing[@]})); then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
fi
