#!/usr/bin/env bash
# Makes docs/page-file.png, page-preview.png, page-result.png and page-report.png: the window
# under Xvfb, previewing and renaming a demo folder in which two new names are taken already;
# then the page "File" in a dark palette and at a desktop scale of 2; then the page "Options" with
# the extended mode on, and the preview it gives.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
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
shots="$root/build/scripts/screenshots/tavrix_screenshots"
for mode in "" --dark --scale2 --options; do
    # A fresh copy of the demo each time: the first pass renames it.
    rm -rf "$demo/run" && cp -a "$demo/Holiday 2019" "$demo/run"
    (cd "$demo/run" &&
        xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb \
            XDG_STATE_HOME="$demo/state" "$shots" "$demo/run" "$root/docs" $mode)
done
echo "Wrote docs/page-file.png, page-preview.png, page-result.png, page-report.png,"
echo "page-file-dark.png, page-file-scale2.png, page-options.png and page-preview-extended.png"
