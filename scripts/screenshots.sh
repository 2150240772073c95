#!/usr/bin/env bash
# Makes docs/page-file.png, page-preview.png, page-result.png and page-report.png: the window
# under Xvfb, previewing and renaming a demo folder in which two new names are taken already.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh xvfb xauth
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target tavrix_screenshots

demo=$(mktemp -d /tmp/tavrix-demo-XXXXXX)
trap 'rm -rf "$demo"' EXIT
mkdir -p "$demo/Holiday 2019/Beach" "$demo/Holiday 2019/Town"
for n in 0001-edit 0002-edit 0003-crop 0004-edit; do : > "$demo/Holiday 2019/IMG_$n.JPG"; done
: > "$demo/Holiday 2019/notes.txt"
: > "$demo/Holiday 2019/edit_0002.JPG"  # taken: IMG_0002-edit.JPG is skipped
: > "$demo/Holiday 2019/crop_0003.JPG"  # and IMG_0003-crop.JPG
cd "$demo/Holiday 2019"
xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb \
    "$OLDPWD/build/scripts/screenshots/tavrix_screenshots" "$demo/Holiday 2019" "$OLDPWD/docs"
echo "Wrote docs/page-file.png, page-preview.png, page-result.png and page-report.png"
