/*
 * Keeps a record of each rename run on disk so that the run can be undone, and reads such records
 * back. The writer puts down a header, then a line starting with '?' for each intended move, and
 * later overwrites that one byte with '+' or '-'; a '?' that stays marks a move whose outcome was
 * never recorded. The reader gives up at the first damaged line, so names from a journal that does
 * not parse are not handed on as a good result. Both sides share one strict escaping, which frees
 * tab and newline to act as separators. A failed append is remembered, and nothing is appended
 * after it.
 */
#include "Journal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "Outcome.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"

namespace tavrix {

namespace {

constexpr const char* kSuffix = ".journal";
// What Intend returns when it wrote no record; Finished ignores it, so a caller can pass it on
// unchecked.
constexpr size_t kNoRecord = static_cast<size_t>(-1);

std::string Reason(int Error) {
    return std::strerror(Error);
}

// "20261215-125531-123456" and "2026-12-15T12:55:31Z" for the present moment.
void Now(std::string& Id, std::string& Started, long ExtraMicroseconds) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // ExtraMicroseconds moves the moment forward so that Start can try another name. The carry
    // keeps the fraction to six digits: 999999 + 1 becomes one more second and 000000.
    long micro = now.tv_nsec / 1000 + ExtraMicroseconds;
    now.tv_sec += micro / 1000000;
    micro %= 1000000;
    tm utc{};
    gmtime_r(&now.tv_sec, &utc);
    char id[40];
    char started[40];
    std::strftime(started, sizeof started, "%Y-%m-%dT%H:%M:%SZ", &utc);
    // strftime returns the length written, 15 here, so the fraction is appended right after the
    // seconds.
    const size_t n = std::strftime(id, sizeof id, "%Y%m%d-%H%M%S", &utc);
    std::snprintf(id + n, sizeof id - n, "-%06ld", micro);
    Id = id;
    Started = started;
}

// The longest line a reader takes: a folder line can hold a path longer than PATH_MAX, each
// byte escaped.
constexpr size_t kMaxLine = 1 << 20;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsDigits(std::string_view Text) {
    return !Text.empty() && std::all_of(Text.begin(), Text.end(), IsDigit);
}

// Whether Text has the form of Pattern, where '9' stands for a digit.
bool HasForm(std::string_view Text, std::string_view Pattern) {
    if (Text.size() != Pattern.size()) return false;
    for (size_t i = 0; i < Text.size(); ++i)
        if (Pattern[i] == '9' ? !IsDigit(Text[i]) : Text[i] != Pattern[i]) return false;
    return true;
}

// The journals of Folder, by name, oldest first: files named ID.journal.
std::vector<std::string> JournalNames(const PrivateFolder& Folder) {
    std::vector<std::string> names;
    for (std::string& name : Folder.FileNames()) {
        const std::string_view view(name);
        if (view.ends_with(kSuffix) &&
            IsJournalId(view.substr(0, view.size() - std::strlen(kSuffix))))
            names.push_back(std::move(name));
    }
    // Ids have a fixed width and run from the year down to the microsecond, so byte order is also
    // time order.
    std::sort(names.begin(), names.end());
    return names;
}

// Whether the file Name of Folder says on its first line that it is a journal.
bool IsJournalFile(const PrivateFolder& Folder, const std::string& Name) {
    int err = 0;
    const auto file = Folder.OpenFile(Name, err);
    std::string line;
    // NextLine gives 1 for a line, 0 at the end and an error number otherwise, so an empty or
    // unreadable file does not count as a journal. The version is not compared: journals of other
    // versions are recognised too.
    return file && file->NextLine(line, 64) == 1 && line.starts_with("tavrix-journal ");
}

// A plain name, as a run accepts a new name: not empty, not "." or "..", no "/" and no zero
// byte.
bool IsPlainName(const std::string& Name) {
    return !CheckNewName(Name);
}

// "" or plain names each followed by "/".
bool IsPlainDirectory(std::string_view Directory) {
    if (Directory.empty()) return true;
    // With a slash at the end, the find in the loop below cannot come back empty-handed.
    if (Directory.back() != '/') return false;
    // "a/b/" is checked as "a" and "b". "a//b/" fails on the empty name in the middle and "../a/"
    // on the "..", so a directory read from a journal cannot lead out of the run's folder by its
    // text.
    for (size_t begin = 0; begin < Directory.size();) {
        const size_t slash = Directory.find('/', begin);
        if (!IsPlainName(std::string(Directory.substr(begin, slash - begin)))) return false;
        begin = slash + 1;
    }
    return true;
}

}  // namespace

