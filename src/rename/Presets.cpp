/*
 * Turns the patterns and options of a run into lines of "key value" and back, and keeps each such
 * text as a file in a private folder. Saving goes from PresetText to a new file; loading collects
 * the file's lines and hands them to ReadPresetText, which replaces the caller's options only once
 * the whole text has proved good. Listing loads each preset by the same path, so it refuses just
 * what a load would refuse. The calls share nothing in memory: each opens the folder anew, and
 * only saving asks for it to be created.
 */
#include "Presets.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "JournalFormat.h"
#include "Outcome.h"
#include "platform/StateFiles.h"

namespace tavrix {

namespace {

// Compared as a whole line on reading, so changing it makes presets already saved unreadable.
constexpr const char* kFirstLine = "tavrix-preset 1";
constexpr const char* kSuffix = ".preset";
constexpr size_t kMaxLine = 64 * 1024;

const char* YesNo(bool Flag) {
    return Flag ? "yes" : "no";
}

TProblem Problem(std::error_code Code, std::string Words) {
    return {Code, std::move(Words)};
}

std::unique_ptr<PrivateFolder> OpenPresets(bool Create, TProblem& Problem) {
    return PrivateFolder::Open(ConfigBase(), {"tavrix", "presets"}, Create, Problem);
}

}  // namespace

// The cast matters where char is signed: the bytes of "é" would be negative there, count as below
// 0x20 and be refused. With the suffix, the longest name makes a file name of 207 bytes, under the
// usual limit of 255.
bool IsPresetName(std::string_view Name) {
    if (Name.empty() || Name.size() > 200 || Name == "." || Name == "..") return false;
    return std::none_of(Name.begin(), Name.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b == '/' || b < 0x20 || b == 0x7f;
    });
}

// Each key written here must be known to ReadPresetText, which refuses unknown ones; a new option
// needs a line in both. Values of free text are escaped here and unescaped there.
std::string PresetText(const TRunOptions& Run) {
    const TExtendedOptions& x = Run.Extended;
    std::string text = std::string(kFirstLine) + "\n";
    for (const auto& [oldPattern, newPattern] : AllRules(Run))
        text += "old " + JournalEscape(oldPattern) + "\nnew " + JournalEscape(newPattern) + "\n";
    text += std::string("subfolders ") + YesNo(Run.SubFolders) + "\n";
    text += std::string("extended ") + YesNo(x.On) + "\n";
    // With extended mode off these values are not kept: whatever Start was, loading gives the one
    // a new TExtendedOptions has.
    if (x.On) {
        text += std::string("regex ") + YesNo(x.Regex) + "\n";
        text += std::string("case-sensitive ") + YesNo(x.CaseSensitive) + "\n";
        text += "start " + std::to_string(x.Start) + "\n";
        text += "step " + std::to_string(x.Step) + "\n";
        text += "sort " + JournalEscape(SortWord(x)) + "\n";
        text += std::string("descending ") + YesNo(x.Descending) + "\n";
        text += std::string("counter-per-folder ") + YesNo(x.CounterPerFolder) + "\n";
        text += std::string("counter-per-name ") + YesNo(x.CounterPerName) + "\n";
        text += std::string("on-conflict ") + (x.SuffixOnConflict ? "suffix" : "skip") + "\n";
        if (x.WithSidecars) text += "with-sidecars yes\n";
    }
    const TFilterOptions& f = Run.Filters;
    if (f.FilesOnly) text += "files-only yes\n";
    if (f.FoldersOnly) text += "folders-only yes\n";
    // A depth of 0 is a real limit (no subfolder is entered) and is written; a negative one means
    // no limit and is told by leaving the line out.
    if (f.MaxDepth >= 0) text += "max-depth " + std::to_string(f.MaxDepth) + "\n";
    if (f.Hidden) text += "hidden yes\n";
    for (const std::string& glob : f.Exclude) text += "exclude " + JournalEscape(glob) + "\n";
    if (Run.ReplaceInvalidOn) text += "replace-invalid " + JournalEscape(Run.ReplaceInvalid) + "\n";
    return text;
}

