#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test in two configurations:
#   build/       g++, optimised with debug info; then the Debian packages are built from debian/
#                (twice, in two folders: they must be identical) and checked
#   build-asan/  clang with AddressSanitizer + UndefinedBehaviorSanitizer, plus the libFuzzer run
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh build-essential cmake ninja-build pkg-config g++ clang \
    libgtest-dev libbenchmark-dev qt6-base-dev qt6-tools-dev qt6-l10n-tools \
    libpcre2-dev libexiv2-dev libunistring-dev libicu-dev libtag1-dev libpoppler-cpp-dev nettle-dev libxxhash-dev libx11-dev \
    qt6-translations-l10n gettext fonts-dejavu-core \
    dpkg-dev debhelper pkgconf desktop-file-utils appstream zsh fish \
    ntfs-3g exfat-fuse exfatprogs dosfstools fusefat btrfs-progs xfsprogs fuse3 libfuse3-dev \
    xvfb openbox x11-utils xdotool dbus at-spi2-core strace python3-pyatspi python3-nautilus python3-caja lintian
# The tools that make and read the test files of names from inside the files: photos, movies,
# songs of each format, documents, hashes (tests/cli/content_tools_test.py).
bash scripts/deps.sh exiv2 ffmpeg flac vorbis-tools python3-mutagen id3v2 poppler-utils qpdf \
    xxhash
# The sanitizer and fuzzer runtime of the clang that is installed, whichever version that is.
bash scripts/deps.sh "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIX_TESTS=ON -DTAVRIX_BENCH=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
# The Debian packages, built from debian/ in a clean copy of the tree as a distribution builds
# them: their contents, dependencies (no Qt for tavrix-cli) and lintian checked; then built again
# in another folder, which must give the same bytes.
DEB_BUILD_OPTIONS="parallel=$jobs" bash scripts/check-package.sh build/debian-packages
DEB_BUILD_OPTIONS="parallel=$jobs" bash scripts/check-reproducible.sh build/debian-packages

CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DTAVRIX_SANITIZE=ON -DTAVRIX_FUZZ=ON -DTAVRIX_BENCH=OFF
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "All tests passed in both configurations."
