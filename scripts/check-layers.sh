#!/usr/bin/env bash
# Fails when a source file under src/ includes a header of a layer it must not use:
#   base <- every layer (header-only word helpers; base itself includes only the system's);
#   patterns <- finder <- rename <- ui, cli;  platform <- finder, rename, shell, ui, cli;
#   shell <- ui;  platform/testing only in tests;  Qt only in ui;  Exiv2 only in platform.
# The front ends (cli, ui) reach the engine through the job (rename/RenameJob.h, its observer,
# the journal store), never through the finder or the job's inside (rename/RenameRun.h,
# rename/Undo.h). Nothing in the program pumps events or runs an event loop of its own: jobs run
# on worker threads.
# A folder's own headers are included by their plain name; every other header by "<layer>/...".
set -euo pipefail
cd "$(dirname "$0")/../src"

declare -A allowed=(
    [base]=""
    [patterns]="base"
    [platform]="base"
    [platform/testing]="base platform"
    [finder]="base patterns platform"
    [rename]="base finder patterns platform"
    [shell]="base platform"
    [cli]="base rename patterns platform"
    [ui]="base rename patterns platform shell"
)

status=0
complain() {
    echo "check-layers: $1" >&2
    status=1
}

while IFS= read -r file; do
    layer=$(dirname "$file")
    [ -n "${allowed[$layer]+set}" ] || { complain "$file: folder $layer is not a known layer"; continue; }
    while IFS= read -r line; do
        header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"].*/\1/' <<<"$line")
        case "$header" in
            Q*|Qt*/*)
                [ "$layer" = ui ] || complain "$file includes Qt ($header); only src/ui may"
                continue ;;
            exiv2/*|taglib/*|poppler/*|nettle/*)
                # Reading what is inside files is a platform call.
                [ "$layer" = platform ] || complain "$file includes ${header%%/*} ($header); only src/platform may"
                continue ;;
            */*) ;;
            *) continue ;;  # the system's headers, or the folder's own
        esac
        case "$header" in
            rename/RenameRun.h|rename/Undo.h)
                case "$layer" in cli|ui) complain "$file includes the job's inside ($header)";; esac
                continue ;;
        esac
        target=${header%/*}
        [ "$target" = "$layer" ] && continue
        [ "$target" = platform/testing ] && { complain "$file includes a test double ($header)"; continue; }
        [[ " ${allowed[$layer]} " == *" $target "* ]] && continue
        case "$target" in
            sys|linux|bits|asm|arpa|net|netinet) continue ;;  # the system's own folders
            unicode) continue ;;  # ICU's, a library like PCRE2 (patterns/Transliterate.cpp)
        esac
        complain "$file ($layer) includes $header from $target, which it must not use"
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)

while IFS= read -r hit; do
    complain "$hit: no event pumping and no nested event loop in the program"
done < <(grep -rnE 'processEvents|QEventLoop' --include='*.h' --include='*.cpp' . | sed 's|^\./||' || true)

[ $status -eq 0 ] && echo "check-layers: every include points down"
exit $status
