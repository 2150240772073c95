# fish completion for tavrix-cli: its options, the orders of --sort, run ids after --undo (from
# tavrix-cli --runs), folders for FOLDER.

function __tavrix_cli_runs
    set -l program (commandline -opc)[1]
    $program --runs 2>/dev/null | string match -r '^[0-9]{8}-[0-9]{6}\S*' 
end

function __tavrix_cli_presets
    set -l program (commandline -opc)[1]
    $program --presets 2>/dev/null | string replace -r '\s.*' ''
end

function __tavrix_cli_wants_folder
    # No word yet that is no option, and neither --undo nor --runs.
    set -l words (commandline -opc)[2..-1]
    set -l skip 0
    for w in $words
        if test $skip -eq 1
            set skip 0
            continue
        end
        switch $w
            case --undo --runs --presets --delete-preset --save-preset --from --from0
                return 1
            case --sort --start --step --preset --again --max-depth --exclude --replace-invalid --on-conflict
                set skip 1
            case '-*'
            case '*'
                return 1
        end
    end
    return 0
end

complete -c tavrix-cli -f
complete -c tavrix-cli -s r -l subfolders -d 'include all subfolders'
complete -c tavrix-cli -s n -l dry-run -d 'rename nothing; print each planned rename'
complete -c tavrix-cli -s q -l quiet -d 'print only problems and the finished line'
complete -c tavrix-cli -s v -l verbose -d 'also print the entries that keep their name'
complete -c tavrix-cli -s 0 -l null -d 'for scripts: outcomes separated by NUL bytes'
complete -c tavrix-cli -l json -d 'for scripts: JSON Lines'
complete -c tavrix-cli -l undo -d 'take back the latest run, or the run RUN_ID'
complete -c tavrix-cli -l runs -d 'list the journaled runs'
complete -c tavrix-cli -l no-journal -d 'keep no journal: the run cannot be undone'
complete -c tavrix-cli -s x -l extended -d 'tokens in NEW_PATTERN'
complete -c tavrix-cli -l regex -d 'OLD_PATTERN is a regular expression'
complete -c tavrix-cli -l case-sensitive -d 'the regular expression matches letters in their case'
complete -c tavrix-cli -l start -x -d 'the number of the first entry'
complete -c tavrix-cli -l step -x -d 'added for each following entry'
complete -c tavrix-cli -l sort -x -a 'name mtime size date' -d 'the order the entries are numbered in'
complete -c tavrix-cli -l descending -d 'that order backwards'
complete -c tavrix-cli -l reverse -d 'that order backwards'
complete -c tavrix-cli -l counter-per-folder -d 'the counter starts again in each folder'
complete -c tavrix-cli -l preset -x -a '(__tavrix_cli_presets)' -d 'use a saved preset'
complete -c tavrix-cli -l save-preset -x -d 'save the patterns and options given'
complete -c tavrix-cli -l presets -d 'list the presets'
complete -c tavrix-cli -l delete-preset -x -a '(__tavrix_cli_presets)' -d 'delete a preset'
complete -c tavrix-cli -l again -x -a '(__tavrix_cli_runs)' -d 'the patterns and options of a journaled run'
complete -c tavrix-cli -l files-only -d 'rename files only'
complete -c tavrix-cli -l folders-only -d 'rename folders only'
complete -c tavrix-cli -l max-depth -x -d 'with -r, walk at most N levels below FOLDER'
complete -c tavrix-cli -l hidden -d "also walk folders whose names begin with '.'"
complete -c tavrix-cli -l exclude -x -d 'leave out entries whose names match GLOB'
complete -c tavrix-cli -l replace-invalid -x -d 'replace what the file system cannot hold'
complete -c tavrix-cli -l on-conflict -x -a 'skip suffix' -d 'what a taken new name gets'
complete -c tavrix-cli -l counter-per-name -d '{#} counts on its own for each new name'
complete -c tavrix-cli -l with-sidecars -d 'files named after an entry move with it'
complete -c tavrix-cli -l edit -d 'name the entries in a text editor'
complete -c tavrix-cli -l yes -d '--edit: rename without asking first'
complete -c tavrix-cli -l from -r -F -d 'rename the entries listed in FILE, one a line'
complete -c tavrix-cli -l from0 -r -F -d 'rename the entries listed in FILE, NUL-separated'
complete -c tavrix-cli -s h -l help -d 'show the help'
complete -c tavrix-cli -l version -d 'show the version'
complete -c tavrix-cli -n '__fish_seen_argument -l undo' -a '(__tavrix_cli_runs)' -d 'run id'
complete -c tavrix-cli -n __tavrix_cli_wants_folder -a '(__fish_complete_directories)'
