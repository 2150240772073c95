#!/usr/bin/env bash
# Installs what is missing, builds Tavrix and opens its window on your home folder (never on this
# repository: a first "Execute" there would rename the project's own files).
# Builds in build-app/, apart from the test command's folders, so neither reconfigures the other.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh build-essential cmake ninja-build pkg-config g++ qt6-base-dev \
    libpcre2-dev libexiv2-dev libunistring-dev libicu-dev libtag1-dev libpoppler-cpp-dev nettle-dev libxxhash-dev \
    qt6-tools-dev qt6-l10n-tools qt6-translations-l10n gettext xdg-utils fonts-dejavu-core

cmake -S . -B build-app -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIX_TESTS=OFF \
    -DTAVRIX_BENCH=OFF
# Everything, so that "sudo cmake --install build-app" finds the icons and the catalogues too.
cmake --build build-app -j "$(nproc)"

exec build-app/src/ui/tavrix "$HOME"
