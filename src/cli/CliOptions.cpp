// tavrix-cli's command line read into its options (ParseCliArgs), and the warnings its
// patterns call for.
#include "CliOptions.h"

#include "CliText.h"
#include "platform/Messages.h"
#include "rename/Outcome.h"
#include "rename/Presets.h"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace tavrix {

namespace {

// --sort's keys as the help names them, and the other words people use for them.
bool SortKeyOfArgument(const std::string& Word, TExtendedOptions& X) {
    // Key refers to the field inside X, so the assignment in the loop below changes the caller's
    // options directly.
    TSortKey& Key = X.Sort;
    // Several words may lead to one key: "capture", "captured" and "exif" all give Captured. The
    // comparison is exact, so "EXIF" finds nothing here.
    static const std::pair<const char*, TSortKey> kAliases[] = {
        {"natural", TSortKey::Name},      {"time", TSortKey::Modified},
        {"modified", TSortKey::Modified}, {"capture", TSortKey::Captured},
        {"captured", TSortKey::Captured}, {"exif", TSortKey::Captured}};
    // SortFromWord goes first, so the table is asked only about words it refuses and cannot
    // override one it accepts.
    if (SortFromWord(Word, X)) return true;
    for (const auto& [alias, key] : kAliases)
        if (Word == alias) {
            Key = key;
            return true;
        }
    // The caller turns false into the --sort message, which quotes the word.
    return false;
}

// The long option that getopt_long found in Word ("--name" or "--name=value", the name perhaps
// shortened): the one named exactly so, else every one whose name begins so.
std::vector<const option*> LongOptionsNamed(const option* Options, std::string_view Word) {
    // Word must begin with "--": remove_prefix on a shorter view is undefined. OptionError keeps
    // to this by calling only when its isLong test holds.
    Word.remove_prefix(2);  // "--"
    // Without a '=' find gives npos and substr keeps the whole word; "--sort=size" becomes "sort".
    Word = Word.substr(0, Word.find('='));
    std::vector<const option*> found;
    for (const option* o = Options; o->name != nullptr; ++o) {
        // An exact name wins at once and drops the longer names already collected, so "--from" is
        // not ambiguous with "from0", nor "--preset" with "presets", whatever the order of the
        // table.
        if (Word == o->name) return {o};
        // substr stops at the end of a name shorter than Word, which then simply differs. "--re"
        // collects regex, reverse and replace-invalid.
        if (std::string_view(o->name).substr(0, Word.size()) == Word) found.push_back(o);
    }
    return found;
}

// What getopt_long meant when it returned Result (':' or '?') for Word, the argument it was
// reading: a long option ("--...") or a bundle of short ones. Optopt is its optopt: the short
// option in question, or the value of the long option found (0: none or several).
std::string OptionError(int Result, int Optopt, const std::string& Word, const option* Options,
                        std::string_view ShortOptions) {
    // rfind from position 0 can match only at the start, which makes it a prefix test.
    const bool isLong = Word.rfind("--", 0) == 0;
    // The range is checked before the cast because long options without a letter have values from
    // 256 up, which would be cut down to some unrelated character.
    const bool knownShort = Optopt > 0 && Optopt < 256 &&
                            ShortOptions.find(static_cast<char>(Optopt)) != std::string_view::npos;
    // A word with "--" is not proof enough. While a bundle is unfinished, optind has not moved
    // past it, so in "--json -zr" the error on 'z' arrives with Word "--json". There Result is '?'
    // and Optopt is an unknown letter, so the short branch below reports it. A known letter can
    // fail only through its long form, as in "--quiet=1", where Optopt is 'q'.
    if (isLong && (Result == ':' || Optopt == 0 || Optopt >= 256 || knownShort)) {
        const std::vector<const option*> named = LongOptionsNamed(Options, Word);
        // More than one name is left only when none matched exactly: "--de" could be descending or
        // delete-preset. Each entry brings its own leading space, which is why the message has
        // none before its %s.
        if (named.size() > 1) {
            std::string possibilities;
            for (const option* o : named) possibilities += std::string(" '--") + o->name + "'";
            return Format(_("option '%s' is ambiguous; possibilities:%s"),
                          Word.substr(0, Word.find('=')).c_str(), possibilities.c_str());
        }
        // Optopt other than 0 means getopt_long did settle on an option and only its argument was
        // wrong. The full name from the table is shown, so "--sta" without a value is reported as
        // '--start'.
        if (named.size() == 1 && Optopt != 0) {
            const std::string name = std::string("--") + named[0]->name;
            return Result == ':' ? Format(_("option '%s' requires an argument"), name.c_str())
                                 : Format(_("option '%s' doesn't allow an argument"), name.c_str());
        }
        // The value is cut off at '=' so that the message quotes only the name that was not found.
        return Format(_("unknown option '%s' (use -- before a pattern that begins with '-')"),
                      Printable(Word.substr(0, Word.find('='))).c_str());
    }
    // Word may be the argument before the bundle here, so the text is built from the letter alone:
    // 'z' becomes "-z".
    const std::string given = Printable(std::string("-") + static_cast<char>(Optopt));
    if (Result == ':') return Format(_("option '%s' requires an argument"), given.c_str());
    return Format(_("unknown option '%s' (use -- before a pattern that begins with '-')"),
                  given.c_str());
}

}  // namespace

