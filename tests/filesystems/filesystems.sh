#!/usr/bin/env bash
# Renames with tavrix-cli on real file systems of every kind a user meets: btrfs, xfs and tmpfs
# in the kernel; NTFS (ntfs-3g, and lowntfs-3g with ignore_case), exFAT (exfat-fuse on a loop
# device) and FAT (fusefat) through FUSE. On each: a plain recursive run, no replacing, case-only
# renames of a file and a folder, and two runs plus a third process creating target names at
# once, after which every file is still there.
#
# Usage: filesystems.sh TAVRIX_CLI
# Mounting needs root. A file system that cannot be made or mounted here is skipped with a
# message; when none can, the script exits 77 (ctest: skipped).
set -uo pipefail
cli=$1
# Messages in English and names sorted byte by byte, whatever the caller's locale.
export LC_ALL=C

if [ "$(id -u)" != 0 ]; then
    echo "SKIPPED: mounting test file systems needs root"
    exit 77
fi

work=$(mktemp -d /tmp/tavrix-fs-XXXXXX)
# Journals of its own: an undo takes back the newest run, which must be this script's, whatever
# other tests run meanwhile.
export XDG_STATE_HOME=$work/state
mounts=()
loops=()
cleanup() {
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount "${mounts[$i]}" 2>/dev/null || umount -l "${mounts[$i]}"; done
    for l in "${loops[@]}"; do losetup -d "$l" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
tested=0
# Per file system: how it is checked, and how many files (a slow file system gets fewer).
remount=
folders_refused=
plain_folders=5
plain_files=40
race_files=150
dry_files=120
fail() {
    echo "FAIL [$label]: $*"
    failures=$((failures + 1))
}
skip() {
    echo "SKIPPED [$1]: $2"
}

# Makes an image of SIZE with the command MKFS (the image path appended) and mounts it on
# $work/NAME with MOUNT (image or loop device, then the folder, appended). Sets $dir to the
# folder, or to "" when the file system is skipped.
mount_image() {
    local name=$1 size=$2 mkfs=$3 mount=$4 use_loop=$5
    local image=$work/$name.img source
    dir=
    mkdir -p "$work/$name"
    truncate -s "$size" "$image"
    command -v "${mkfs%% *}" >/dev/null || { skip "$name" "${mkfs%% *} is not installed"; return 1; }
    if ! $mkfs "$image" >"$work/$name.log" 2>&1; then skip "$name" "cannot make it: $(tail -1 "$work/$name.log")"; return 1; fi
    source=$image
    if [ "$use_loop" = loop ]; then
        source=$(losetup -f --show "$image" 2>"$work/$name.log") || { skip "$name" "no loop device: $(tail -1 "$work/$name.log")"; return 1; }
        loops+=("$source")
    fi
    if ! $mount "$source" "$work/$name" >"$work/$name.log" 2>&1; then
        skip "$name" "cannot mount it: $(tail -1 "$work/$name.log")"
        return 1
    fi
    mounts+=("$work/$name")
    dir=$work/$name
}

# Runs tavrix-cli with the arguments as a dry run and then for real, and holds the dry run to
# what the run then did: the same entries renamed in the same order, the same refusals with their
# reasons, the same count and exit status. Leaves the run's stdout and stderr in $out and its exit
# status in $status. $1 says what is run, for the messages.
run_as_predicted() {
    local what=$1
    shift
    local plan plan_status planned done_ plan_count run_count
    plan=$("$cli" -n "$@" 2>"$work/plan.err")
    plan_status=$?
    out=$("$cli" "$@" 2>"$work/run.err")
    status=$?
    planned=$(grep -- ' -> ' <<<"$plan" | sed 's/ -> [^/]*$//')
    done_=$(grep -v '^Finished! ' <<<"$out")
    plan_count=$(grep -o '[0-9]* entr[a-z]* would be renamed' <<<"$plan" | grep -o '^[0-9]*')
    run_count=$(grep -o 'Found and Renamed [0-9]* files' <<<"$out" | grep -o '[0-9]\+')
    [ "$planned" = "$done_" ] ||
        fail "$what: the dry run listed other renames than the run: $(diff <(echo "$planned") <(echo "$done_") | head -6 | tr '\n' ' ')"
    [ -n "$plan_count" ] && [ "$plan_count" = "$run_count" ] ||
        fail "$what: the dry run counted ${plan_count:-nothing}, the run renamed ${run_count:-nothing}: $plan / $out"
    # (a warning that the run keeps no journal is the run's own)
    diff <(grep -v 'cannot be undone' "$work/plan.err") <(grep -v 'cannot be undone' "$work/run.err") >/dev/null ||
        fail "$what: the dry run foresaw other problems than the run met: $(diff "$work/plan.err" "$work/run.err" | head -6 | tr '\n' ' ')"
    [ "$plan_status" = "$status" ] || fail "$what: the dry run ended with $plan_status, the run with $status"
    out=$out$'\n'$(cat "$work/run.err")
}

# Every file below $1 as "content", sorted: what must survive any run.
contents() {
    find "$1" -type f -exec cat {} + | sort
}

# The exact names in folder $1, one a line, sorted.
names() {
    ls -A "$1" | sort
}

check_plain_run() {
    local d=$1/plain
    mkdir -p "$d"
    for s in $(seq 1 "$plain_folders"); do
        mkdir -p "$d/sub$s"
        for f in $(seq -w 1 "$plain_files"); do echo "plain $s $f" >"$d/sub$s/f$f.txt"; done
    done
    local before out
    before=$(contents "$d")
    local status
    run_as_predicted "plain run" -r "$d" '*.txt' '{$1}.ini'
    [ $status = 0 ] || fail "plain run: exit status $status: $out"
    [ "$(grep -c "^$d/sub[0-9]*/f[0-9]*.txt\$" <<<"$out")" = $((plain_folders * plain_files)) ] ||
        fail "plain run listed: $(head -3 <<<"$out")"
    grep -qx "Finished! Found and Renamed $((plain_folders * plain_files)) files." <<<"$out" ||
        fail "plain run said: $out"
    [ "$(find "$d" -name '*.txt' | wc -l)" = 0 ] || fail "plain run left .txt files"
    [ "$(contents "$d")" = "$before" ] || fail "plain run changed contents"
}

check_no_replace() {
    local d=$1/keep
    mkdir -p "$d/x.txt" "$d/x.ini"
    echo A >"$d/a.txt"
    echo B >"$d/a.ini"
    local before out status
    before=$(contents "$d")
    run_as_predicted "no-replace run" "$d" '*.txt' '{$1}.ini'
    [ $status = 3 ] || fail "no-replace run: exit status $status: $out"
    grep -q "Found and Renamed 0 files" <<<"$out" || fail "no-replace run counted a rename: $out"
    [ "$(names "$d" | tr '\n' ' ')" = "a.ini a.txt x.ini x.txt " ] || fail "no-replace run: $(names "$d" | tr '\n' ' ')"
    [ "$(contents "$d")" = "$before" ] || fail "an entry was replaced"
}

check_case_only() {
    local d=$1/case out status
    mkdir -p "$d/Album"
    echo P >"$d/photo.jpeg"
    echo Q >"$d/Photo.JPG"
    echo inside >"$d/Album/in.txt"
    # Where names fold case, the new name is the entry itself: each dry run must foresee the
    # rename that the run then makes, never "an entry with the new name already exists".
    run_as_predicted "case-only file rename" "$d" '*.jpeg' '{$1}.JPEG'
    [ $status = 0 ] || fail "case-only file rename: exit status $status: $out"
    grep -q "Found and Renamed 1 files" <<<"$out" || fail "case-only file rename said: $out"
    run_as_predicted "case-only rename to lower case" "$d" 'Photo.JPG' 'Photo.jpg'
    [ $status = 0 ] || fail "case-only rename to lower case: exit status $status: $out"
    grep -q "Found and Renamed 1 files" <<<"$out" || fail "case-only rename to lower case said: $out"
    run_as_predicted "case-only folder rename" "$d" 'album' 'ALBUM'
    local folder=ALBUM
    if [ -n "$folders_refused" ]; then
        # No rename of a folder is sure not to replace another here: refused, and said so.
        folder=Album
        [ $status = 3 ] && grep -q "skipped: $d/Album -> ALBUM: this file system offers no rename" <<<"$out" ||
            fail "case-only folder rename was not refused: exit status $status: $out"
        # The dry run foresees it (the folder's type taken from the listing on a FUSE mount).
        out=$("$cli" -n "$d" 'album' 'Pictures' 2>&1)
        grep -q "skipped: $d/Album -> Pictures: this file system offers no rename" <<<"$out" ||
            fail "the dry run did not foresee the refusal of a folder's rename: $out"
    else
        [ $status = 0 ] || fail "case-only folder rename: exit status $status: $out"
    fi
    # The names as stored, which a file system that shows every name in lower case hides.
    [ -z "$remount" ] || { umount "$dir" && $remount "$dir"; } || fail "cannot remount with $remount"
    [ "$(names "$d" | tr '\n' ' ')" = "$folder Photo.jpg photo.JPEG " ] || fail "case-only renames left: $(names "$d" | tr '\n' ' ')"
    [ "$(cat "$d/photo.JPEG" 2>/dev/null)" = P ] || fail "case-only rename lost the content"
    [ "$(cat "$d/Photo.jpg" 2>/dev/null)" = Q ] || fail "case-only rename to lower case lost the content"
    [ "$(cat "$d/$folder/in.txt" 2>/dev/null)" = inside ] || fail "case-only folder rename lost its content"
    [ -n "$remount" ] && return  # remounted: another mount, which an undo rightly refuses
    # Undone, newest run first: the case-only moves go back the same way, nothing is left behind.
    local undo
    for undo in 1 2 3; do
        out=$("$cli" -q --undo 2>&1) || fail "undo of a case-only rename: $out"
    done
    [ "$(cat "$d/photo.jpeg" 2>/dev/null)" = P ] || fail "case-only undo lost the content"
    [ "$(cat "$d/Photo.JPG" 2>/dev/null)" = Q ] || fail "case-only undo lost the content"
    [ "$(cat "$d/Album/in.txt" 2>/dev/null)" = inside ] || fail "case-only undo lost the folder's content"
    [ -n "$remount" ] || [ "$(names "$d" | tr '\n' ' ')" = "Album Photo.JPG photo.jpeg " ] ||
        fail "case-only undo left: $(names "$d" | tr '\n' ' ')"
}

check_racing_runs() {
    local d=$1/race
    mkdir -p "$d"
    for i in $(seq -w 1 "$race_files"); do
        echo "f $i" >"$d/f$i.txt"
        echo "h $i" >"$d/h$i.txt"
    done
    # Empty folders, which a plain rename(2) would replace, aim at one name too.
    for i in $(seq -w 1 "$race_files"); do mkdir "$d/fd$i" "$d/hd$i"; done
    local before folders
    before=$(contents "$d")
    folders=$(find "$d" -mindepth 1 -type d | wc -l)
    "$cli" --json "$d" 'f*' 'g{$1}' >"$work/one.json" 2>/dev/null &
    local one=$!
    "$cli" --json "$d" 'h*' 'g{$1}' >"$work/two.json" 2>/dev/null &
    local two=$!
    # A third process creates target names meanwhile, never replacing anything itself.
    (
        set -o noclobber
        for i in $(seq -w 1 "$race_files" | shuf); do { echo creator >"$d/g$i.txt"; } 2>/dev/null && echo "$i"; done
    ) >"$work/created" &
    local creator=$!
    wait $one $two $creator
    local created
    created=$(wc -l <"$work/created")
    local expected
    expected=$( (echo "$before"; for ((i = 0; i < created; i++)); do echo creator; done) | sort)
    [ "$(contents "$d")" = "$expected" ] || fail "racing runs lost or replaced files ($created created by the third process)"
    [ "$(find "$d" -mindepth 1 -type d | wc -l)" = "$folders" ] || fail "racing runs replaced folders"
    # Each run counted exactly the renames it made.
    for run in one two; do
        local listed counted
        listed=$(grep -c '"status": "renamed"' "$work/$run.json")
        counted=$(grep -o '"renamed": [0-9]*' "$work/$run.json" | grep -o '[0-9]*$')
        [ "$listed" = "$counted" ] || fail "run $run listed $listed renames but counted $counted"
    done
    local total
    total=$(($(grep -c '"status": "renamed"' "$work/one.json") + $(grep -c '"status": "renamed"' "$work/two.json")))
    [ "$(find "$d" -mindepth 1 -maxdepth 1 -name 'g*' | wc -l)" = $((total + created)) ] ||
        fail "the g names are not the renames ($total) plus the created files ($created)"
}

# On file systems with Windows's rules for names: a new name with ':' or '?', a trailing dot or a
# device name is skipped with its reason by the dry run and by the run, which moves none of them.
check_windows_names() {
    local d=$1/winnames pair out status
    mkdir -p "$d"
    for f in a1 a2 a3 a4; do echo "$f" >"$d/$f.txt"; done
    local before
    before=$(names "$d")
    for pair in "a1.txt|a:1.txt|allows none of" "a2.txt|a?2.txt|allows none of" \
        "a3.txt|a3.|ends in a dot" "a4.txt|NUL.txt|for a device"; do
        IFS='|' read -r old new why <<<"$pair"
        for dry in -n ""; do
            out=$("$cli" $dry "$d" "$old" "$new" 2>&1)
            status=$?
            [ $status = 3 ] || fail "windows names: $old -> $new $dry: exit status $status: $out"
            grep -q "skipped: $d/$old -> $new: .*$why" <<<"$out" ||
                fail "windows names: $old -> $new $dry said: $out"
        done
    done
    [ "$(names "$d")" = "$before" ] || fail "windows names: a name was moved: $(names "$d" | tr '\n' ' ')"
}

# A dry run foresees exactly what the run then refuses: new names taken by files, by folders and,
# where the file system folds case, by other spellings, wherever the listing shows them (a
# folder this large has its dry run ask the listing rather than each name, where names are
# exact).
check_dry_run_foresees() {
    local d=$1/foresee i out status
    mkdir -p "$d"
    for i in $(seq 1000 $((999 + dry_files))); do
        echo "$i" >"$d/m$i.txt"
        case $((i % 6)) in
            0) echo taken >"$d/m$i.ini" ;;
            3) mkdir "$d/m$i.ini" ;;
            4) echo other >"$d/M$i.INI" ;;
        esac
    done
    run_as_predicted "the dry run of a folder with taken names" "$d" '*.txt' '{$1}.ini'
    grep -q '^skipped: ' <<<"$out" || fail "dry run check: the run refused nothing"
    grep -q "^$d/m[0-9]*.txt\$" <<<"$out" || fail "dry run check: the run renamed nothing"
}

