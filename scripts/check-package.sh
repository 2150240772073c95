#!/usr/bin/env bash
# Builds the Debian package in the build folder given (default build/) and checks that it holds
# both programs, their manual pages, the completion, the desktop entry, the icon, the metainfo,
# the file managers' menus, the licence and the changelog; validates the desktop entry and the
# metainfo, and runs lintian on the package.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

desktop-file-validate src/ui/org.example.tavrix.desktop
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
for path in ./usr/bin/tavrix ./usr/bin/tavrix-cli ./usr/lib/tavrix/modules/tavrix-exiv2.so \
    ./usr/lib/tavrix/modules/tavrix-taglib.so ./usr/lib/tavrix/modules/tavrix-poppler.so \
    ./usr/lib/tavrix/modules/tavrix-hash.so \
    ./usr/share/man/man1/tavrix.1.gz ./usr/share/man/man1/tavrix-cli.1.gz \
    ./usr/share/bash-completion/completions/tavrix-cli \
    ./usr/share/applications/org.example.tavrix.desktop \
    ./usr/share/icons/hicolor/48x48/apps/tavrix.png \
    ./usr/share/icons/hicolor/256x256/apps/tavrix.png \
    ./usr/share/metainfo/org.example.tavrix.metainfo.xml \
    ./usr/share/doc/tavrix/copyright ./usr/share/doc/tavrix/changelog.gz \
    ./usr/share/kio/servicemenus/tavrix-rename.desktop \
    ./usr/share/nemo/actions/tavrix.nemo_action \
    ./usr/share/nemo/actions/tavrix-background.nemo_action \
    ./usr/share/nautilus-python/extensions/tavrix_menu.py \
    ./usr/share/caja-python/extensions/tavrix_menu.py; do
    grep -qx -- "$path" <<<"$contents" || { echo "check-package: $deb lacks $path" >&2; status=1; }
done
depends=$(dpkg-deb --field "$deb" Depends)
grep -q libqt6widgets6 <<<"$depends" || { echo "check-package: no Qt in Depends: $depends" >&2; status=1; }
logged=$(dpkg-parsechangelog -l packaging/changelog -S Version)
[ "$logged" = "$version" ] || { echo "check-package: packaging/changelog is at $logged, the program at $version" >&2; status=1; }

# lintian: no error and no warning (information and overrides aside). It warns that it runs as
# root, which is how CI runs; that line is no finding.
findings=$(lintian --fail-on none "$deb" 2>&1 | grep -E '^[EW]: ' || true)
[ -z "$findings" ] || { echo "check-package: lintian reports:" >&2; echo "$findings" >&2; status=1; }
[ $status -eq 0 ] && echo "check-package: $deb holds everything and is lintian-clean; desktop entry and metainfo valid"
exit $status
