#!/usr/bin/env bash
# Builds the Debian packages a second time, in a folder of another name and depth, with Debian's
# flags (dpkg-buildpackage), and compares them byte for byte with those of a first build (default
# build/debian-packages, made by scripts/check-package.sh): two builds of one tree must give the
# same packages wherever they are built. On a difference, diffoscope (when installed) says where.
#
# Usage: check-reproducible.sh [FIRST_BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
first=$(cd "${1:-build/debian-packages}" && pwd)
version=$(sed -n 's/^project(tavrix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrix-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
src="$work/elsewhere/a/longer/path/tavrix-$version"
mkdir -p "$src"
git ls-files -z | xargs -0 tar -c --no-recursion -f - | tar -x -C "$src" -f -
(cd "$src" && dpkg-buildpackage -us -uc -b >"$work/build.log" 2>&1) ||
    { tail -n 40 "$work/build.log" >&2; echo "check-reproducible: the second build failed" >&2; exit 1; }
status=0
compared=0
for deb in "$work"/elsewhere/a/longer/path/*.deb; do
    name=$(basename "$deb")
    if [ ! -f "$first/$name" ]; then
        echo "check-reproducible: $name is not in $first" >&2
        status=1
        continue
    fi
    compared=$((compared + 1))
    if ! cmp -s "$deb" "$first/$name"; then
        echo "check-reproducible: $name differs between the two builds" >&2
        command -v diffoscope >/dev/null && diffoscope "$first/$name" "$deb" | head -n 80 >&2
        status=1
    fi
done
[ $compared -gt 0 ] || { echo "check-reproducible: nothing to compare" >&2; status=1; }
[ $status -eq 0 ] && echo "check-reproducible: $compared packages built in two folders are identical"
exit $status