std::string ReadPresetText(std::string_view Text, TRunOptions& Run) {
    // Filled in place of Run, so a text refused halfway leaves the caller's options untouched.
    // Keys the text leaves out get their defaults, not the values Run had.
    TRunOptions read;
    read.Folder = Run.Folder;
    read.DryRun = Run.DryRun;
    TExtendedOptions& x = read.Extended;
    std::vector<std::pair<std::string, std::string>> rules;
    std::vector<std::string> seen;
    bool pendingOld = false;
    int number = 0;
    bool first = true;
    // The test of first sends an empty text through the loop once, so that it is refused as no
    // preset rather than for having no patterns.
    while (!Text.empty() || first) {
        const size_t end = Text.find('\n');
        const std::string_view line = Text.substr(0, end);
        // A last line without a newline is taken whole and ends the loop; a newline at the very
        // end adds no empty line.
        Text = end == std::string_view::npos ? std::string_view() : Text.substr(end + 1);
        ++number;
        const auto fail = [&](const std::string& What) {
            return "line " + std::to_string(number) + ": " + What;
        };
        if (first) {
            first = false;
            if (line != kFirstLine)
                return fail("not a preset (its first line is not 'tavrix-preset 1')");
            continue;
        }
        // Only a '#' at the very start makes a note: in "old a # b" the pattern is "a # b".
        if (line.empty() || line[0] == '#') continue;  // room for a person's notes
        const size_t space = line.find(' ');
        const std::string key(line.substr(0, space));
        // Split at the first space, so "new a b.jpg" gives "a b.jpg". "new " has an empty value,
        // while "new" without the space is refused below.
        const std::string_view raw =
            space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        std::string value;
        if (space == std::string_view::npos || !JournalUnescape(raw, value))
            return fail("'" + key + "' without a value it can take");
        const auto yesNo = [&](bool& Flag) {
            if (value != "yes" && value != "no") return false;
            Flag = value == "yes";
            return true;
        };
        // At most 18 digits keep std::stoll within int64_t, so it cannot throw. "-007" gives -7;
        // "+5" is refused. Number is set only on success.
        const auto whole = [&](int64_t Bound, int64_t& Number) {
            const bool negative = !value.empty() && value[0] == '-';
            const std::string digits = negative ? value.substr(1) : value;
            if (digits.empty() || digits.size() > 18 ||
                !std::all_of(digits.begin(), digits.end(),
                             [](char c) { return c >= '0' && c <= '9'; }))
                return false;
            const int64_t n = std::stoll(value);
            if (n > Bound || n < -Bound) return false;
            Number = n;
            return true;
        };
        // Other keys may stand between an 'old' and its 'new'; what is refused is a second 'old'
        // first, or the end of the text.
        if (key == "old") {
            if (pendingOld) return fail("an 'old' pattern without its 'new'");
            if (value.empty()) return fail("an empty pattern");
            rules.emplace_back(value, std::string());
            pendingOld = true;
            continue;
        }
        if (key == "new") {
            if (!pendingOld) return fail("a 'new' pattern without an 'old' one before it");
            rules.back().second = value;
            pendingOld = false;
            continue;
        }
        if (key == "exclude") {  // as often as there are patterns to leave out
            if (value.empty()) return fail("an empty pattern");
            read.Filters.Exclude.push_back(value);
            continue;
        }
        // The keys that may repeat have left the loop's turn above, so they never get here.
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            return fail("'" + key + "' given twice");
        seen.push_back(key);
        // For on-conflict, the comma expression stores the choice and then yields true; otherwise
        // "skip", which stores false, would count as a bad value.
        bool ok = true;
        if (key == "subfolders")
            ok = yesNo(read.SubFolders);
        else if (key == "extended")
            ok = yesNo(x.On);
        else if (key == "regex")
            ok = yesNo(x.Regex);
        else if (key == "case-sensitive")
            ok = yesNo(x.CaseSensitive);
        else if (key == "start")
            ok = whole(kMaxCounterStart, x.Start);
        else if (key == "step")
            ok = whole(kMaxCounterStep, x.Step);
        else if (key == "sort")
            ok = SortFromWord(value, x);
        else if (key == "descending")
            ok = yesNo(x.Descending);
        else if (key == "counter-per-folder")
            ok = yesNo(x.CounterPerFolder);
        else if (key == "counter-per-name")
            ok = yesNo(x.CounterPerName);
        else if (key == "on-conflict")
            ok = (value == "skip" || value == "suffix") &&
                 ((x.SuffixOnConflict = value == "suffix"), true);
        else if (key == "with-sidecars")
            ok = yesNo(x.WithSidecars);
        else if (key == "files-only")
            ok = yesNo(read.Filters.FilesOnly);
        else if (key == "folders-only")
            ok = yesNo(read.Filters.FoldersOnly);
        else if (key == "hidden")
            ok = yesNo(read.Filters.Hidden);
        else if (key == "max-depth") {
            int64_t depth = -1;
            // The helper lets negative numbers through, hence the second test. The bound keeps the
            // cast to int exact, and a refused number leaves depth at -1.
            ok = whole(1'000'000, depth) && depth >= 0;
            read.Filters.MaxDepth = static_cast<int>(depth);
        } else if (key == "replace-invalid") {
            ok = IsReplacement(value);
            read.ReplaceInvalidOn = ok;
            read.ReplaceInvalid = value;
        } else
            return fail("an unknown key '" + key + "'");
        if (!ok) return fail("'" + value + "' is no value of '" + key + "'");
    }
    if (pendingOld)
        return "line " + std::to_string(number) + ": an 'old' pattern without its 'new'";
    if (rules.empty()) return "no patterns ('old' and 'new' lines)";
    // Checked after the loop because 'extended' may come after the rules.
    if (rules.size() > 1 && !x.On) return "several rules, but not 'extended yes'";
    // Of three rules, the first becomes OldPattern and NewPattern and the other two go to
    // MoreRules; the check for no rules above makes rules[0] valid.
    read.OldPattern = rules[0].first;
    read.NewPattern = rules[0].second;
    read.MoreRules.assign(rules.begin() + 1, rules.end());
    Run = std::move(read);
    return {};
}

