#!/usr/bin/env bash
# Renames on a FUSE mount where every metadata operation waits (bench/latencyfs.c, a stand-in for
# a network share), where tavrix-cli keeps moves in flight in several folders at once, against
# the same run made one folder at a time (TAVRIX_IN_FLIGHT=1) on a second mount of an identical
# tree: the output line for line, the tree afterwards, the journal's moves (in each folder in the
# same order), and the undo must all be the same. Then the same on a mount that refuses
# RENAME_NOREPLACE (as sshfs does), and a run killed mid-way, which the undo takes back whole.
#
# Usage: inflight.sh TAVRIX_CLI SOURCE_DIR
# Needs root (mounting), /dev/fuse, gcc and libfuse3-dev; skipped with a message otherwise.
set -uo pipefail
cli=$1
source_dir=$2

skip() {
    echo "SKIPPED: $*"
    exit 77
}
[ "$(id -u)" = 0 ] || skip "mounting a FUSE file system here needs root"
[ -c /dev/fuse ] || skip "no /dev/fuse"
command -v gcc >/dev/null && pkg-config --exists fuse3 || skip "gcc or libfuse3-dev is missing"

work=$(mktemp -d /tmp/tavrix-inflight-XXXXXX)
mounts=()
cleanup() {
    for m in "${mounts[@]}"; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
gcc -O2 -o "$work/latencyfs" "$source_dir/bench/latencyfs.c" $(pkg-config --cflags --libs fuse3) ||
    skip "bench/latencyfs.c does not build here"

failures=0
fail() {
    echo "FAIL [$label]: $*"
    failures=$((failures + 1))
}

# A photo library: 30 folders, some nested, some themselves named *.txt, taken target names.
make_library() {
    local root=$1 d f folder
    mkdir -p "$root"
    for d in $(seq 0 29); do
        folder=$root/$([ $((d % 5)) = 0 ] && echo album || echo trip)$d$([ $((d % 7)) = 3 ] && echo .txt)
        mkdir -p "$folder"
        for f in $(seq 1 8); do echo "$folder/img$f.txt" >"$folder/img$f.txt"; done
        echo taken >"$folder/img1.ini"
        if [ $((d % 4)) = 0 ]; then
            mkdir -p "$folder/deeper/more"
            echo deep >"$folder/deeper/more/img$d.txt"
        fi
    done
    echo top >"$root/top.txt"
}

# Mounts BACKING on MOUNT with DELAY microseconds per operation (more options after).
mount_latency() {
    local backing=$1 mount=$2 delay=$3
    shift 3
    mkdir -p "$mount"
    "$work/latencyfs" "$backing" "$mount" "$delay" "$@" -o max_threads=32 ||
        skip "cannot mount latencyfs here"
    mounts+=("$mount")
}

# Every entry below ROOT with a file's content: "path=content", sorted.
snapshot() {
    (cd "$1" && find . -mindepth 1 \( -type d -printf '%p/\n' \) -o \( -type f -printf '%p=' -exec cat {} \; \)) | sort
}

# The moves of the newest journal in STATE: "folder: state old new" per move, in each folder in
# the journal's order, folders sorted.
journal_moves() {
    python3 - "$1" <<'EOF'
import glob, os, sys
path = sorted(glob.glob(os.path.join(sys.argv[1], "tavrix", "runs", "*.journal")))[-1]
body = open(path, "rb").read().split(b"\n\n", 1)[1].split(b"\0", 1)[0].decode("utf-8", "replace")
folders, folder = {}, None
for line in body.splitlines():
    if line.startswith("D "):
        folder = line[2:]
    elif line[:2] in ("+ ", "- ", "? "):
        folders.setdefault(folder, []).append(line)
    else:
        folders.setdefault(folder, []).append(line)
for name in sorted(folders):
    for line in folders[name]:
        print(name + ": " + line)
EOF
}

# Runs tavrix-cli -r OPTIONS... MOUNT OLD NEW on both mounts, one folder at a time on the first,
# and compares.
compare_runs() {
    local one=$1 many=$2 old=$3 new=$4
    shift 4
    local a b status_a status_b
    a=$(XDG_STATE_HOME=$work/state-one TAVRIX_IN_FLIGHT=1 "$cli" -r "$@" "$one" "$old" "$new" 2>&1)
    status_a=$?
    b=$(XDG_STATE_HOME=$work/state-many "$cli" -r "$@" "$many" "$old" "$new" 2>&1)
    status_b=$?
    [ "$status_a" = "$status_b" ] || fail "exit status $status_b, one folder at a time $status_a"
    [ "$(echo "$a" | wc -l)" -gt 30 ] || fail "too little was done: $a"
    [ "${a//$one/X}" = "${b//$many/X}" ] ||
        fail "the outputs differ: $(diff <(echo "${a//$one/X}") <(echo "${b//$many/X}") | head -5)"
    [ "$(snapshot "$one")" = "$(snapshot "$many")" ] ||
        fail "the trees differ: $(diff <(snapshot "$one") <(snapshot "$many") | head -5)"
}

library=$work/library
make_library "$library"
original=$(snapshot "$library")

# --- Folders side by side against one at a time ------------------------------------------------
for refuse in "" --refuse-flags; do
    label="moves in flight${refuse:+ $refuse}"
    rm -rf "$work/one" "$work/many" "$work/state-one" "$work/state-many"
    cp -a "$library" "$work/one"
    cp -a "$library" "$work/many"
    mount_latency "$work/one" "$work/m-one$refuse" 200 $refuse
    mount_latency "$work/many" "$work/m-many$refuse" 200 $refuse
    one=$work/m-one$refuse
    many=$work/m-many$refuse

    compare_runs "$one" "$many" '*.txt' '{$1}.ini' -n
    [ "$(snapshot "$one")" = "$original" ] || fail "a dry run changed the tree"
    # On the mount the dry run takes each entry's type from the listing instead of looking it up
    # again: it must foresee what it foresees on the local folder below the mount.
    here=$("$cli" -r -n "$work/one" '*.txt' '{$1}.ini' 2>&1)
    there=$("$cli" -r -n "$one" '*.txt' '{$1}.ini' 2>&1)
    [ "${here//$work\/one/X}" = "${there//$one/X}" ] ||
        fail "the dry run on the mount foresees otherwise: $(diff <(echo "${here//$work\/one/X}") <(echo "${there//$one/X}") | head -5)"
    compare_runs "$one" "$many" '*.txt' '{$1}.ini'
    [ "$(journal_moves "$work/state-one")" = "$(journal_moves "$work/state-many")" ] ||
        fail "the journals differ: $(diff <(journal_moves "$work/state-one") <(journal_moves "$work/state-many") | head -5)"
    compare_runs "$one" "$many" 'img*.ini' 'img{#}.ini' -x --counter-per-folder --sort name --descending
    [ "$(journal_moves "$work/state-one")" = "$(journal_moves "$work/state-many")" ] ||
        fail "the journals of the extended run differ"
    for state in state-one state-many; do
        XDG_STATE_HOME=$work/$state "$cli" -q --undo >/dev/null 2>&1 || fail "first undo ($state)"
        XDG_STATE_HOME=$work/$state "$cli" -q --undo >/dev/null 2>&1 || fail "second undo ($state)"
    done
    [ "$(snapshot "$one")" = "$original" ] || fail "the undo one folder at a time left another tree"
    [ "$(snapshot "$many")" = "$original" ] ||
        fail "the undo of the run side by side left another tree: $(diff <(echo "$original") <(snapshot "$many") | head -5)"
done

# --- Killed mid-run ------------------------------------------------------------------------------
label="killed mid-run"
rm -rf "$work/killed" "$work/state-killed"
cp -a "$library" "$work/killed"
mount_latency "$work/killed" "$work/m-killed" 20000
XDG_STATE_HOME=$work/state-killed "$cli" -r -q "$work/m-killed" '*.txt' '{$1}.ini' >/dev/null 2>&1 &
run=$!
sleep 0.8
kill -9 $run 2>/dev/null
wait $run 2>/dev/null
moved=$(($(find "$work/killed" -name '*.ini' | wc -l) - 30))
echo "[$label]: $moved of 194 moved before the kill"
[ "$(find "$work/killed" -type f | wc -l)" = "$(find "$library" -type f | wc -l)" ] || fail "files were lost"
out=$(XDG_STATE_HOME=$work/state-killed "$cli" -q --undo 2>&1) || fail "undo after the kill: $out"
[ "$(snapshot "$work/killed")" = "$original" ] ||
    fail "the undo after the kill left another tree: $(diff <(echo "$original") <(snapshot "$work/killed") | head -5)"

if [ "$failures" -gt 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "moves in flight: outcomes, output, journal and undo as one folder at a time"