# The extended mode's plans: a shift by one (a chain), swaps and a three-cycle (through a
# temporary name); the tree as planned, nothing lost, no temporary name left; the undo restores
# the tree exactly.
check_planned() {
    local d=$1/planned out status before
    mkdir -p "$d"
    for i in 1 2 3 4 5 6; do echo "file $i" >"$d/$i"; done
    echo xx >"$d/c1"; echo xxx >"$d/c2"; echo x >"$d/c3"  # by size: c3, c1, c2
    before=$(cd "$d" && grep -r . | sort)
    for args in "--start 2|^[1-6]\$|{#}" "--descending|^[1-6]\$|{#}" "--sort size|^c\\d\$|c{#}"; do
        IFS='|' read -r opts old new <<<"$args"
        run_as_predicted "planned run $opts" --regex $opts "$d" "$old" "$new"
        [ $status = 0 ] || fail "planned run $opts: exit status $status: $out"
        grep -q "Renamed [1-9]" <<<"$out" || fail "planned run $opts renamed nothing: $out"
        [ "$(find "$d" -name '.tavrix-*' | wc -l)" = 0 ] || fail "planned run $opts left a temporary name"
        [ "$(find "$d" -type f | wc -l)" = 9 ] || fail "planned run $opts: $(names "$d" | tr '\n' ' ')"
        out=$(XDG_STATE_HOME=$work/state "$cli" --undo 2>&1) || fail "undo of $opts: $out"
        [ "$(cd "$d" && grep -r . | sort)" = "$before" ] || fail "undo of $opts: $(cd "$d" && grep -r . | sort | tr '\n' ' ')"
    done
}

