#!/usr/bin/env bash
# Installs what is missing, builds Tavrix and opens its window.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh build-essential cmake ninja-build pkg-config g++ qt6-base-dev \
    xdg-utils fonts-dejavu-core

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIX_TESTS=OFF -DTAVRIX_BENCH=OFF
cmake --build build -j "$(nproc)" --target tavrix tavrix-cli

exec build/src/ui/tavrix
