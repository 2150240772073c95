# bash completion for tavrix-cli: its options, and folders for FOLDER.
_tavrix_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-r --subfolders -n --dry-run -q --quiet -v --verbose -0 --null
                                 --json --undo --runs --no-journal -h --help --version --' \
                                 -- "$cur"))
        return
    fi
    # The first word that is no option is FOLDER; the patterns after it are typed freely.
    local i words=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == -* ]] || words=$((words + 1))
    done
    if ((words == 0)); then
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -d -- "$cur"))
    fi
}
complete -F _tavrix_cli tavrix-cli