# Runs every check on the file system just mounted ($dir), if any.
check() {
    label=$1
    [ -n "$dir" ] || return 0
    local started=$SECONDS
    tested=$((tested + 1))
    local before=$failures
    check_plain_run "$dir"
    check_no_replace "$dir"
    check_racing_runs "$dir"
    check_dry_run_foresees "$dir"
    [ -n "${windows_names:-}" ] && check_windows_names "$dir"
    check_planned "$dir"
    check_case_only "$dir"  # the last: it may remount the file system
    [ $failures = "$before" ] && echo "ok [$label] in $((SECONDS - started)) s"
}

dir=
mkdir -p "$work/tmpfs" && mount -t tmpfs -o size=64m none "$work/tmpfs" && mounts+=("$work/tmpfs") && dir=$work/tmpfs
check tmpfs
mount_image btrfs 128M "mkfs.btrfs -q" "mount -o loop" file
check btrfs
mount_image xfs 300M "mkfs.xfs -q" "mount -o loop" file
check xfs
mount_image ntfs 64M "mkntfs -F -Q -q" ntfs-3g file
windows_names=1 check ntfs-3g
mount_image ntfs-ic 64M "mkntfs -F -Q -q" "lowntfs-3g -o ignore_case" file
# lowntfs-3g with ignore_case shows every name in lower case; the names are read back through
# ntfs-3g.
windows_names=1 remount="ntfs-3g $work/ntfs-ic.img" check "lowntfs-3g ignore_case"
mount_image exfat 64M mkfs.exfat mount.exfat-fuse loop
windows_names=1 check exfat-fuse
mount_image fat 64M mkfs.vfat "fusefat -o rw+" file
# fusefat renames about 20 files a second: fewer files.
windows_names=1 folders_refused=1 plain_folders=2 plain_files=10 race_files=30 dry_files=24 check fusefat

# One walk across two mounts: each folder follows its own mount's rules for names (tmpfs takes
# "a:1.txt", exFAT does not), whichever mount the walk met first.
label="across mounts"
if mountpoint -q "$work/tmpfs" && mountpoint -q "$work/exfat"; then
    before=$failures
    mkdir -p "$work/tmpfs/cross" "$work/exfat/cross"
    echo a >"$work/tmpfs/cross/a1.txt"
    echo a >"$work/exfat/cross/a1.txt"
    out=$("$cli" -n -r "$work" a1.txt a:1.txt 2>&1)
    grep -q "^$work/tmpfs/cross/a1.txt -> a:1.txt\$" <<<"$out" ||
        fail "across mounts: tmpfs's rename not planned: $out"
    grep -q "skipped: $work/exfat/cross/a1.txt -> a:1.txt: .*allows none of" <<<"$out" ||
        fail "across mounts: exFAT's rename not refused: $out"
    [ $failures = "$before" ] && echo "ok [across mounts]"
else
    skip "across mounts" "tmpfs and exfat-fuse are not both mounted"
fi

echo "$tested file systems tested, $failures failures"
[ $tested -gt 0 ] || exit 77
[ $failures = 0 ]