bool IsJournalId(std::string_view Id) {
    return HasForm(Id, "99999999-999999-999999");
}

std::string JournalFolder() {
    const std::string state = StateFolder();
    // The empty string is passed on instead of becoming "/runs"; Start turns it into a message for
    // the user.
    return state.empty() ? state : state + "/runs";
}

// Returns null with Problem filled in when the folder cannot be opened. The test for an empty
// Folder is needed because JournalFolder() is itself empty when there is no state folder, and two
// empty strings must not pass for the standard place.
std::unique_ptr<PrivateFolder> OpenJournalFolder(const std::string& Folder, bool Create,
                                                 std::string& Problem, bool* Missing) {
    // The standard place: the folders tavrix/ and runs/ below the user's state folder are the
    // program's own, and checked; another place (tests): its last folder.
    if (!Folder.empty() && Folder == JournalFolder())
        return PrivateFolder::Open(StateBase(), {"tavrix", "runs"}, Create, Problem, Missing);
    return PrivateFolder::OpenLast(Folder, Create, Problem, Missing);
}

namespace {

bool NeedsEscape(char c) {
    // Where char is signed, the bytes of UTF-8 names from 0x80 up are negative and would count as
    // below 0x20 without this cast.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f || c == '\\';
}

// Whether any of the 8 bytes of Word needs an escape: a control character, DEL or a
// backslash (the usual tests for a zero byte, applied to each case at once).
bool AnyNeedsEscape(uint64_t Word) {
    // All ones divided by 255 gives 0x01 in each of the 8 bytes; times a byte value, it repeats
    // that value 8 times.
    constexpr uint64_t kOnes = ~uint64_t{0} / 255;
    constexpr uint64_t kHighs = kOnes * 0x80;
    // The high bit of a byte ends up set if the byte was zero. A borrow can also mark a higher
    // byte, but only when a lower one really was zero, so the answer to "any at all" stays exact.
    const auto zeroIn = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    // The same test with 0x20 as the limit: a tab, 0x09 - 0x20, wraps to 0xe9 and its high bit
    // shows, while 'A', 0x41 - 0x20 = 0x21, shows none. Masking with ~Word drops bytes from 0x80
    // up, which need no escape.
    const uint64_t below = (Word - kOnes * 0x20) & ~Word & kHighs;
    // XOR with a repeated byte turns each match into zero, which zeroIn then finds.
    return (below | zeroIn(Word ^ (kOnes * 0x7f)) | zeroIn(Word ^ (kOnes * '\\'))) != 0;
}

// Appends Bytes to Out, escaped. Most names need no escape: they are checked 8 bytes at a time
// and copied whole.
void AppendEscaped(std::string& Out, std::string_view Bytes) {
    // The number of leading bytes known to need no escape.
    size_t clean = 0;
    while (clean + 8 <= Bytes.size()) {
        uint64_t word;
        // memcpy, because the bytes at this offset need not be aligned for a 64-bit read.
        std::memcpy(&word, Bytes.data() + clean, 8);
        // The word is not counted as clean; the byte loop below finds the exact place. For
        // "report", a tab and "1.txt", the first word holds the tab, the byte loop stops at 6, and
        // "report" is copied in one piece.
        if (AnyNeedsEscape(word)) break;
        clean += 8;
    }
    while (clean < Bytes.size() && !NeedsEscape(Bytes[clean])) ++clean;
    Out.append(Bytes.substr(0, clean));
    for (size_t i = clean; i < Bytes.size(); ++i) {
        const char c = Bytes[i];
        if (!NeedsEscape(c)) {
            Out += c;
        } else if (c == '\\') {
            Out += "\\\\";
        } else if (c == '\t') {
            Out += "\\t";
        } else if (c == '\n') {
            Out += "\\n";
        } else {
            static const char kHex[] = "0123456789abcdef";
            const auto u = static_cast<unsigned char>(c);
            // Two lower-case digits in each case, the form JournalUnescape insists on: byte 0x1b
            // becomes \x1b.
            Out += "\\x";
            Out += kHex[u >> 4];
            Out += kHex[u & 15];
        }
    }
}

}  // namespace

