#!/usr/bin/env bash
# Byte-for-byte comparison of two builds of tavrix-cli on trees of odd names: for every case, the
# standard output, the standard error, the exit status, the tree left behind and the journal
# (its id, times, device and inode numbers blanked) must be the same. Prints each case that
# differs, with the difference; exits 1 if any did.
#   bash scripts/compare-outputs.sh NEW_CLI OLD_CLI
set -uo pipefail
new=$(realpath "$1") old=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrix-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT

make_tree() {  # DIR
    python3 - "$1" <<'PY'
import os, sys
root = os.fsencode(sys.argv[1])
names = [b"a.txt", b"b.TXT", b"c d.txt", b"\xff\xfe.txt", b"caf\xc3\xa9.txt", b"tab\there.txt",
         b"new\nline.txt", b"back\\slash.txt", b".hidden.txt", b"x.txt.txt", b"a.ini",
         b"-dash.txt", b"quote'\".txt", b"\xe2\x80\xae.txt", b"long" + b"e" * 200 + b".txt",
         b"IMG_0001.JPG", b"IMG_0002.jpg", b"b.ini", b"c.txt", b"1.txt", b"2.txt", b"10.txt"]
def fill(d, depth):
    os.makedirs(d, exist_ok=True)
    for n in names:
        open(os.path.join(d, n), "wb").write(n)
    if depth:
        for sub in (b"sub.txt", b"\xc3\xa9t\xc3\xa9", b"s p a c e", b".hid", b"deep"):
            fill(os.path.join(d, sub), depth - 1)
    os.symlink(b"nowhere", os.path.join(d, b"link.txt"))
fill(root, 2)
# a cycle and a chain for the extended mode's plan
for n in (b"p1.dat", b"p2.dat", b"p3.dat", b"x.y", b"y.x", b"p10.dat", b"P4.dat", b"1.dat",
          b"IMG_0001.xmp", b"IMG_0002.jpg.xmp", b"caf\xc3\xa9.dat"):
    open(os.path.join(root, n), "wb").write(n)
PY
}

cases=(
    "*.txt|{\$1}.ini|"
    "*.txt|{\$1}.ini|-r"
    "*.txt|{\$1}.ini|-r -n"
    "*.txt|{\$1}.ini|-r -v"
    "*.txt|{\$1}.ini|-r -0"
    "*.txt|{\$1}.ini|-r --json"
    "*.txt|{\$1}.ini|-r -q"
    "*|x|-r"
    "*.*|{\$2}.{\$1}|-r"
    "?.txt|{\$1}|-r"
    "*a*|{\$1}A{\$2}|-r"
    "*.txt|{\$1}/x|-r"
    "*.txt|.|-r"
    "*.txt|a.ini|"
    "img_*.jpg|photo_{\$1}.jpeg|-r"
    "*.txt|{\$1}.TXT|-r"
    "*.txt|{#}.txt|-r --extended"
    "*.txt|{#}.txt|-r --extended -n"
    "*.txt|{#}.txt|-r --extended --counter-per-folder"
    "?.?|{\$2}.{\$1}|--extended"
    "?.?|{\$2}.{\$1}|--extended -n"
    "p*.dat|p{\$1}.dat|--extended"
    "*.txt|{\$1:upper}.txt|-r --extended --sort size --descending"
    "*.txt|{\$1}.ini|-r|TAVRIX_IN_FLIGHT=4"
    "*.txt|{\$1}.ini|-r -n|TAVRIX_IN_FLIGHT=4"
    "*.txt|{#}.ini|-r --extended --counter-per-folder|TAVRIX_IN_FLIGHT=4"
    "*.txt|{#:3}_{\$1}.txt|-r --extended"
    "*.txt|{#:3}_{\$1}.txt|-r --extended --descending"
    "*.txt|a.txt|-r --extended"
    "*.txt|a.txt|-r --extended --on-conflict suffix"
    "*.txt|{#:2}.txt|-r --extended --on-conflict suffix"
    "*|{\$1}|-r --extended --on-conflict suffix -n"
    "?.txt|{#}.txt|-r --extended"
    "*.txt|{\$1:lower}.TXT|-r --extended"
    "*.txt|{#}/{\$1}.txt|-r --extended"
    "*.txt|sub.txt/{\$1}.txt|--extended"
    "p*.dat|p{#}.dat|--extended --descending"
    "p*.dat|p{#:1}.dat|--extended --sort size"
    "*.dat|p{#}.dat|--extended --on-conflict suffix"
    "*.*|{\$2}.{\$1}|-r --extended --counter-per-name"
    "IMG_*|IMG_{#:4}|-r --extended --with-sidecars"
    "*.JPG|{#}.jpg|-r --extended --with-sidecars -n"
)

# The process line is left out: journals of later builds name the process that ran, earlier
# ones do not.
normalise_journal() {  # FILE
    sed -E '/^process /d; s/^(id|started|ended|finished|device|inode|pid) .*/\1 X/; s/[0-9]{8}-[0-9]{6}-[0-9]{6}/ID/g' "$1"
}

# Both builds run in the same place, one after the other, so that paths are the same bytes.
run_one() {  # CLI OUTDIR OLD NEW ARGS ENV
    local cli=$1 out=$2 old=$3 newp=$4 args=$5 env=${6:-TAVRIX_UNUSED=}
    local here="$work/run"
    rm -rf "$here" && mkdir -p "$here" "$out"
    make_tree "$here/tree"
    (cd "$here" && env "$env" XDG_STATE_HOME="$here/state" "$cli" $args ./tree "$old" "$newp" \
        >"$out/stdout" 2>"$out/stderr"; echo $? >"$out/status")
    (cd "$here/tree" && find . -printf '%y %p\n' | LC_ALL=C sort >"$out/list")
    : >"$out/journal"
    for j in "$here"/state/tavrix/runs/*.journal; do
        [ -f "$j" ] || continue
        # Folders worked on side by side journal their moves in the order they are made, each
        # folder's named again when it changes: every line with its folder, sorted. A run with
        # subfolders on a local disk also works on folders side by side on a machine with
        # processors to spare.
        if [[ "$env" == TAVRIX_IN_FLIGHT=* || " $args " == *" -r "* ]]; then
            normalise_journal "$j" | awk '/^D / {d = $0; next} {print d "\t" $0}' |
                LC_ALL=C sort >>"$out/journal"
        else
            normalise_journal "$j" >>"$out/journal"
        fi
    done
}

fail=0
for c in "${cases[@]}"; do
    IFS='|' read -r oldp newp args envs <<<"$c"
    rm -rf "$work/new" "$work/old"
    run_one "$new" "$work/new" "$oldp" "$newp" "$args" "$envs"
    run_one "$old" "$work/old" "$oldp" "$newp" "$args" "$envs"
    for f in stdout stderr status list journal; do
        if ! cmp -s "$work/new/$f" "$work/old/$f"; then
            echo "DIFFERS: '$oldp' '$newp' $args $envs: $f"
            diff <(cat -v "$work/old/$f") <(cat -v "$work/new/$f") | head -10
            fail=1
        fi
    done
done
[ $fail = 0 ] && echo "all ${#cases[@]} cases the same"
exit $fail
