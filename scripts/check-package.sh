#!/usr/bin/env bash
# Builds the Debian package in the build folder given (default build/) and checks that it holds
# both programs, their manual pages, the completion, the desktop entry, the icon, the metainfo
# and the licence; validates the desktop entry and the metainfo.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

desktop-file-validate src/ui/tavrix.desktop
appstreamcli validate --no-net "$build/src/ui/org.example.tavrix.metainfo.xml"

# The completion offers the options, and folders for FOLDER.
offered=$(bash -c 'source src/cli/tavrix-cli.bash; COMP_WORDS=(tavrix-cli --ver); COMP_CWORD=1
                   _tavrix_cli; echo "${COMPREPLY[*]}"')
[ "$offered" = "--verbose --version" ] || { echo "check-package: completion offers '$offered'" >&2; exit 1; }

cmake --build "$build" --target package >/dev/null
version=$(sed -n 's/^project(tavrix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb="$build/tavrix_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "check-package: $deb was not made" >&2; exit 1; }

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
status=0
for path in ./usr/bin/tavrix ./usr/bin/tavrix-cli \
    ./usr/share/man/man1/tavrix.1 ./usr/share/man/man1/tavrix-cli.1 \
    ./usr/share/bash-completion/completions/tavrix-cli \
    ./usr/share/applications/tavrix.desktop \
    ./usr/share/icons/hicolor/48x48/apps/tavrix.png \
    ./usr/share/icons/hicolor/256x256/apps/tavrix.png \
    ./usr/share/metainfo/org.example.tavrix.metainfo.xml \
    ./usr/share/doc/tavrix/copyright; do
    grep -qx -- "$path" <<<"$contents" || { echo "check-package: $deb lacks $path" >&2; status=1; }
done
depends=$(dpkg-deb --field "$deb" Depends)
grep -q libqt6widgets6 <<<"$depends" || { echo "check-package: no Qt in Depends: $depends" >&2; status=1; }
[ $status -eq 0 ] && echo "check-package: $deb holds everything; desktop entry and metainfo valid"
exit $status