// Returns an empty string on success, else the message to show. The options are stored first, in
// one pass over the command line; then the remaining arguments are checked and shared out
// according to the action and mode those options chose. Options is filled as the reading goes and
// is not reset at the start: values set before the call stay unless an option or argument replaces
// them, and after an error it may be partly filled.
std::string ParseCliArgs(const std::vector<std::string>& Args, TCliOptions& Options) {
    // The numbers start at 256, above every character value, so they cannot collide with the short
    // letters in the switch. OptionError relies on the same border to tell the two apart.
    enum : int {
        kVersion = 256,
        kJson,
        kUndo,
        kRuns,
        kNoJournal,
        kRegex,
        kCaseSensitive,
        kStart,
        kStep,
        kSort,
        kDescending,
        kPerFolder,
        kPreset,
        kSavePreset,
        kPresets,
        kDeletePreset,
        kAgain,
        kFilesOnly,
        kFoldersOnly,
        kMaxDepth,
        kHidden,
        kExclude,
        kReplaceInvalid,
        kOnConflict,
        kPerName,
        kEdit,
        kYes,
        kFrom,
        kFrom0,
        kWithSidecars
    };
    // Entries with a letter return that letter, so "--quiet" and "-q" share one case; "reverse" is
    // a second name for kDescending. The entry of nulls must stay last, as both getopt_long and
    // LongOptionsNamed stop there.
    static const option kLong[] = {{"subfolders", no_argument, nullptr, 'r'},
                                   {"dry-run", no_argument, nullptr, 'n'},
                                   {"quiet", no_argument, nullptr, 'q'},
                                   {"verbose", no_argument, nullptr, 'v'},
                                   {"null", no_argument, nullptr, '0'},
                                   {"json", no_argument, nullptr, kJson},
                                   {"help", no_argument, nullptr, 'h'},
                                   {"version", no_argument, nullptr, kVersion},
                                   {"undo", no_argument, nullptr, kUndo},
                                   {"runs", no_argument, nullptr, kRuns},
                                   {"no-journal", no_argument, nullptr, kNoJournal},
                                   {"extended", no_argument, nullptr, 'x'},
                                   {"regex", no_argument, nullptr, kRegex},
                                   {"case-sensitive", no_argument, nullptr, kCaseSensitive},
                                   {"start", required_argument, nullptr, kStart},
                                   {"step", required_argument, nullptr, kStep},
                                   {"sort", required_argument, nullptr, kSort},
                                   {"descending", no_argument, nullptr, kDescending},
                                   {"reverse", no_argument, nullptr, kDescending},
                                   {"counter-per-folder", no_argument, nullptr, kPerFolder},
                                   {"preset", required_argument, nullptr, kPreset},
                                   {"save-preset", required_argument, nullptr, kSavePreset},
                                   {"presets", no_argument, nullptr, kPresets},
                                   {"delete-preset", required_argument, nullptr, kDeletePreset},
                                   {"again", required_argument, nullptr, kAgain},
                                   {"files-only", no_argument, nullptr, kFilesOnly},
                                   {"folders-only", no_argument, nullptr, kFoldersOnly},
                                   {"max-depth", required_argument, nullptr, kMaxDepth},
                                   {"hidden", no_argument, nullptr, kHidden},
                                   {"exclude", required_argument, nullptr, kExclude},
                                   {"replace-invalid", required_argument, nullptr, kReplaceInvalid},
                                   {"on-conflict", required_argument, nullptr, kOnConflict},
                                   {"counter-per-name", no_argument, nullptr, kPerName},
                                   {"edit", no_argument, nullptr, kEdit},
                                   {"yes", no_argument, nullptr, kYes},
                                   {"from", required_argument, nullptr, kFrom},
                                   {"from0", required_argument, nullptr, kFrom0},
                                   {"with-sidecars", no_argument, nullptr, kWithSidecars},
                                   {nullptr, 0, nullptr, 0}};
    TExtendedOptions& x = Options.Run.Extended;
    bool extendedOnly = false;  // an option that means something in the extended mode only
    // Bounded so that no entry's number can pass the ends of 64 bits (CounterAt).
    const auto number = [](const char* Text, int64_t Bound, int64_t& Value) {
        // strtoll sets errno only on failure, so it is cleared first. The end pointer catches
        // trailing text: "12abc" stops at 'a' and is refused, while an empty Text needs its own
        // test because nothing follows it either. Value is written only on success.
        char* end = nullptr;
        errno = 0;
        const long long n = std::strtoll(Text, &end, 10);
        if (*Text == '\0' || *end != '\0' || errno == ERANGE || n > Bound || n < -Bound)
            return false;
        Value = n;
        return true;
    };
    // getopt_long wants a writable argv; it only reorders the pointers.
    std::vector<std::string> storage{"tavrix-cli"};
    // All the strings must be in storage before their addresses are taken below: a later insertion
    // could move them and leave argv pointing at freed memory. storage must also outlive the loop,
    // since optarg points into it.
    storage.insert(storage.end(), Args.begin(), Args.end());
    std::vector<char*> argv;
    for (std::string& a : storage) argv.push_back(a.data());
    // The closing null follows the argv convention but is not an argument, so the count given to
    // getopt_long is size() - 1.
    argv.push_back(nullptr);
    // optind, opterr, optarg and optopt are globals of the C library, so two threads must not
    // parse at the same time.
    optind = 0;  // start afresh (GNU)
    opterr = 0;  // the messages are ours
    // The leading ':' makes getopt_long tell a missing argument (':') from an unknown option.
    static const char kShort[] = ":rnqv0hx";
    for (;;) {
        const int c =
            getopt_long(static_cast<int>(argv.size() - 1), argv.data(), kShort, kLong, nullptr);
        // At -1 getopt_long has moved the arguments that are not options to the end, and optind is
        // the index of the first. By default this lets options follow FOLDER, and a "--" ends the
        // options early.
        if (c == -1) break;
        // Cases that write the same field overwrite each other, so the last one given counts: "-q
        // -v" is Verbose, and "--undo --runs" lists the runs.
        switch (c) {
            case 'r':
                Options.Run.SubFolders = true;
                break;
            case 'n':
                Options.Run.DryRun = true;
                break;
            case 'q':
                Options.Verbosity = TVerbosity::Quiet;
                break;
            case 'v':
                Options.Verbosity = TVerbosity::Verbose;
                break;
            case '0':
                Options.Form = TOutputForm::Null;
                break;
            case kJson:
                Options.Form = TOutputForm::Json;
                break;
            case kUndo:
                Options.Action = TCliAction::Undo;
                break;
            case kRuns:
                Options.Action = TCliAction::ListRuns;
                break;
            case kNoJournal:
                Options.Journal = false;
                break;
            case 'x':
                x.On = true;
                break;
            case kRegex:
                // --regex switches the extended mode on by itself. The options that set
                // extendedOnly do not; they are checked against x.On after the loop, so "-x" may
                // come before or after them.
                x.On = x.Regex = true;
                break;
            case kCaseSensitive:
                x.CaseSensitive = extendedOnly = true;
                break;
            case kStart:
            case kStep: {
                const int64_t bound = c == kStart ? kMaxCounterStart : kMaxCounterStep;
                // The conditional yields the field itself, not a copy, so number writes straight
                // into x.Start or x.Step and leaves it alone when the text is refused.
                if (!number(optarg, bound, c == kStart ? x.Start : x.Step))
                    return Format(_("%s takes a whole number from -%s to %s, not '%s'"),
                                  c == kStart ? "--start" : "--step",
                                  Grouped(static_cast<unsigned long long>(bound)).c_str(),
                                  Grouped(static_cast<unsigned long long>(bound)).c_str(), optarg);
                extendedOnly = true;
                break;
            }
            case kSort:
                if (!SortKeyOfArgument(optarg, x))
                    return Format(_("--sort takes name, mtime, size, date or a value's key "
                                    "(tag:track, exif:KEY, ...), not '%s'"),
                                  optarg);
                extendedOnly = true;
                break;
            case kDescending:
                x.Descending = extendedOnly = true;
                break;
            case kPerFolder:
                x.CounterPerFolder = extendedOnly = true;
                break;
            case kPreset:
            case kSavePreset:
            case kDeletePreset:
                // The three options share one name field. --preset leaves Action as it is, while
                // the other two set it, so "--preset A --save-preset B" saves under B.
                if (!IsPresetName(optarg))
                    return Format(_("'%s' is no preset name (a plain name: no '/', not '.' or "
                                    "'..')"),
                                  Printable(optarg).c_str());
                Options.Preset = optarg;
                if (c == kSavePreset) Options.Action = TCliAction::SavePreset;
                if (c == kDeletePreset) Options.Action = TCliAction::DeletePreset;
                break;
            case kPresets:
                Options.Action = TCliAction::ListPresets;
                break;
            case kAgain:
                Options.Again = optarg;
                break;
            case kFilesOnly:
                // Each of the two filters clears the other, so these options never leave both on;
                // the last one given wins.
                Options.Run.Filters.FilesOnly = true;
                Options.Run.Filters.FoldersOnly = false;
                break;
            case kFoldersOnly:
                Options.Run.Filters.FoldersOnly = true;
                Options.Run.Filters.FilesOnly = false;
                break;
            case kMaxDepth: {
                int64_t depth = 0;
                // number's range is symmetric and would let -5 through, hence the separate test
                // for negative values. The upper bound of 1,000,000 keeps the later cast to int
                // free of loss.
                if (!number(optarg, 1'000'000, depth) || depth < 0)
                    return Format(_("--max-depth takes a whole number from 0, not '%s'"),
                                  Printable(optarg).c_str());
                Options.Run.Filters.MaxDepth = static_cast<int>(depth);
                break;
            }
            case kHidden:
                Options.Run.Filters.Hidden = true;
                break;
            case kExclude:
                // "--exclude=" arrives here as an empty optarg, not as a missing argument, so
                // getopt_long does not catch it.
                if (*optarg == '\0') return _("--exclude takes a pattern, not an empty one");
                // Patterns add up: every --exclude on the command line is kept, in the order
                // given.
                Options.Run.Filters.Exclude.push_back(optarg);
                break;
            case kReplaceInvalid:
                if (!IsReplacement(optarg))
                    return Format(_("--replace-invalid takes one character that every file "
                                    "system can hold, not '%s'"),
                                  Printable(optarg).c_str());
                Options.Run.ReplaceInvalidOn = true;
                Options.Run.ReplaceInvalid = optarg;
                break;
            case kOnConflict:
                // optarg is a char pointer; without the std::string the comparison would be
                // between addresses, not text.
                if (std::string(optarg) != "skip" && std::string(optarg) != "suffix")
                    return Format(_("--on-conflict takes skip or suffix, not '%s'"),
                                  Printable(optarg).c_str());
                x.SuffixOnConflict = std::string(optarg) == "suffix";
                extendedOnly = true;
                break;
            case kPerName:
                x.CounterPerName = extendedOnly = true;
                break;
            case kWithSidecars:
                // extendedOnly is not set because this option has its own check and message after
                // the loop.
                x.WithSidecars = true;
                break;
            case kFrom:
            case kFrom0:
                Options.From = optarg;
                // Set together with From, so when both --from and --from0 appear, the file and the
                // flag come from the same, last one.
                Options.FromNul = c == kFrom0;
                break;
            case kEdit:
                Options.Action = TCliAction::Edit;
                break;
            case kYes:
                Options.Yes = true;
                break;
            case 'h':
                // Help and version end the parse at once with no error: later options are not read
                // and the arguments are not checked, so "--help" works without a FOLDER.
                Options.Help = true;
                return {};
            case kVersion:
                Options.Version = true;
                return {};
            // Both ':' and '?' end up here. kShort is passed from its second character so that the
            // leading ':' is not taken for an option letter.
            default:
                // A long option is always the argument just read; a short one may sit inside a
                // bundle, and its letter is optopt.
                return OptionError(c, optopt, argv[optind - 1], kLong, kShort + 1);
        }
    }
    // The last element of argv is the closing null and is left out, as a std::string cannot be
    // built from it. The strings are copies, independent of storage.
    const std::vector<std::string> positional(argv.begin() + optind, argv.end() - 1);
    // Edit returns before the extended-mode checks below and switches x.On on itself, so "--edit
    // --sort size DIR" needs no -x.
    if (Options.Action == TCliAction::Edit) {
        // The names come from the editor; the extended mode plans them.
        if (!Options.Preset.empty() || !Options.Again.empty())
            return _("--edit cannot be combined with --preset or --again");
        if (positional.empty() || positional.size() > 2)
            return _("--edit takes FOLDER and at most one OLD_PATTERN");
        if (positional.size() == 2 && positional[1].empty())
            return _("OLD_PATTERN is empty: it matches no name");
        x.On = true;
        Options.Run.Folder = positional[0];
        // With FOLDER alone the old pattern is "*".
        Options.Run.OldPattern = positional.size() == 2 ? positional[1] : "*";
        Options.Run.NewPattern = "{$0}";
        return {};
    }
    // Before the preset or the run is read, its mode is not known yet.
    const bool modeUnknown = (!Options.Preset.empty() || !Options.Again.empty()) && !Options.Loaded;
    if (x.WithSidecars && !x.On && !modeUnknown)
        return _("--with-sidecars belongs to the extended mode: add -x");
    if (extendedOnly && !x.On && !modeUnknown)
        return _(
            "--case-sensitive, --start, --step, --sort, --descending, --counter-per-folder, "
            "--counter-per-name and --on-conflict belong to the extended mode: add -x");
    if (Options.Action == TCliAction::ListRuns) {
        if (!positional.empty()) return _("--runs takes no arguments");
        return {};
    }
    // --delete-preset already has its name in Options.Preset, so both actions accept no further
    // arguments.
    if (Options.Action == TCliAction::ListPresets || Options.Action == TCliAction::DeletePreset) {
        if (!positional.empty())
            return Options.Action == TCliAction::ListPresets
                       ? _("--presets takes no arguments")
                       : _("--delete-preset takes only the preset's NAME");
        return {};
    }
    if (Options.Action == TCliAction::SavePreset) {
        // The patterns, without a folder.
        if (positional.size() < 2 || positional.size() % 2 != 0 || (positional.size() > 2 && !x.On))
            return _(
                "--save-preset NAME takes OLD_PATTERN NEW_PATTERN (more pairs with -x), "
                "and no FOLDER");
        Options.Run.OldPattern = positional[0];
        Options.Run.NewPattern = positional[1];
        // Rules already in Options.Run would otherwise be saved along with the pairs given here.
        Options.Run.MoreRules.clear();
        // The first pair fills OldPattern and NewPattern, the others go to MoreRules. The count is
        // even by now, so each i has a partner at i + 1.
        for (size_t i = 2; i + 1 < positional.size(); i += 2)
            Options.Run.MoreRules.emplace_back(positional[i], positional[i + 1]);
        return {};
    }
    // Other actions do not enter here even when From is set. Folder is left untouched, and Listed
    // marks that the entries come from a list.
    if (!Options.From.empty() && Options.Action == TCliAction::Rename) {
        // The patterns alone: the list takes the place of FOLDER.
        if (!Options.Preset.empty() || !Options.Again.empty())
            return _("--from cannot be combined with --preset or --again");
        if (positional.size() < 2 || positional.size() % 2 != 0 || (positional.size() > 2 && !x.On))
            return _(
                "--from FILE takes OLD_PATTERN NEW_PATTERN (more pairs with -x), and no "
                "FOLDER");
        if (positional[0].empty()) return _("OLD_PATTERN is empty: it matches no name");
        Options.Run.Listed = true;
        Options.Run.OldPattern = positional[0];
        Options.Run.NewPattern = positional[1];
        for (size_t i = 2; i + 1 < positional.size(); i += 2)
            Options.Run.MoreRules.emplace_back(positional[i], positional[i + 1]);
        return {};
    }
    // Only FOLDER is taken from the command line here; the pattern fields are left as they are.
    // --edit, --save-preset and --from have returned or been refused earlier, so their own rules
    // come first.
    if (!Options.Preset.empty() || !Options.Again.empty()) {
        if (!Options.Preset.empty() && !Options.Again.empty())
            return _("--preset and --again cannot be combined");
        if (positional.size() != 1)
            return !Options.Preset.empty() ? _("--preset NAME takes one FOLDER")
                                           : _("--again RUN_ID takes one FOLDER");
        Options.Run.Folder = positional[0];
        return {};
    }
    if (Options.Action == TCliAction::Undo) {
        if (Options.Run.DryRun) return _("--undo cannot be combined with --dry-run");
        if (positional.size() > 1) return _("--undo takes at most one RUN_ID");
        if (!positional.empty()) {
            Options.UndoId = positional[0];
            // The flag separates a RUN_ID that was left out from one given as an empty argument;
            // UndoId alone could not show the difference.
            Options.UndoIdGiven = true;
        }
        return {};
    }
    if (x.On && positional.size() > 3) {
        // Several rules: FOLDER, then pairs of patterns.
        if (positional.size() % 2 == 0)
            return Format(_("OLD_PATTERN %d '%s' has no NEW_PATTERN: patterns come in pairs"),
                          static_cast<int>(positional.size() / 2),
                          Printable(positional.back()).c_str());
        Options.Run.Folder = positional[0];
        Options.Run.OldPattern = positional[1];
        Options.Run.NewPattern = positional[2];
        // Index 0 is FOLDER and 1 and 2 are the first pair, so further pairs start at 3, one later
        // than in the branches without a folder.
        for (size_t i = 3; i + 1 < positional.size(); i += 2)
            Options.Run.MoreRules.emplace_back(positional[i], positional[i + 1]);
        return {};
    }
    // Exactly three arguments come through here in both modes; with x.On a larger count has been
    // dealt with above.
    if (positional.size() != 3) {
        std::string message =
            positional.size() == 1
                ? std::string(_("expected FOLDER OLD_PATTERN NEW_PATTERN, got 1 argument"))
                : Format(_("expected FOLDER OLD_PATTERN NEW_PATTERN, got %d arguments"),
                         static_cast<int>(positional.size()));
        // Only the plain mode gets here with more than three arguments. An unquoted *.txt that the
        // shell replaced by matching file names is a common cause, hence the hint.
        if (positional.size() > 3)
            message += _("; if the shell expanded a pattern, put it in single quotes: '*.txt'");
        return message;
    }
    if (positional[1].empty()) return _("OLD_PATTERN is empty: it matches no name");
    Options.Run.Folder = positional[0];
    Options.Run.OldPattern = positional[1];
    Options.Run.NewPattern = positional[2];
    return {};
}

std::vector<std::string> PatternWarnings(const TRunOptions& Options) {
    std::vector<std::string> warnings;
    // These are warnings, not errors: one line for each placeholder that UnfilledPlaceholders
    // reports, and an empty result when it reports none. Zero stars has its own wording, so the
    // other message can print the count.
    for (const TUnfilledPlaceholder& u : UnfilledPlaceholders(Options))
        warnings.push_back(
            u.Stars == 0
                ? Format(_("NEW_PATTERN names %s, but OLD_PATTERN has no '*'; it stays in the new "
                           "name as typed"),
                         u.Placeholder.c_str())
                : Format(_("NEW_PATTERN names %s, but OLD_PATTERN has only %d '*'; it stays in "
                           "the new name as typed"),
                         u.Placeholder.c_str(), u.Stars));
    return warnings;
}

}  // namespace tavrix
