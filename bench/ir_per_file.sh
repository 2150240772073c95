#!/usr/bin/env bash
# Instructions a file of a run, under callgrind, for two builds of tavrix-cli in turns:
# N files "fNNNNN.txt" on tmpfs renamed '*.txt' -> '{$1}.ini' (output to a file, journal in a
# private state folder), less a one-file run; one folder, FOLDERS folders, and a dry run.
#   bash bench/ir_per_file.sh NEW_CLI OLD_CLI [N] [FOLDERS]
set -euo pipefail
new=$1 old=$2 n=${3:-20000} folders=${4:-200}
work=$(mktemp -d /dev/shm/tavrix-ir-XXXXXX)
trap 'rm -rf "$work"' EXIT
make_tree() {  # DIR COUNT FOLDERS
    rm -rf "$1"; mkdir -p "$1"
    python3 - "$1" "$2" "$3" <<'PY'
import os, sys
root, n, folders = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
for i in range(n):
    d = root if folders <= 1 else os.path.join(root, "d%03d" % (i % folders))
    os.makedirs(d, exist_ok=True)
    open(os.path.join(d, "f%05d.txt" % i), "w").close()
PY
}
ir() {  # CLI COUNT FOLDERS ARGS...
    local cli=$1 count=$2 nf=$3; shift 3
    make_tree "$work/t" "$count" "$nf"
    XDG_STATE_HOME="$work/state" valgrind --tool=callgrind --callgrind-out-file="$work/cg" \
        "$cli" "$@" "$work/t" '*.txt' '{$1}.ini' >"$work/out" 2>/dev/null || true
    callgrind_annotate "$work/cg" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",","",$1); print $1}'
}
per_file() {  # CLI FOLDERS ARGS...
    local cli=$1 nf=$2; shift 2
    local big one
    big=$(ir "$cli" "$n" "$nf" "$@")
    one=$(ir "$cli" 1 1 "$@")
    echo $(( (big - one) / n ))
}
printf '%-28s %10s %10s\n' run new old
for kind in one many dry; do
    case $kind in
        one) nf=1; args=() ;;
        many) nf=$folders; args=(-r) ;;
        dry) nf=1; args=(-n) ;;
    esac
    a=$(per_file "$new" "$nf" "${args[@]}")
    b=$(per_file "$old" "$nf" "${args[@]}")
    printf '%-28s %10s %10s\n' "$kind" "$a" "$b"
done
