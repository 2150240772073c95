/*
 * Writes a journal's header as text and reads journals back line by line, refusing what does not
 * fit the format. JournalHeaderText and ReadHeaderLine are two halves of one grammar: a key added
 * to one must be added to the other. TJournalParser gets the lines in file order through Line and
 * End after the last. Between lines it remembers the current folder, the last move and the last
 * undo decision, as each line is read in the light of those before it. Made moves are turned into
 * a number of entries by TEntryCount while reading, and RestoredBy does the like for an undo
 * already read.
 */
#include "JournalFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Outcome.h"
#include "platform/Path.h"

namespace tavrix {

namespace {

// Compared by range, so neither the locale nor a negative char value changes the answer.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// An empty text is refused, so that a missing number is not taken for zero.
bool IsDigits(std::string_view Text) {
    return !Text.empty() && std::all_of(Text.begin(), Text.end(), IsDigit);
}

// Whether Text has the form of Pattern, where '9' stands for a digit.
bool HasForm(std::string_view Text, std::string_view Pattern) {
    // Equal lengths make every index valid in both texts, and refuse anything trailing after the
    // form.
    if (Text.size() != Pattern.size()) return false;
    for (size_t i = 0; i < Text.size(); ++i)
        if (Pattern[i] == '9' ? !IsDigit(Text[i]) : Text[i] != Pattern[i]) return false;
    return true;
}

// A plain name, as a run accepts a new name: not empty, not "." or "..", no "/" and no zero
// byte.
bool IsAcceptedName(const std::string& Name) {
    return !CheckNewName(Name);
}

// "" or plain names each followed by "/".
bool IsAcceptedDirectory(std::string_view Directory) {
    if (Directory.empty()) return true;
    if (Directory.back() != '/') return false;
    // The closing "/" checked above lets find succeed in every round. "a//b/" is refused at the
    // empty name between its slashes, and "sub/../" at its second name, so no directory can lead
    // out of the chosen folder.
    for (size_t begin = 0; begin < Directory.size();) {
        const size_t slash = Directory.find('/', begin);
        if (!IsAcceptedName(std::string(Directory.substr(begin, slash - begin)))) return false;
        begin = slash + 1;
    }
    return true;
}

// A plain name, or plain names parted by "/" (a move into a folder below: "2024/05/a.jpg").
bool IsAcceptedPath(std::string_view Path) {
    if (Path.empty() || Path.back() == '/') return false;
    // "2024/05/a.jpg" is split at its last slash into the directory "2024/05/" and the name
    // "a.jpg", and each is checked by its own rule.
    const size_t slash = Path.rfind('/');
    if (slash == std::string_view::npos) return IsAcceptedName(std::string(Path));
    return IsAcceptedDirectory(Path.substr(0, slash + 1)) &&
           IsAcceptedName(std::string(Path.substr(slash + 1)));
}

}  // namespace

// Eight, six and six digits parted by "-". No slash or dot can be in such an id, so a file name
// made from it stays a plain name.
bool IsJournalId(std::string_view Id) {
    return HasForm(Id, "99999999-999999-999999");
}

// The first seven settings are written even at their defaults, because ReadExtended refuses a line
// that lacks one of them.
std::string ExtendedText(const TExtendedOptions& X) {
    const auto yesNo = [](bool Flag) { return Flag ? "yes" : "no"; };
    return std::string("regex=") + yesNo(X.Regex) + " case-sensitive=" + yesNo(X.CaseSensitive) +
           " start=" + std::to_string(X.Start) + " step=" + std::to_string(X.Step) +
           " sort=" + SortWord(X) + " order=" + (X.Descending ? "descending" : "ascending") +
           " counter=" + (X.CounterPerFolder ? "folder" : "run") +
           // Settings added later are written only when set, so that the line of a run without
           // them is what it always was.
           (X.CounterPerName ? " per-name=yes" : "") +
           (X.SuffixOnConflict ? " conflict=suffix" : "") + (X.WithSidecars ? " sidecars=yes" : "");
}

// Names and patterns are escaped, so that a newline in one cannot end its line early. The id and
// the time go in as they are: their accepted forms have no byte that would need an escape.
std::string JournalHeaderText(const TJournalHeader& Header) {
    std::string head = "tavrix-journal " + std::to_string(kJournalVersion) + "\n";
    head += "id " + Header.Id + "\n";
    head += "started " + Header.Started + "\n";
    head += "folder " + JournalEscape(Header.Run.Folder) + "\n";
    head += "device " + std::to_string(Header.FolderId.Device) + "\n";
    head += "inode " + std::to_string(Header.FolderId.Inode) + "\n";
    head += "old " + JournalEscape(Header.Run.OldPattern) + "\n";
    head += "new " + JournalEscape(Header.Run.NewPattern) + "\n";
    // The extended mode's rules after the first, in their order (escaped, so a tab parts them).
    for (const auto& [oldPattern, newPattern] : Header.Run.MoreRules)
        head += "rule " + JournalEscape(oldPattern) + "\t" + JournalEscape(newPattern) + "\n";
    head += std::string("subfolders ") + (Header.Run.SubFolders ? "yes" : "no") + "\n";
    // The line stands for the mode itself: reading it back is what sets Extended.On, so a run
    // without the mode must not write it.
    if (Header.Run.Extended.On) head += "extended " + ExtendedText(Header.Run.Extended) + "\n";
    // What was chosen beyond the name test, and the replaced characters: only when set.
    const TFilterOptions& f = Header.Run.Filters;
    if (f.FilesOnly) head += "files-only yes\n";
    if (f.FoldersOnly) head += "folders-only yes\n";
    // Zero is a depth of its own, so only a negative value means that none was set.
    if (f.MaxDepth >= 0) head += "max-depth " + std::to_string(f.MaxDepth) + "\n";
    if (f.Hidden) head += "hidden yes\n";
    for (const std::string& glob : f.Exclude) head += "exclude " + JournalEscape(glob) + "\n";
    if (Header.Run.ReplaceInvalidOn)
        head += "replace-invalid " + JournalEscape(Header.Run.ReplaceInvalid) + "\n";
    if (!Header.Undoes.empty()) head += "undoes " + Header.Undoes + "\n";
    // An unknown process (Pid 0) gets no line, since the reader refuses a pid of 0.
    if (Header.Process.Pid > 0)
        head += "process " + std::to_string(Header.Process.Pid) + " " +
                std::to_string(Header.Process.Start) + "\n";
    // The empty line is what switches the parser from header keys to moves.
    head += "\n";
    return head;
}

namespace {

// The header keys in the order the writer writes them; all but the last three are required.
constexpr const char* kKeys[] = {"id",  "started",    "folder",   "device", "inode",  "old",
                                 "new", "subfolders", "extended", "undoes", "process"};
// Eleven keys less three give (1 << 8) - 1 = 255, the bits of "id" to "subfolders". An optional
// key added to the table must go after the required ones, and the 3 must grow with it.
constexpr uint32_t kRequiredKeys = (1u << (std::size(kKeys) - 3)) - 1;

// A decimal number of at most Digits digits into Number.
bool ReadNumber(std::string_view Text, size_t Digits, uint64_t& Number) {
    // The cap on digits bounds the result for the caller: 18 digits fit an int64_t and 9 fit a
    // uint32_t. With 20 digits a value can still exceed 64 bits, which the range check below
    // catches.
    if (!IsDigits(Text) || Text.size() > Digits) return false;
    // strtoull reports an overflow through errno but does not clear it on success, so an older
    // ERANGE would otherwise refuse a good number.
    errno = 0;
    Number = std::strtoull(std::string(Text).c_str(), nullptr, 10);
    return errno != ERANGE;
}

// "regex=no case-sensitive=no start=1 step=1 sort=name order=ascending counter=run" into X.
bool ReadExtended(std::string_view Value, TExtendedOptions& X) {
    // Starting from the defaults gives the optional settings their value when the line does not
    // name them.
    X = TExtendedOptions{};
    X.On = true;
    uint32_t seen = 0;
    while (!Value.empty()) {
        const size_t space = Value.find(' ');
        // For the last item space is npos, and substr then takes all that is left.
        const std::string_view item = Value.substr(0, space);
        Value = space == std::string_view::npos ? std::string_view() : Value.substr(space + 1);
        const size_t equals = item.find('=');
        if (equals == std::string_view::npos) return false;
        const std::string_view key = item.substr(0, equals);
        const std::string value(item.substr(equals + 1));
        const auto yesNo = [&](bool& Flag) {
            if (value != "yes" && value != "no") return false;
            Flag = value == "yes";
            return true;
        };
        const auto number = [&](int64_t& Number) {
            const bool negative = !value.empty() && value[0] == '-';
            const std::string digits = negative ? value.substr(1) : value;
            // stoll throws on text that is no number or is out of range. Checking the digits
            // first, 18 at most, rules out both; a lone "-" fails as it leaves no digits.
            if (!IsDigits(digits) || digits.size() > 18) return false;
            Number = std::stoll(value);
            return true;
        };
        // A key that matches no branch leaves ok false, so an unknown setting refuses the whole
        // line.
        bool ok = false;
        uint32_t bit = 0;
        if (key == "regex")
            ok = yesNo(X.Regex), bit = 1;
        else if (key == "case-sensitive")
            ok = yesNo(X.CaseSensitive), bit = 2;
        else if (key == "start")
            ok = number(X.Start), bit = 4;
        else if (key == "step")
            ok = number(X.Step), bit = 8;
        else if (key == "sort")
            ok = SortFromWord(value, X), bit = 16;
        else if (key == "order")
            ok = (value == "ascending" || value == "descending"),
            X.Descending = value == "descending", bit = 32;
        else if (key == "counter")
            ok = (value == "run" || value == "folder"), X.CounterPerFolder = value == "folder",
            bit = 64;
        else if (key == "per-name")
            ok = yesNo(X.CounterPerName), bit = 128;
        else if (key == "conflict")
            ok = (value == "skip" || value == "suffix"), X.SuffixOnConflict = value == "suffix",
            bit = 256;
        else if (key == "sidecars")
            ok = yesNo(X.WithSidecars), bit = 512;
        // The bit was set by an earlier item: a setting given twice is refused, so that neither
        // value silently wins.
        if (!ok || (seen & bit)) return false;
        seen |= bit;
    }
    // 127 is 1 + 2 + 4 + 8 + 16 + 32 + 64, the seven settings that must be there. The bits 128,
    // 256 and 512 belong to settings written only when set, so they may be missing.
    return (seen & 127) == 127;
}

// Reads one "key value" header line into Header, marking its key in Seen; "" or what is wrong.
std::string ReadHeaderLine(std::string_view Line, TJournalHeader& H, uint32_t& Seen) {
    const size_t space = Line.find(' ');
    if (space == std::string_view::npos) return "not a header line";
    const std::string_view key = Line.substr(0, space);
    const std::string_view value = Line.substr(space + 1);
    TFilterOptions& f = H.Run.Filters;
    // These optional keys are not in kKeys and have no bit in Seen; the flag itself, when already
    // set, tells of a repeated line. Only "yes" is accepted because the writer leaves the line out
    // otherwise.
    if (key == "files-only" || key == "folders-only" || key == "hidden") {
        if (value != "yes") return "not yes";
        bool& flag = key == "files-only" ? f.FilesOnly : key == "hidden" ? f.Hidden : f.FoldersOnly;
        if (flag) return "a header line given twice";
        flag = true;
        return {};
    }
    if (key == "max-depth") {
        // Seven digits at most keep stoi within an int, and a depth that is already zero or more
        // means a second line.
        if (!IsDigits(value) || value.size() > 7 || f.MaxDepth >= 0) return "not a depth";
        f.MaxDepth = std::stoi(std::string(value));
        return {};
    }
    // May come many times, one pattern a line; the order of the lines is kept.
    if (key == "exclude") {
        std::string glob;
        if (!JournalUnescape(value, glob) || glob.empty()) return "a damaged pattern";
        f.Exclude.push_back(std::move(glob));
        return {};
    }
    if (key == "replace-invalid") {
        std::string with;
        if (H.Run.ReplaceInvalidOn || !JournalUnescape(value, with) || with.empty())
            return "a damaged replacement";
        H.Run.ReplaceInvalidOn = true;
        H.Run.ReplaceInvalid = std::move(with);
        return {};
    }
    if (key == "rule") {  // as often as the run had rules after the first
        // A bare tab can only be the separator, because a tab inside a pattern is written as an
        // escape.
        const size_t tab = value.find('\t');
        std::pair<std::string, std::string> rule;
        if (tab == std::string_view::npos || !JournalUnescape(value.substr(0, tab), rule.first) ||
            !JournalUnescape(value.substr(tab + 1), rule.second))
            return "a damaged rule";
        H.Run.MoreRules.push_back(std::move(rule));
        return {};
    }
    // The position in kKeys serves twice: as the key's bit in Seen and as the case below. Moving a
    // key in the table means renumbering the cases.
    size_t index = 0;
    while (index < std::size(kKeys) && key != kKeys[index]) ++index;
    if (index == std::size(kKeys)) return "an unknown header line";
    if (Seen & (1u << index)) return "a header line given twice";
    Seen |= 1u << index;
    switch (index) {
        case 0:
            if (!IsJournalId(value)) return "not an id";
            H.Id = value;
            return {};
        case 1:
            if (!HasForm(value, "9999-99-99T99:99:99Z")) return "not a time";
            H.Started = value;
            return {};
        case 2:
            // A zero byte can arrive as \x00 and would cut the path short in a system call, so it
            // is refused. The folder must also equal what AbsoluteCleanPath makes of it, so that
            // one folder has one spelling.
            if (!JournalUnescape(value, H.Run.Folder) || H.Run.Folder.empty() ||
                H.Run.Folder.find('\0') != std::string::npos ||
                AbsoluteCleanPath(H.Run.Folder) != H.Run.Folder)
                return "not an absolute folder";
            return {};
        case 3:
        case 4: {
            // The largest 64-bit number, 18446744073709551615, has 20 digits. The length alone
            // therefore does not suffice: 99999999999999999999 passes here and is refused by the
            // ERANGE check.
            if (!IsDigits(value) || value.size() > 20) return "not a number";
            errno = 0;
            const unsigned long long number =
                std::strtoull(std::string(value).c_str(), nullptr, 10);
            if (errno == ERANGE) return "not a number";
            (index == 3 ? H.FolderId.Device : H.FolderId.Inode) = number;
            return {};
        }
        case 5:
            return JournalUnescape(value, H.Run.OldPattern) ? "" : "a damaged pattern";
        case 6:
            return JournalUnescape(value, H.Run.NewPattern) ? "" : "a damaged pattern";
        case 7:
            if (value != "yes" && value != "no") return "neither yes nor no";
            H.Run.SubFolders = value == "yes";
            return {};
        case 8:
            return ReadExtended(value, H.Run.Extended) ? "" : "damaged extended settings";
        case 9:
            if (!IsJournalId(value)) return "not an id";
            H.Undoes = value;
            return {};
        default: {
            // The form is "PID START". Ten digits are enough for INT32_MAX, 2147483647, and larger
            // pids of that length are refused by the comparison.
            const size_t gap = value.find(' ');
            uint64_t pid = 0;
            if (gap == std::string_view::npos || !ReadNumber(value.substr(0, gap), 10, pid) ||
                pid == 0 || pid > INT32_MAX ||
                !ReadNumber(value.substr(gap + 1), 20, H.Process.Start))
                return "not a process";
            H.Process.Pid = static_cast<int64_t>(pid);
            return {};
        }
    }
}

}  // namespace

// The parser keeps a reference to Journal and fills it as lines come, so the journal must outlive
// it.
TJournalParser::TJournalParser(TJournal& Journal, std::string Name, TJournalPart Part)
    : journal_(Journal), name_(std::move(Name)), part_(Part) {}

TProblem TJournalParser::Line(std::string_view Text) {
    // Counted before the line is read, so the first line is number 1, which Take relies on to find
    // the version line.
    ++number_;
    bool otherVersion = false;
    std::string problem = Take(Text, otherVersion);
    if (problem.empty()) return {};
    if (otherVersion) return {TJournalFault::OtherVersion, std::move(problem)};
    // This problem concerns the file's name and not the line at hand, so it gets no line number.
    // It is known by its opening words: a change of the text in Take must be made here too.
    if (problem.starts_with("its id")) return {TJournalFault::Damaged, std::move(problem)};
    return {TJournalFault::Damaged, "line " + std::to_string(number_) + ": " + problem};
}

std::string TJournalParser::Take(std::string_view text, bool& OtherVersion) {
    if (number_ == 1) {
        // Set before the checks so that both refusals carry it. When the version fits, Line sees
        // an empty problem and ignores the flag.
        OtherVersion = true;
        if (text == "tavrix-journal 1")
            return "written by an older version, without what identifies its folder";
        if (text != "tavrix-journal " + std::to_string(kJournalVersion))
            return "not a journal of this version";
        return {};
    }
    // The order of these checks is the grammar of the tail: nothing follows "end", and only "end"
    // may follow "lost N".
    if (ended_) return "a line after the end";
    if (lostSeen_ && text != "end") return "a line after the count of lost moves";
    if (header_) {
        if (text.empty()) {
            // Checked when the header closes, since the keys are accepted in any order.
            if ((seen_ & kRequiredKeys) != kRequiredKeys) return "an incomplete header";
            // A journal file that was renamed or copied under another name is refused here.
            if (name_ != journal_.Header.Id + kJournalSuffix) return "its id is not its file name";
            header_ = false;
            return {};
        }
        return ReadHeaderLine(text, journal_.Header, seen_);
    }
    if (text == "end") {
        ended_ = true;
        journal_.Complete = true;
        return {};
    }
    if (text == "incomplete") {
        if (journal_.Incomplete) return "a second incomplete line";
        journal_.Incomplete = true;
        return {};
    }
    if (text.starts_with("lost ")) {
        uint64_t lost = 0;
        // A count makes sense only after "incomplete". Without such a line Lost keeps its -1, not
        // known.
        if (!journal_.Incomplete || !ReadNumber(text.substr(5), 18, lost))
            return "a damaged count of lost moves";
        journal_.Lost = static_cast<int64_t>(lost);
        lostSeen_ = true;
        return {};
    }
    // "end" and "lost N" were handled above, so every other line after "incomplete" ends up here.
    if (journal_.Incomplete) return "a line after the journal stopped";
    if (text[0] == 'U' && text.size() > 2 && text[1] == ' ') {
        // An undo's decision about a move of its run.
        if (journal_.Header.Undoes.empty()) return "a decision in a journal that is no undo's";
        // "U 12 gone" gives rest "12 gone", number 12 and word "gone". "U 12" has no gap and means
        // Moves, while "U 12 " with nothing after the space matches no word and is refused.
        std::string_view rest = text.substr(2);
        const size_t gap = rest.find(' ');
        const std::string_view word =
            gap == std::string_view::npos ? std::string_view() : rest.substr(gap + 1);
        uint64_t number = 0;
        // Lines count the run's moves from 1 and the note from 0, so 12 becomes index 11. A zero
        // would wrap around in that subtraction and is refused.
        if (!ReadNumber(rest.substr(0, gap), 9, number) || number == 0)
            return "a damaged decision line";
        TUndoNote note;
        note.Move = static_cast<uint32_t>(number - 1);
        if (gap == std::string_view::npos)
            note.Decision = TUndoDecision::Moves;
        else if (word == "none")
            note.Decision = TUndoDecision::Nothing;
        else if (word == "gone")
            note.Decision = TUndoDecision::Gone;
        else if (word == "half")
            note.Decision = TUndoDecision::Twice;
        else if (word == "aside")
            note.Decision = TUndoDecision::Internal;
        else
            return "a damaged decision line";
        // A "T" or "R" line belongs to the move line before it; after a decision there is none to
        // belong to.
        last_ = nullptr;
        // Its entries are counted by its decisions from now on.
        if (!decided_) journal_.Entries = 0;
        decided_ = true;
        // Arms the count for one line: the next move line adds one entry if it was made, and
        // further lines of the same decision add nothing.
        counting_ = note.Decision == TUndoDecision::Moves;
        if (part_ == TJournalPart::Whole) {
            // The range starts out empty. Each folder or move line that follows pushes EndLine on,
            // so a decision whose process was killed before its first move keeps an empty range.
            note.FirstLine = note.EndLine = MovesSoFar();
            journal_.Notes.push_back(note);
        }
        return {};
    }
    if (text.size() < 2 || text[1] != ' ') return "a damaged line";
    const std::string_view rest = text.substr(2);
    if (text[0] == 'D') {
        // "D ./" is the chosen folder itself and leaves directory_ empty. The folder holds for all
        // lines up to the next "D".
        if (!rest.starts_with("./") || !JournalUnescape(rest.substr(2), directory_) ||
            !IsAcceptedDirectory(directory_))
            return "a damaged folder line";
        return {};
    }
    if (text[0] == 'M' || text[0] == 'X') {
        // A folder made by the run (an undo of an undo: made again), or removed by an undo.
        TJournalMove& made = part_ == TJournalPart::Whole && list_ == nullptr
                                 ? journal_.Moves.emplace_back()
                                 : scratch_;
        // Replaces the whole record, because scratch_ may still hold the names and notes of an
        // earlier line.
        made = TJournalMove{directory_, {}, {}, text[0], {}, {}};
        if (!JournalUnescape(rest, made.NewName) || made.NewName.empty() ||
            !IsAcceptedDirectory(made.NewName))
            return "a damaged folder line";
        // A folder line takes no notes. Clearing the pointer also matters because emplace_back may
        // have moved the vector's elements, which would leave last_ pointing at freed memory.
        last_ = nullptr;
        if (list_ != nullptr && part_ == TJournalPart::Whole) list_->Add(made);
        if (part_ == TJournalPart::Whole && !journal_.Notes.empty())
            journal_.Notes.back().EndLine = MovesSoFar();
        return {};
    }
    if (text[0] == 'T' || text[0] == 'R') {
        std::string name;
        // A temporary name must be a plain name, while a reservation may be a path, as a move's
        // new name may be. Either is refused when no move line came before it.
        if (last_ == nullptr || !JournalUnescape(rest, name) ||
            !(text[0] == 'T' ? IsAcceptedName(name) : IsAcceptedPath(name)))
            return "a damaged name line";
        if (list_ != nullptr && text[0] == 'T') list_->AddTemporary(name);
        if (list_ != nullptr && text[0] == 'R') list_->AddReservation(name);
        (text[0] == 'T' ? last_->Temporaries : last_->Reservations).push_back(std::move(name));
        return {};
    }
    if (text[0] != '?' && text[0] != '+' && text[0] != '-') return "a damaged line";
    const size_t tab = rest.find('\t');
    // The moves stay in the journal only when it is read whole and no TMoveList was given;
    // otherwise each line is parsed into scratch_, which the next one overwrites.
    TJournalMove& move =
        part_ == TJournalPart::Whole && list_ == nullptr ? journal_.Moves.emplace_back() : scratch_;
    move.Directory = directory_;
    move.State = text[0];
    move.Temporaries.clear();
    move.Reservations.clear();
    // The first tab parts the two names. A second one is refused by JournalUnescape, which takes
    // no bare tab.
    if (tab == std::string_view::npos || !JournalUnescape(rest.substr(0, tab), move.OldName) ||
        !JournalUnescape(rest.substr(tab + 1), move.NewName) || !IsAcceptedPath(move.OldName) ||
        !IsAcceptedPath(move.NewName))
        return "a damaged move line";
    // Valid until the next folder or move line, each of which sets it anew.
    last_ = &move;
    // The list is given the move before its notes are known; the "T" and "R" lines that follow add
    // them to its last move.
    if (list_ != nullptr && part_ == TJournalPart::Whole) list_->Add(move);
    if (move.State == '+') ++journal_.MadeCount;
    if (move.State == '?') ++journal_.UnderWayCount;
    if (part_ == TJournalPart::Whole && !journal_.Notes.empty())
        journal_.Notes.back().EndLine = MovesSoFar();
    if (decided_) {
        // Only the first move line of a decision reaches this with counting_ set. If that line is
        // "-" or "?", later lines do not make up for it.
        if (counting_ && move.State == '+') ++journal_.Entries;
        counting_ = false;
    } else {
        // A run, or an undo without decisions, is counted by its moves; the total is brought up to
        // date after each line, so it holds even where a journal breaks off.
        count_.Add(move);
        journal_.Entries = count_.Entries();
    }
    return {};
}

int32_t RestoredBy(const TJournal& Undo) {
    // An undo that names no decisions can only be judged by its moves.
    if (Undo.Notes.empty()) {
        TEntryCount count;
        for (const TJournalMove& m : Undo.Moves) count.Add(m);
        return count.Entries();
    }
    int32_t restored = 0;
    // For a note with the range [4, 7) only move 4 is looked at: made, it counts one entry,
    // however the other two ended. An empty range counts nothing.
    for (const TUndoNote& note : Undo.Notes)
        if (note.Decision == TUndoDecision::Moves && note.EndLine > note.FirstLine &&
            note.FirstLine < Undo.Moves.size() && Undo.Moves[note.FirstLine].State == '+')
            ++restored;
    return restored;
}

// Two files swapping names show the count: a to .tavrix-cycle-1 is set aside and adds 0, b to a
// adds 1, .tavrix-cycle-1 to b adds 1, which makes 2 entries for 3 moves. Had the last move gone
// back to a, it would have added nothing.
void TEntryCount::Add(const TJournalMove& Move) {
    if (Move.State != '+') return;
    // Equal length, the folder at the front and the name at the end together mean that A.first is
    // Directory + OldName, found without building that string for every move.
    const auto aside = std::find_if(asides_.begin(), asides_.end(), [&](const auto& A) {
        return A.first.size() == Move.Directory.size() + Move.OldName.size() &&
               A.first.starts_with(Move.Directory) && A.first.ends_with(Move.OldName);
    });
    if (aside != asides_.end()) {
        // The entry takes a name on from its temporary one: counted unless it went back.
        if (aside->second != Move.NewName) ++entries_;
        // Dropped so that a later move from the same temporary name is not matched with this step
        // again.
        asides_.erase(aside);
        return;
    }
    // Keyed by the full path, as the same temporary name may occur in two folders. An entry that
    // is never taken on stays here and is not counted.
    if (IsCycleName(Move.NewName)) {
        asides_.emplace_back(Move.Directory + Move.NewName, Move.OldName);
        return;
    }
    ++entries_;
}

// Only the header has to be whole. A missing "end" or a move still at "?" is what a killed process
// leaves behind, so it is no fault.
TProblem TJournalParser::End() const {
    if (header_) return {TJournalFault::Damaged, "an incomplete header"};
    return {};
}

namespace {

class JournalFaultCategoryImpl final : public std::error_category {
  public:
    const char* name() const noexcept override { return "tavrix journal"; }
    std::string message(int Fault) const override {
        switch (static_cast<TJournalFault>(Fault)) {
            case TJournalFault::Damaged:
                return "the journal is damaged";
            case TJournalFault::OtherVersion:
                return "the journal is of another version";
            case TJournalFault::Running:
                return "the run is still renaming";
            case TJournalFault::BeingUndone:
                return "the run is being undone by another process";
            case TJournalFault::FolderMoved:
                return "the folder of the run is no longer where it was";
        }
        // Reached for numbers that name no fault, such as 0, since an error_code can carry any
        // int.
        return "a journal fault";
    }
};

}  // namespace

const std::error_category& JournalFaultCategory() {
    // One object for the whole program: error categories are compared by address, so a second
    // instance would make equal faults differ. It is built at the first call, which C++ makes
    // thread-safe.
    static const JournalFaultCategoryImpl category;
    return category;
}

// With the is_error_code_enum specialization in the header, this lets a TJournalFault turn into a
// std::error_code by itself. The faults start at 1 because an error_code of 0 reads as no error.
std::error_code make_error_code(TJournalFault Fault) {
    return {static_cast<int>(Fault), JournalFaultCategory()};
}

}  // namespace tavrix
