// The command line's arguments, read into a run's options and the way the run is shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rename/RunOptions.h"

namespace tavrix {

enum class TOutputForm {
    Human,  // old paths, one a line; control characters escaped
    Null,   // -0: STATUS\0OLD PATH\0NEW NAME\0 for every outcome, exact bytes
    Json,   // --json: one JSON object a line for every outcome, then a closing one
};

enum class TVerbosity {
    Quiet,    // -q: only problems and the finished line
    Normal,   // renamed entries too
    Verbose,  // -v: also the entries that kept their name
};

enum class TCliAction {
    Rename,        // FOLDER OLD_PATTERN NEW_PATTERN
    Undo,          // --undo [RUN_ID]
    ListRuns,      // --runs
    SavePreset,    // --save-preset NAME OLD_PATTERN NEW_PATTERN...
    ListPresets,   // --presets
    DeletePreset,  // --delete-preset NAME
    Edit,          // --edit FOLDER [OLD_PATTERN]: the names typed in a text editor
};

struct TCliOptions {
    TCliAction Action = TCliAction::Rename;
    std::string UndoId;        // --undo RUN_ID (given when UndoIdGiven; it may be empty)
    bool UndoIdGiven = false;  // false: the latest run not undone yet
    std::string Preset;        // --preset NAME (Rename), --save-preset NAME, --delete-preset NAME
    std::string Again;         // --again RUN_ID: the patterns and options of that run
    bool Loaded = false;       // Run holds the preset's or the run's patterns and options
    bool Journal = true;       // --no-journal: false
    bool Yes = false;          // --yes: --edit renames without asking on a terminal
    bool Help = false;         // -h / --help: print the help and do nothing else
    bool Version = false;      // --version: print the version and do nothing else
    TOutputForm Form = TOutputForm::Human;
    TVerbosity Verbosity = TVerbosity::Normal;
    std::string From;      // --from FILE / --from0 FILE: the entries to consider ("-": stdin)
    bool FromNul = false;  // --from0: the list is separated by NUL bytes, not lines
    TRunOptions Run;
};

// The usage line and the help text that follows it on --help.
extern const char* const kCliUsage;
extern const char* const kCliHelp;
// --from and --from0, after kCliHelp.
extern const char* const kCliListHelp;
// The extended mode's options and tokens, after kCliListHelp.
extern const char* const kCliExtendedHelp;
// The capture's text transforms, after kCliExtendedHelp.
extern const char* const kCliTransformsHelp;
// --edit and --yes, after kCliTransformsHelp.
extern const char* const kCliEditHelp;
// --with-sidecars, after kCliEditHelp.
extern const char* const kCliSidecarHelp;
// New names with '/', after kCliSidecarHelp.
extern const char* const kCliFoldersHelp;
// The whole of --help: the texts above in the user's language, each after the one before, then
// where to report bugs and the home page.
std::string CliHelpText();
// Text with every line longer than Width columns broken at blanks; a line goes on under its
// option's or token's description, or at its own indentation.
std::string FitHelpLines(std::string_view Text, size_t Width);

// Reads Args (without the program name) into Options, the GNU way: short options may be bundled
// ("-rnq"), long ones take "--name", "--" ends the options. Returns an empty text, or the
// message that says what is wrong with the arguments (the caller adds the usage line).
// With --preset or --again, Options.Run may hold the preset's or the run's patterns and options
// beforehand: the options given in Args take precedence, and the only argument is FOLDER.
std::string ParseCliArgs(const std::vector<std::string>& Args, TCliOptions& Options);

// Warnings about options that work but probably do not do what was meant: a "{$N}" in the new
// pattern for which the old pattern has no N-th '*' (it then stays as typed).
std::vector<std::string> PatternWarnings(const TRunOptions& Options);

}  // namespace tavrix