std::string PresetFolder() {
    const std::string base = ConfigBase();
    // An empty base stays empty, as adding to it would name a folder at the root. The path must
    // match the parts given in OpenPresets.
    return base.empty() ? base : base + "/tavrix/presets";
}

TProblem SavePreset(const std::string& Name, const TRunOptions& Run) {
    if (!IsPresetName(Name))
        return Problem(std::make_error_code(std::errc::invalid_argument), "not a plain name");
    TProblem problem;
    const auto folder = OpenPresets(true, problem);
    if (!folder) return problem;
    const std::string file = Name + kSuffix;
    if (const std::error_code err = folder->Remove(file);
        err && err != std::errc::no_such_file_or_directory)
        return Problem(err, err.message());
    std::error_code err;
    auto out = folder->Create(file, 0600, err);
    if (!out) return Problem(err, err.message());
    err = out->Append(PresetText(Run));
    // Closed even when the append failed, and the earlier error is the one reported.
    const std::error_code closed = out->Close();
    if (!err) err = closed;
    if (err) return Problem(err, err.message());
    return {};
}

TProblem LoadPreset(const std::string& Name, TRunOptions& Run) {
    if (!IsPresetName(Name))
        return Problem(std::make_error_code(std::errc::invalid_argument), "not a plain name");
    TProblem problem;
    const auto folder = OpenPresets(false, problem);
    if (!folder) return problem;
    std::error_code err;
    const auto file = folder->OpenFile(Name + kSuffix, err);
    if (!file) return Problem(err, err.message());
    std::string text, line;
    while (file->NextLine(line, kMaxLine, err)) text += line + "\n";
    // The loop ends alike on a failure and at the end of the lines; only err tells them apart.
    if (err) return Problem(err, err.message());
    if (!file->Rest().empty()) text += file->Rest();
    if (std::string wrong = ReadPresetText(text, Run); !wrong.empty())
        return Problem(std::make_error_code(std::errc::invalid_argument), std::move(wrong));
    return {};
}

TProblem DeletePreset(const std::string& Name) {
    if (!IsPresetName(Name))
        return Problem(std::make_error_code(std::errc::invalid_argument), "not a plain name");
    TProblem problem;
    const auto folder = OpenPresets(false, problem);
    if (!folder) return problem;
    // Unlike in SavePreset, a missing file is a problem here.
    if (const std::error_code err = folder->Remove(Name + kSuffix))
        return Problem(err, err.message());
    return {};
}

TProblem ListPresets(TPresetListing& Listing) {
    // Cleared first, so that a failed listing holds nothing from an earlier call.
    Listing = {};
    TProblem problem;
    const auto folder = OpenPresets(false, problem);
    if (!folder) {
        if (problem.Code == std::errc::no_such_file_or_directory) return {};
        return problem;
    }
    std::vector<std::string> names;
    for (const std::string& file : folder->FileNames()) {
        // A file called just ".preset" is passed over, since its name would be empty. "a.preset"
        // has 8 characters, less 7 for the suffix, which leaves "a".
        if (file.size() <= std::string_view(kSuffix).size() || !file.ends_with(kSuffix)) continue;
        names.push_back(file.substr(0, file.size() - std::string_view(kSuffix).size()));
    }
    // Sorted before loading, so Presets and Refused both come out by name, in byte order: "B"
    // before "a".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (!IsPresetName(name)) continue;
        TRunOptions run;
        // A preset deleted since the names were read fails to load and is listed as refused; it
        // does not end the listing.
        if (const TProblem p = LoadPreset(name, run))
            Listing.Refused.emplace_back(name, p.Words);
        else
            Listing.Presets.push_back({name, std::move(run)});
    }
    return {};
}

}  // namespace tavrix
