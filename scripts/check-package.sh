#!/usr/bin/env bash
# Builds the Debian packages from debian/ as a distribution would (dpkg-buildpackage -us -uc -b in
# a clean copy of the tree, so that the checkout stays as it is) and checks them: the two binary
# packages hold what they should, tavrix-cli depends on no Qt library, the programs link the
# shared C++ runtime and carry no path of the build, the desktop entry and the metainfo are
# valid, and lintian finds no error and no warning in the .changes. The packages, the .changes
# and the .buildinfo are left in OUT (default build/debian-packages).
#
# Usage: check-package.sh [OUT]   (DEB_BUILD_OPTIONS, e.g. parallel=N, is passed on)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mkdir -p "${1:-build/debian-packages}" && cd "${1:-build/debian-packages}" && pwd)
version=$(sed -n 's/^project(tavrix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
logged=$(dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
status=0
fail() { echo "check-package: $*" >&2; status=1; }
[ "${logged%-*}" = "$version" ] || fail "debian/changelog is at $logged, the program at $version"

# The tree as git has it (tracked files, changes not yet committed included), else without the
# build folders.
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrix-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
src="$work/tavrix-$version"
mkdir "$src"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z | xargs -0 tar -c --no-recursion -f - | tar -x -C "$src" -f -
else
    tar -c --exclude='./build*' --exclude=./.git -f - . | tar -x -C "$src" -f -
fi
(cd "$src" && dpkg-buildpackage -us -uc -b >"$work/build.log" 2>&1) ||
    { tail -n 60 "$work/build.log" >&2; echo "check-package: dpkg-buildpackage failed" >&2; exit 1; }
changes="$work/tavrix_${logged}_${arch}.changes"
cp "$work"/*.deb "$work"/*.ddeb "$changes" "$work"/*.buildinfo "$out"/ 2>/dev/null || true
cli_deb="$work/tavrix-cli_${logged}_${arch}.deb"
ui_deb="$work/tavrix_${logged}_${arch}.deb"

contains() {  # contains DEB PATH...
    local deb=$1 listing
    shift
    listing=$(dpkg-deb --contents "$deb" | awk '{print $6}')
    for path in "$@"; do
        grep -qx -- "$path" <<<"$listing" || fail "$(basename "$deb") lacks $path"
    done
}
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
contains "$cli_deb" ./usr/bin/tavrix-cli ./usr/share/man/man1/tavrix-cli.1.gz \
    ./usr/lib/$multiarch/tavrix/modules/tavrix-exiv2.so \
    ./usr/lib/$multiarch/tavrix/modules/tavrix-taglib.so \
    ./usr/lib/$multiarch/tavrix/modules/tavrix-poppler.so \
    ./usr/lib/$multiarch/tavrix/modules/tavrix-hash.so \
    ./usr/lib/$multiarch/tavrix/modules/tavrix-icu.so \
    ./usr/share/bash-completion/completions/tavrix-cli \
    ./usr/share/zsh/vendor-completions/_tavrix-cli \
    ./usr/share/fish/vendor_completions.d/tavrix-cli.fish \
    ./usr/share/locale/de/LC_MESSAGES/tavrix.mo ./usr/share/locale/fr/LC_MESSAGES/tavrix.mo \
    ./usr/share/doc/tavrix-cli/copyright ./usr/share/doc/tavrix-cli/changelog.Debian.gz
contains "$ui_deb" ./usr/bin/tavrix ./usr/share/man/man1/tavrix.1.gz \
    ./usr/share/applications/org.example.tavrix.desktop \
    ./usr/share/icons/hicolor/48x48/apps/tavrix.png \
    ./usr/share/icons/hicolor/256x256/apps/tavrix.png \
    ./usr/share/metainfo/org.example.tavrix.metainfo.xml \
    ./usr/share/kio/servicemenus/tavrix-rename.desktop \
    ./usr/share/kio/servicemenus/tavrix-rename-file.desktop \
    ./usr/share/kio/servicemenus/tavrix-rename-selection.desktop \
    ./usr/share/nemo/actions/tavrix.nemo_action \
    ./usr/share/nemo/actions/tavrix-background.nemo_action \
    ./usr/share/nemo/actions/tavrix-file.nemo_action \
    ./usr/share/nemo/actions/tavrix-selection.nemo_action \
    ./usr/share/nautilus-python/extensions/tavrix_menu.py \
    ./usr/share/caja-python/extensions/tavrix_menu.py \
    ./usr/share/doc/tavrix/copyright
if dpkg-deb --contents "$cli_deb" | grep -q '/usr/bin/tavrix$'; then fail "tavrix-cli holds the window"; fi

cli_depends=$(dpkg-deb --field "$cli_deb" Depends)
ui_depends=$(dpkg-deb --field "$ui_deb" Depends)
if grep -qi 'qt' <<<"$cli_depends"; then fail "tavrix-cli depends on Qt: $cli_depends"; fi
grep -q 'libqt6widgets6' <<<"$ui_depends" || fail "no Qt in the window's Depends: $ui_depends"
# The libraries of the modules that read what is inside files, found by dh_shlibdeps in them.
for lib in libexiv2 libtag1 libpoppler-cpp libnettle libxxhash; do
    grep -q "$lib" <<<"$cli_depends" || fail "tavrix-cli does not depend on $lib: $cli_depends"
done
grep -q "tavrix-cli (= $logged)" <<<"$ui_depends" || fail "tavrix does not depend on tavrix-cli: $ui_depends"

# The installed files: the shared C++ runtime, no path of the build folder.
root="$work/root"
dpkg-deb -x "$cli_deb" "$root"
dpkg-deb -x "$ui_deb" "$root"
for program in "$root/usr/bin/tavrix-cli" "$root/usr/bin/tavrix"; do
    needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    grep -qx 'libstdc++.so.6' <<<"$needed" || fail "$(basename "$program") has libstdc++ linked in"
    grep -qx 'libgcc_s.so.1' <<<"$needed" || fail "$(basename "$program") has libgcc linked in"
done
if grep -rlF "$src" "$root" >"$work/paths"; then fail "the build path is in: $(tr '\n' ' ' <"$work/paths")"; fi

desktop-file-validate "$root/usr/share/applications/org.example.tavrix.desktop" || status=1
# Every chosen entry reaches the window: the application and the menus on a selection pass %F.
for menu in applications/org.example.tavrix.desktop kio/servicemenus/tavrix-rename-file.desktop \
    kio/servicemenus/tavrix-rename-selection.desktop nemo/actions/tavrix-file.nemo_action \
    nemo/actions/tavrix-selection.nemo_action; do
    grep -qE '^Exec=tavrix (-- )?%F$' "$root/usr/share/$menu" || fail "$menu does not pass %F"
done
appstreamcli validate --no-net "$root/usr/share/metainfo/org.example.tavrix.metainfo.xml" \
    >/dev/null || fail "the metainfo is not valid"
# The command line of the package renames, undoes and speaks German (the installed catalogue).
sh debian/tests/rename-a-tree "$root/usr/bin/tavrix-cli" >/dev/null || fail "the packaged tavrix-cli fails"

# lintian: no error and no warning (information and overrides aside). It warns that it runs as
# root, which is how CI runs; that line is no finding.
findings=$(lintian --fail-on none "$changes" 2>&1 | grep -E '^[EW]: ' || true)
[ -z "$findings" ] || { fail "lintian reports:"; echo "$findings" >&2; }
[ $status -eq 0 ] && echo "check-package: $(cd "$out" && ls ./*.deb | tr '\n' ' ')built from debian/, complete, tavrix-cli without Qt, lintian-clean"
exit $status
