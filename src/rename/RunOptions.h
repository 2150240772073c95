// What a rename run is asked to do, fixed before it starts and never changed during it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "patterns/Extended.h"

namespace tavrix {

// The order in which the extended mode numbers the entries of each folder ({#}).
// Field: by a value from inside the files (TExtendedOptions::SortField, "tag:track").
enum class TSortKey { Name, Modified, Size, Captured, Field };

// The extended mode (patterns/Extended.h), off unless the user turns it on.
struct TExtendedOptions {
    bool On = false;
    bool Regex = false;          // the old pattern is a PCRE2 regular expression
    bool CaseSensitive = false;  // it matches letters in their case only
    int64_t Start = 1;           // the first entry's {#}
    int64_t Step = 1;            // added for each following entry
    TSortKey Sort = TSortKey::Name;
    std::string SortField;  // Field: a key of TExtendedPattern::ContentKeys ("exif:KEY", ...)
    bool Descending = false;
    bool CounterPerFolder = false;  // {#} starts again in each folder
    bool CounterPerName = false;    // {#} counts for each new name without its number apart
    bool SuffixOnConflict = false;  // a new name that is taken gets " (2)", ... (else skipped)
    bool WithSidecars = false;      // files named after an entry move with it (Sidecars.h)
    friend bool operator==(const TExtendedOptions&, const TExtendedOptions&) = default;
};

// The largest --start and --step a front end takes (and their negatives): with them the number
// of the 8,000,000,000th entry still fits in 64 bits.
inline constexpr int64_t kMaxCounterStart = 1'000'000'000'000'000;
inline constexpr int64_t kMaxCounterStep = 1'000'000'000;

// The number {#} gives the entry at Index of the run's order (0 the first): Start + Step * Index,
// held at the ends of 64 bits instead of wrapping round past them.
int64_t CounterAt(const TExtendedOptions& X, int64_t Index);

// "name", "mtime", "size", "date"; and back (false for another word).
const char* SortKeyWord(TSortKey Key);
bool SortKeyFromWord(const std::string& Word, TSortKey& Key);
// The same with a value's key ("tag:track", "exif:Exif.Image.Model": Sort Field, SortField the
// key as the pattern's tokens name it; a hash's length is dropped). False for another word.
std::string SortWord(const TExtendedOptions& X);
bool SortFromWord(const std::string& Word, TExtendedOptions& X);

// Which entries a run handles beyond its name test; nothing is filtered unless asked.
struct TFilterOptions {
    bool FilesOnly = false;    // folders are not renamed (still walked)
    bool FoldersOnly = false;  // files are not renamed
    int MaxDepth = -1;         // with subfolders: folders at most this deep are walked (0 the
                               // chosen one alone); -1 no bound
    bool Hidden = false;       // folders whose names begin with "." are walked too
    std::vector<std::string> Exclude;  // entries whose names match one are neither renamed nor
                                       // entered (wildcards as in the old pattern)
    bool Any() const {
        return FilesOnly || FoldersOnly || MaxDepth >= 0 || Hidden || !Exclude.empty();
    }
    friend bool operator==(const TFilterOptions&, const TFilterOptions&) = default;
};

struct TRunOptions {
    TRunOptions() = default;
    TRunOptions(std::string Folder_, std::string OldPattern_, std::string NewPattern_,
                bool SubFolders_ = false, bool DryRun_ = false, TExtendedOptions Extended_ = {})
        : Folder(std::move(Folder_)),
          OldPattern(std::move(OldPattern_)),
          NewPattern(std::move(NewPattern_)),
          SubFolders(SubFolders_),
          DryRun(DryRun_),
          Extended(Extended_) {}

    std::string Folder;      // the chosen folder, as the user named it ("/" at the end or not)
    std::string OldPattern;  // '*' any run, '?' one character; chooses and cuts the entries
    std::string NewPattern;  // "{$1}", "{$2}", ... stand for what each '*' matched
    // Extended mode: the rules after the first (old and new pattern), each applied to the name
    // the one before made (TExtendedPattern::Make). Empty in the default mode.
    std::vector<std::pair<std::string, std::string>> MoreRules;
    TFilterOptions Filters;
    // Characters that the entry's file system cannot hold in a name ("/" and NUL everywhere;
    // Windows's rules on exFAT, NTFS, FAT and SMB) are replaced by this, and a trailing dot or
    // space there dropped, when ReplaceInvalidOn (ReplaceInvalid in Outcome.h).
    bool ReplaceInvalidOn = false;
    std::string ReplaceInvalid;
    bool SubFolders = false;  // also every folder below (but hidden ones and links)
    bool DryRun = false;      // rename nothing; report what the run would do
    TExtendedOptions Extended;
    // Folders worked on at once when subfolders are walked: 0 lets the run decide
    // ($TAVRIX_IN_FLIGHT, else kMaxInFlight on FUSE and network mounts, where moves (a dry run:
    // look-ups) are round trips, and FileSystem::LocalInFlight elsewhere); 1 is one folder at a
    // time.
    int InFlight = 0;
    // Names typed by hand (tavrix-cli --edit), in the extended mode: the entry at each path below
    // the chosen folder ("sub/name") is to get the new name given; every other entry that
    // passes the name test keeps its name. The patterns still choose the entries. Not empty:
    // the names come from here, not from the new pattern, and the folder's plan moves them.
    std::map<std::string, std::string> Edits;
    // A list of entries instead of a folder (the command line's --from): each path is resolved
    // once, before the first move (its folder opened following links, the entry itself never),
    // and each listed entry whose name passes the name test is renamed in its own folder;
    // listed folders are renamed, never walked, and SubFolders does not apply. Folder is then
    // unused: the run works below the deepest folder that holds every listed entry.
    bool Listed = false;
    std::vector<std::string> Entries;
};

// A "{$N}" of the new pattern for which the old pattern has no N-th '*': it is not filled, and
// stays in the new name as typed. Works, but is probably not what was meant.
struct TUnfilledPlaceholder {
    std::string Placeholder;  // "{$2}"
    int Stars = 0;            // the runs of '*' the old pattern has
};

// Each unfilled placeholder of Options once, in the order of the new pattern (none in the
// extended mode, which refuses such patterns).
std::vector<TUnfilledPlaceholder> UnfilledPlaceholders(const TRunOptions& Options);

// Every rule of Options, the first pair (OldPattern, NewPattern) first.
std::vector<std::pair<std::string, std::string>> AllRules(const TRunOptions& Options);

// Which pattern an error is in, as the command line names them: "OLD_PATTERN", "NEW_PATTERN"
// for the first rule, "OLD_PATTERN 2", "NEW_PATTERN 2" for the second, ...
std::string PatternLabel(const TPatternError& Error);
// The pattern itself.
const std::string& PatternOfError(const TRunOptions& Options, const TPatternError& Error);

// In the extended mode, what is wrong with the patterns, if anything: a run with such patterns
// renames nothing. Nothing in the default mode, where every pattern has a meaning.
TPatternError CheckExtendedPatterns(const TRunOptions& Options);

// The speller of {$1:ascii}, from its module (loaded on the first call), or null.
const TAsciiSpeller* LoadAsciiSpeller();

}  // namespace tavrix
