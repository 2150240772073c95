#!/usr/bin/env bash
# Installs what is missing, builds Tavrix and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh build-essential cmake ninja-build pkg-config g++ qt6-base-dev \
    libgtest-dev xdg-utils fonts-dejavu-core

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIX_BENCH=OFF
cmake --build build -j "$(nproc)"

if [ -x build/src/ui/tavrix ]; then
    exec build/src/ui/tavrix
fi
echo "Tavrix is built. The window is not there yet; the pattern library and its tests are."
