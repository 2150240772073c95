# bash completion for tavrix-cli: its options, the orders of --sort, run ids after --undo (from
# tavrix-cli --runs), and folders for FOLDER.
_tavrix_cli_runs() {
    # The first word of each line of --runs that is a run id (20261215-130055-234653).
    "${COMP_WORDS[0]}" --runs 2>/dev/null | while read -r id _; do
        [[ $id =~ ^[0-9]{8}-[0-9]{6} ]] && printf '%s\n' "$id"
    done
}

_tavrix_cli_presets() {
    "${COMP_WORDS[0]}" --presets 2>/dev/null | while read -r name _; do
        printf '%s\n' "$name"
    done
}

_tavrix_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    case $prev in
        --sort) COMPREPLY=($(compgen -W 'name mtime size date' -- "$cur")); return ;;
        --start | --step | --save-preset | --max-depth | --exclude | --replace-invalid)
            return ;;  # a number, a new name, a pattern, a character
        --on-conflict) COMPREPLY=($(compgen -W 'skip suffix' -- "$cur")); return ;;
        --from | --from0)
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -f -- "$cur"))
            return
            ;;
        --preset | --delete-preset)
            COMPREPLY=($(compgen -W "$(_tavrix_cli_presets)" -- "$cur"))
            return
            ;;
        --again)
            COMPREPLY=($(compgen -W "$(_tavrix_cli_runs)" -- "$cur"))
            return
            ;;
        --undo)
            if [[ $cur != -* ]]; then
                COMPREPLY=($(compgen -W "$(_tavrix_cli_runs)" -- "$cur"))
                return
            fi
            ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-r --subfolders -n --dry-run -q --quiet -v --verbose -0 --null
                                 --json --undo --runs --no-journal -x --extended --regex
                                 --case-sensitive --start --step --sort --descending --reverse
                                 --counter-per-folder --preset --save-preset --presets
                                 --delete-preset --again --files-only --folders-only
                                 --max-depth --hidden --exclude --replace-invalid
                                 --on-conflict --counter-per-name --edit --yes --from --from0
                                 --with-sidecars
                                 -h --help --version --' \
                                 -- "$cur"))
        return
    fi
    # After --undo only a run id; otherwise the first word that is no option (nor an option's
    # number or order) is FOLDER, and the patterns after it are typed freely.
    local i words=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --undo | --runs | --presets | --delete-preset | --save-preset) return ;;
            --from | --from0) return ;;  # the list takes FOLDER's place: patterns only
            --sort | --start | --step | --preset | --again | --max-depth | --exclude | \
                --replace-invalid | --on-conflict) i=$((i + 1)) ;;
            -*) ;;
            *) words=$((words + 1)) ;;
        esac
    done
    if ((words == 0)); then
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -d -- "$cur"))
    fi
}
complete -F _tavrix_cli tavrix-cli