std::string JournalEscape(std::string_view Bytes) {
    std::string out;
    out.reserve(Bytes.size());
    AppendEscaped(out, Bytes);
    return out;
}

// The strict inverse of JournalEscape: a text the writer could not have produced is refused, so
// each name has exactly one spelling. On false, Bytes holds what was decoded up to the bad place.
// Text must not be a view of Bytes, which is cleared first.
bool JournalUnescape(std::string_view Text, std::string& Bytes) {
    Bytes.clear();
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] != '\\') {
            if (NeedsEscape(Text[i])) return false;  // the writer never leaves one bare
            Bytes += Text[i];
            continue;
        }
        // Steps onto the letter after the backslash; a backslash at the very end has none.
        if (++i == Text.size()) return false;
        switch (Text[i]) {
            case '\\':
                Bytes += '\\';
                break;
            case 't':
                Bytes += '\t';
                break;
            case 'n':
                Bytes += '\n';
                break;
            case 'x': {
                // i is at the 'x' and two digits must follow: in "\x1b" i is 1 and the last digit
                // is at 3, inside the size of 4; "\x1" is one short.
                if (i + 2 >= Text.size()) return false;
                const auto hex = [](char h) {
                    return h >= '0' && h <= '9'   ? h - '0'
                           : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                                  : -1;
                };
                const int hi = hex(Text[i + 1]);
                const int lo = hex(Text[i + 2]);
                if (hi < 0 || lo < 0) return false;
                // Only what the writer escapes this way: the control characters but tab and
                // newline, and DEL.
                const char c = static_cast<char>(hi * 16 + lo);
                // "\x1b" gives 1 * 16 + 11 = 27 and passes; "\x41" gives 'A', which the writer
                // leaves bare, and is refused.
                if (!NeedsEscape(c) || c == '\\' || c == '\t' || c == '\n') return false;
                Bytes += c;
                i += 2;
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

// Returns "" on success, else what went wrong. The Id and Started of the given Header are replaced
// with those of the moment the file is created.
std::string TJournalWriter::Start(const std::string& Folder, TJournalHeader Header) {
    // An earlier journal is closed before the state is reset, because Close needs the old name,
    // folder and move count to decide whether to remove the file.
    Close();
    *this = TJournalWriter();
    if (Folder.empty()) return "no home folder to keep it in ($HOME is not set)";
    std::string problem;
    folder_ = OpenJournalFolder(Folder, true, problem);
    if (!folder_) return problem;
    // Make room: this journal and at most kJournalsKept - 1 older ones. Only journals go, and
    // only files that say so on their first line.
    const std::vector<std::string> names = JournalNames(*folder_);
    // Adding on the left avoids an unsigned difference that would wrap when few journals exist.
    // Were kJournalsKept 3 with 5 names, indexes 0 to 2, the oldest, would be visited, leaving 2
    // and the new one.
    for (size_t i = 0; i + kJournalsKept <= names.size(); ++i)
        if (IsJournalFile(*folder_, names[i])) folder_->Remove(names[i]);

    // Starting at EEXIST makes the loop run at least once. Only a name already taken leads to
    // another try, one microsecond further on; any other error ends the loop.
    int err = EEXIST;
    for (long extra = 0; err == EEXIST && extra < 1000; ++extra) {
        Now(Header.Id, Header.Started, extra);
        name_ = Header.Id + kSuffix;
        path_ = Folder + "/" + name_;
        file_ = folder_->Create(name_, 0600, err);
    }
    if (!file_) return "cannot create " + path_ + ": " + Reason(err);
    header_ = std::move(Header);
    // The folder and the patterns are escaped so that each stays on its own line. The keys must
    // match kKeys, and the empty line at the end tells the reader that the header is over.
    std::string head = "tavrix-journal " + std::to_string(kJournalVersion) + "\n";
    head += "id " + header_.Id + "\n";
    head += "started " + header_.Started + "\n";
    head += "folder " + JournalEscape(header_.Run.Folder) + "\n";
    head += "device " + std::to_string(header_.FolderId.Device) + "\n";
    head += "inode " + std::to_string(header_.FolderId.Inode) + "\n";
    head += "old " + JournalEscape(header_.Run.OldPattern) + "\n";
    head += "new " + JournalEscape(header_.Run.NewPattern) + "\n";
    head += std::string("subfolders ") + (header_.Run.SubFolders ? "yes" : "no") + "\n";
    if (!header_.Undoes.empty()) head += "undoes " + header_.Undoes + "\n";
    head += "\n";
    if (!Write(head)) {
        // A journal without its whole header could not be read back, so the file is removed again.
        file_.reset();
        folder_->Remove(name_);
        return "cannot write " + path_ + ": " + Reason(error_);
    }
    // True means there is nothing new to tell; a failing Write clears it and so arms
    // TakeNewProblem.
    errorReported_ = true;
    return {};
}

bool TJournalWriter::Write(std::string_view Bytes) {
    // After the first failure nothing more is appended, so no record can follow a line that may be
    // cut short, and error_ keeps the first cause.
    if (!file_ || error_ != 0) return false;
    if (const int err = file_->Append(Bytes); err != 0) {
        error_ = err;
        errorReported_ = false;
        return false;
    }
    return true;
}

// Records a move before its outcome is known and returns the file offset of its '?', which is to
// be handed to Finished.
size_t TJournalWriter::Intend(std::string_view Directory, std::string_view OldName,
                              std::string_view NewName) {
    if (!file_ || error_ != 0) return kNoRecord;
    // Moves in one directory share a single D line. directoryWritten_ makes the first record write
    // one even when Directory is "", the run's own folder.
    if (!directoryWritten_ || Directory != directory_) {
        directory_.assign(Directory);
        directoryWritten_ = true;
        if (!Write("D ./" + JournalEscape(Directory) + "\n")) return kNoRecord;
    }
    line_.assign("? ");
    AppendEscaped(line_, OldName);
    line_ += '\t';
    AppendEscaped(line_, NewName);
    line_ += '\n';
    // Taken before the append: the old size is where the '?' will land.
    const size_t record = file_->Size();
    if (!Write(line_)) return kNoRecord;
    // Counts records that were written, which Note and Close rely on.
    ++moves_;
    return record;
}

void TJournalWriter::Note(char Kind, std::string_view Name) {
    // A name line belongs to the move line before it, and the reader refuses one that has none, so
    // nothing is written before the first move.
    if (!file_ || error_ != 0 || moves_ == 0) return;
    line_.assign(1, Kind);
    line_ += ' ';
    AppendEscaped(line_, Name);
    line_ += '\n';
    Write(line_);
}

void TJournalWriter::Temporary(std::string_view Name) {
    Note('T', Name);
}

void TJournalWriter::Reservation(std::string_view Name) {
    Note('R', Name);
}

void TJournalWriter::Finished(size_t Record, bool Made) {
    // One byte replaces another, so no later offset shifts. error_ is deliberately not tested
    // here: a move recorded before appends began to fail still gets its outcome.
    if (file_ && Record != kNoRecord) file_->Overwrite(Record, Made ? '+' : '-');
}

void TJournalWriter::Complete() {
    // Must be the last thing written, since the reader refuses any line after "end". complete_
    // also makes Close keep a journal without moves, so that an undo which found nothing left to
    // move still counts as complete.
    if (Write("end\n")) complete_ = true;
}

// Returns the message once for a failed journal and "" on later calls, so the user is not warned
// again for each entry.
std::string TJournalWriter::TakeNewProblem() {
    if (errorReported_) return {};
    errorReported_ = true;
    return "the journal cannot be written (" + Reason(error_) +
           "): the renames from here on cannot be undone";
}

int TJournalWriter::Close() {
    if (!file_) return 0;
    const int err = file_->Close();
    file_.reset();
    // A journal with no moves that was not completed has nothing to undo and is removed. This
    // needs folder_, which is therefore released afterwards.
    if (moves_ == 0 && !complete_) folder_->Remove(name_);
    folder_.reset();
    return err;
}

namespace {

// Reads one "key value" header line into Header; "" or what is wrong.
// The header keys in the order the writer writes them; all but the last are required.
constexpr const char* kKeys[] = {"id",  "started", "folder",     "device", "inode",
                                 "old", "new",     "subfolders", "undoes"};
// One bit for each key, by its place in kKeys: with nine keys this is (1 << 8) - 1 = 255, bits 0
// to 7, leaving out "undoes".
constexpr uint32_t kRequiredKeys = (1u << (std::size(kKeys) - 1)) - 1;

// Reads one "key value" header line into Header, marking its key in Seen; "" or what is wrong.
std::string ReadHeaderLine(std::string_view Line, TJournalHeader& H, uint32_t& Seen) {
    // Only the first space separates, so a value may hold spaces of its own, or be empty, as a
    // pattern can be.
    const size_t space = Line.find(' ');
    if (space == std::string_view::npos) return "not a header line";
    const std::string_view key = Line.substr(0, space);
    const std::string_view value = Line.substr(space + 1);
    size_t index = 0;
    while (index < std::size(kKeys) && key != kKeys[index]) ++index;
    if (index == std::size(kKeys)) return "an unknown header line";
    // A second line with the same key would silently replace the first value, so it is refused.
    if (Seen & (1u << index)) return "a header line given twice";
    Seen |= 1u << index;
    // The case numbers are places in kKeys: a key inserted there shifts the ones after it, and the
    // cases must follow.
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
            // The decoded path must be one that AbsoluteCleanPath leaves unchanged. A zero byte,
            // which the escaping can carry, would end the path early in a system call.
            if (!JournalUnescape(value, H.Run.Folder) || H.Run.Folder.empty() ||
                H.Run.Folder.find('\0') != std::string::npos ||
                AbsoluteCleanPath(H.Run.Folder) != H.Run.Folder)
                return "not an absolute folder";
            return {};
        case 3:
        case 4: {
            // The largest 64-bit number, 18446744073709551615, has 20 digits. A 20-digit number
            // above it passes here and is caught by ERANGE below.
            if (!IsDigits(value) || value.size() > 20) return "not a number";
            // strtoull sets errno on overflow but does not clear it on success, so an old value
            // would be misread.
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
        default:
            if (!IsJournalId(value)) return "not an id";
            H.Undoes = value;
            return {};
    }
}

}  // namespace

// Checks the whole file for either Part; Header merely keeps no moves in Journal. Returns "" or
// what is wrong, in which case Journal may be partly filled and should not be used.
std::string ReadJournal(const PrivateFolder& Folder, const std::string& Name, TJournalPart Part,
                        TJournal& Journal) {
    int err = 0;
    const auto file = Folder.OpenFile(Name, err);
    if (!file)
        return err == EINVAL  ? "not a regular file"
               : err == ELOOP ? "a symbolic link"
                              : Reason(err);
    Journal = TJournal{};
    Journal.Path = Folder.Path() + "/" + Name;
    std::string line;
    uint32_t seen = 0;
    std::string directory;
    bool header = true;
    bool ended = false;
    // The move that T and R lines add to. Growing Journal.Moves can invalidate it, but that
    // happens only on a move line, which sets it anew.
    TJournalMove* last = nullptr;
    TJournalMove scratch;
    for (int number = 1;; ++number) {
        const int got = file->NextLine(line, kMaxLine);
        if (got == 0) break;
        // What is wrong with this line, in words (built only then).
        const auto at = [number](const std::string& Problem) {
            return "line " + std::to_string(number) + ": " + Problem;
        };
        if (got != 1) return at(got == E2BIG ? "too long" : Reason(got));
        const std::string_view text(line);
        if (number == 1) {
            if (text == "tavrix-journal 1")
                return "written by an older version, without what identifies its folder";
            if (text != "tavrix-journal " + std::to_string(kJournalVersion))
                return "not a journal of this version";
            continue;
        }
        if (ended) return at("a line after the end");
        if (header) {
            if (text.empty()) {
                // Masking leaves "undoes" optional: it is absent from the journal of an ordinary
                // run.
                if ((seen & kRequiredKeys) != kRequiredKeys) return at("an incomplete header");
                // Ids link an undo to its run, so a journal copied or renamed to another name is
                // not accepted under it.
                if (Name != Journal.Header.Id + kSuffix) return "its id is not its file name";
                header = false;
                continue;
            }
            if (const std::string problem = ReadHeaderLine(text, Journal.Header, seen);
                !problem.empty())
                return at(problem);
            continue;
        }
        if (text == "end") {
            ended = true;
            Journal.Complete = true;
            continue;
        }
        if (text.size() < 2 || text[1] != ' ') return at("a damaged line");
        const std::string_view rest = text.substr(2);
        if (text[0] == 'D') {
            // "D ./" alone decodes to "", the run's own folder. The directory holds for the move
            // lines that follow, until the next D line.
            if (!rest.starts_with("./") || !JournalUnescape(rest.substr(2), directory) ||
                !IsPlainDirectory(directory))
                return at("a damaged folder line");
            continue;
        }
        if (text[0] == 'T' || text[0] == 'R') {
            std::string name;
            if (last == nullptr || !JournalUnescape(rest, name) || !IsPlainName(name))
                return at("a damaged name line");
            (text[0] == 'T' ? last->Temporaries : last->Reservations).push_back(std::move(name));
            continue;
        }
        if (text[0] != '?' && text[0] != '+' && text[0] != '-') return at("a damaged line");
        // Tabs inside names are escaped, so the first bare one is the separator; a second stays in
        // the new name's text, where JournalUnescape refuses it.
        const size_t tab = rest.find('\t');
        TJournalMove& move = Part == TJournalPart::Whole ? Journal.Moves.emplace_back() : scratch;
        move.Directory = directory;
        move.State = text[0];
        // scratch is used again for each move and would otherwise carry over the names of the one
        // before.
        move.Temporaries.clear();
        move.Reservations.clear();
        if (tab == std::string_view::npos || !JournalUnescape(rest.substr(0, tab), move.OldName) ||
            !JournalUnescape(rest.substr(tab + 1), move.NewName) || !IsPlainName(move.OldName) ||
            !IsPlainName(move.NewName))
            return at("a damaged move line");
        last = &move;
        // Counted while reading, because with TJournalPart::Header there are no kept moves to
        // count later.
        if (move.State == '+') ++Journal.MadeCount;
        if (move.State == '?') ++Journal.UnderWayCount;
    }
    // Also the result for an empty file. A missing "end", by contrast, is no error: Complete just
    // stays false, as for a run that was cut short.
    if (header) return "an incomplete header";
    Journal.Running = file->IsBeingWritten();
    return {};
}

std::string ReadJournal(const std::string& Path, TJournal& Journal) {
    // The slash at the end of the folder is cut off, so that "/home/u/runs/" can equal
    // JournalFolder(), which has none; a bare "/" is kept.
    const TPathParts parts = SplitPath(Path);
    std::string problem;
    const auto folder = OpenJournalFolder(
        parts.Folder.size() > 1 ? parts.Folder.substr(0, parts.Folder.size() - 1) : parts.Folder,
        false, problem);
    if (!folder) return problem;
    return ReadJournal(*folder, parts.Name, TJournalPart::Whole, Journal);
}

std::vector<TJournal> ReadJournals(const PrivateFolder& Folder,
                                   std::vector<TRefusedJournal>* Refused) {
    std::vector<TJournal> journals;
    std::vector<std::string> names = JournalNames(Folder);
    // The names are sorted oldest first, so walking backwards gives the newest first. A journal
    // that cannot be read is set aside with its reason and does not hide the others.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        TJournal journal;
        if (std::string problem = ReadJournal(Folder, *it, TJournalPart::Header, journal);
            problem.empty())
            journals.push_back(std::move(journal));
        else if (Refused != nullptr)
            Refused->push_back({*it, std::move(problem)});
    }
    return journals;
}

std::vector<TJournal> ReadJournals(const std::string& Folder) {
    std::string problem;
    const auto folder = OpenJournalFolder(Folder, false, problem);
    // A folder that cannot be opened gives an empty list, the same as one without journals.
    return folder ? ReadJournals(*folder) : std::vector<TJournal>{};
}

// Sums up the undos of one run, which may take several: one that took back 3 of 5 moves and a
// later one that took back 2 and completed give Undos 2 and Restored 5. Id must not be empty,
// since ordinary runs have an empty Undoes and would match.
TUndoState UndoStateOf(const std::vector<TJournal>& Journals, const std::string& Id) {
    TUndoState state;
    for (const TJournal& j : Journals) {
        if (j.Header.Undoes != Id) continue;
        ++state.Undos;
        state.Restored += j.Made();
        // The first match stays, which is the newest completed undo when Journals comes from
        // ReadJournals.
        if (j.Complete && state.CompletedBy.empty()) state.CompletedBy = j.Header.Id;
    }
    return state;
}

// Returns "" while no undo of the run is complete, even if some of its moves were taken back.
std::string UndoneBy(const std::vector<TJournal>& Journals, const std::string& Id) {
    return UndoStateOf(Journals, Id).CompletedBy;
}

}  // namespace tavrix
