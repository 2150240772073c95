#include "Journal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/FileSystem.h"

namespace tavrix {

namespace {

constexpr const char* kSuffix = ".journal";
constexpr size_t kNoRecord = static_cast<size_t>(-1);

std::string Reason(int Error) {
    return std::strerror(Error);
}

// "20261215-125531-123456" and "2026-12-15T12:55:31Z" for the present moment.
void Now(std::string& Id, std::string& Started, long ExtraMicroseconds) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    long micro = now.tv_nsec / 1000 + ExtraMicroseconds;
    now.tv_sec += micro / 1000000;
    micro %= 1000000;
    tm utc{};
    gmtime_r(&now.tv_sec, &utc);
    char id[40];
    char started[40];
    std::strftime(started, sizeof started, "%Y-%m-%dT%H:%M:%SZ", &utc);
    const size_t n = std::strftime(id, sizeof id, "%Y%m%d-%H%M%S", &utc);
    std::snprintf(id + n, sizeof id - n, "-%06ld", micro);
    Id = id;
    Started = started;
}

// The journal files of Folder, by name, oldest first.
std::vector<std::string> JournalNames(const std::string& Folder) {
    std::vector<std::string> names;
    TSearchRec rec;
    int err = 0;
    const auto listing =
        RealFileSystem().FindFirst(Folder + "/*", faAnyFile & ~faDirectory, false, rec, err);
    for (; err == 0; err = listing->FindNext(rec))
        if (rec.Name.size() > std::strlen(kSuffix) && rec.Name.ends_with(kSuffix))
            names.push_back(rec.Name);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

int32_t TJournal::Made() const {
    return static_cast<int32_t>(std::count_if(
        Moves.begin(), Moves.end(), [](const TJournalMove& m) { return m.State == '+'; }));
}

std::string JournalFolder() {
    const std::string state = StateFolder();
    return state.empty() ? state : state + "/runs";
}

namespace {

bool NeedsEscape(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f || c == '\\';
}

// Whether any of the 8 bytes of Word needs an escape: a control character, DEL or a
// backslash (the usual tests for a zero byte, applied to each case at once).
bool AnyNeedsEscape(uint64_t Word) {
    constexpr uint64_t kOnes = ~uint64_t{0} / 255;
    constexpr uint64_t kHighs = kOnes * 0x80;
    const auto zeroIn = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    const uint64_t below = (Word - kOnes * 0x20) & ~Word & kHighs;
    return (below | zeroIn(Word ^ (kOnes * 0x7f)) | zeroIn(Word ^ (kOnes * '\\'))) != 0;
}

// Appends Bytes to Out, escaped. Most names need no escape: they are checked 8 bytes at a time
// and copied whole.
void AppendEscaped(std::string& Out, std::string_view Bytes) {
    size_t clean = 0;
    while (clean + 8 <= Bytes.size()) {
        uint64_t word;
        std::memcpy(&word, Bytes.data() + clean, 8);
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

bool JournalUnescape(std::string_view Text, std::string& Bytes) {
    Bytes.clear();
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] != '\\') {
            Bytes += Text[i];
            continue;
        }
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
                if (i + 2 >= Text.size()) return false;
                const auto hex = [](char h) {
                    return h >= '0' && h <= '9'   ? h - '0'
                           : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                                  : -1;
                };
                const int hi = hex(Text[i + 1]);
                const int lo = hex(Text[i + 2]);
                if (hi < 0 || lo < 0) return false;
                Bytes += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

std::string TJournalWriter::Start(const std::string& Folder, TJournalHeader Header) {
    if (Folder.empty()) return "no home folder to keep it in ($HOME is not set)";
    if (const int err = MakeFolders(Folder, 0700); err != 0)
        return "cannot create " + Folder + ": " + Reason(err);
    // Make room: this journal and at most kJournalsKept - 1 older ones.
    const std::vector<std::string> names = JournalNames(Folder);
    for (size_t i = 0; i + kJournalsKept <= names.size(); ++i) RemoveFile(Folder + "/" + names[i]);

    int err = EEXIST;
    for (long extra = 0; err == EEXIST && extra < 1000; ++extra) {
        Now(Header.Id, Header.Started, extra);
        path_ = Folder + "/" + Header.Id + kSuffix;
        file_ = CreateAppendFile(path_, 0600, err);
    }
    if (!file_) return "cannot create " + path_ + ": " + Reason(err);
    header_ = std::move(Header);
    std::string head = "tavrix-journal " + std::to_string(kJournalVersion) + "\n";
    head += "id " + header_.Id + "\n";
    head += "started " + header_.Started + "\n";
    head += "folder " + JournalEscape(header_.Run.Folder) + "\n";
    head += "old " + JournalEscape(header_.Run.OldPattern) + "\n";
    head += "new " + JournalEscape(header_.Run.NewPattern) + "\n";
    head += std::string("subfolders ") + (header_.Run.SubFolders ? "yes" : "no") + "\n";
    if (!header_.Undoes.empty()) head += "undoes " + header_.Undoes + "\n";
    head += "\n";
    if (!Write(head)) {
        file_.reset();
        RemoveFile(path_);
        return "cannot write " + path_ + ": " + Reason(error_);
    }
    errorReported_ = true;
    return {};
}

bool TJournalWriter::Write(std::string_view Bytes) {
    if (!file_ || error_ != 0) return false;
    if (const int err = file_->Append(Bytes); err != 0) {
        error_ = err;
        errorReported_ = false;
        return false;
    }
    return true;
}

size_t TJournalWriter::Intend(std::string_view Directory, std::string_view OldName,
                              std::string_view NewName) {
    if (!file_ || error_ != 0) return kNoRecord;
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
    const size_t record = file_->Size();
    if (!Write(line_)) return kNoRecord;
    ++moves_;
    return record;
}

void TJournalWriter::Finished(size_t Record, bool Made) {
    if (file_ && Record != kNoRecord) file_->Overwrite(Record, Made ? '+' : '-');
}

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
    if (moves_ == 0) RemoveFile(path_);
    return err;
}

std::string ReadJournal(const std::string& Path, TJournal& Journal) {
    std::string bytes;
    if (const int err = ReadWholeFile(Path, bytes); err != 0) return Reason(err);
    // A journal whose process was killed ends in the zero bytes of space claimed ahead.
    if (const size_t nul = bytes.find('\0'); nul != std::string::npos) bytes.resize(nul);
    Journal = TJournal{};
    Journal.Path = Path;
    std::string_view text(bytes);
    bool header = true;
    bool first = true;
    std::string directory;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos) break;  // a line cut short by a kill: never acted on
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (first) {
            if (line != "tavrix-journal " + std::to_string(kJournalVersion))
                return "not a journal of this version";
            first = false;
            continue;
        }
        if (header) {
            if (line.empty()) {
                header = false;
                continue;
            }
            const size_t space = line.find(' ');
            const std::string_view key = line.substr(0, space);
            const std::string_view value =
                space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
            TJournalHeader& h = Journal.Header;
            bool ok = true;
            if (key == "id")
                h.Id = value;
            else if (key == "started")
                h.Started = value;
            else if (key == "folder")
                ok = JournalUnescape(value, h.Run.Folder);
            else if (key == "old")
                ok = JournalUnescape(value, h.Run.OldPattern);
            else if (key == "new")
                ok = JournalUnescape(value, h.Run.NewPattern);
            else if (key == "subfolders")
                h.Run.SubFolders = value == "yes";
            else if (key == "undoes")
                h.Undoes = value;
            if (!ok) return "a damaged header line: " + std::string(key);
            continue;
        }
        if (line.size() < 2 || line[1] != ' ') return "a damaged line";
        const std::string_view rest = line.substr(2);
        if (line[0] == 'D') {
            if (!rest.starts_with("./") || !JournalUnescape(rest.substr(2), directory))
                return "a damaged folder line";
            continue;
        }
        if (line[0] != '?' && line[0] != '+' && line[0] != '-') return "a damaged line";
        const size_t tab = rest.find('\t');
        TJournalMove move;
        move.Directory = directory;
        move.State = line[0];
        if (tab == std::string_view::npos || !JournalUnescape(rest.substr(0, tab), move.OldName) ||
            !JournalUnescape(rest.substr(tab + 1), move.NewName))
            return "a damaged move line";
        Journal.Moves.push_back(std::move(move));
    }
    if (first || Journal.Header.Id.empty() || Journal.Header.Run.Folder.empty())
        return "an incomplete header";
    return {};
}

std::vector<TJournal> ReadJournals(const std::string& Folder) {
    std::vector<TJournal> journals;
    std::vector<std::string> names = JournalNames(Folder);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        TJournal journal;
        if (ReadJournal(Folder + "/" + *it, journal).empty())
            journals.push_back(std::move(journal));
    }
    return journals;
}

std::string UndoneBy(const std::vector<TJournal>& Journals, const std::string& Id) {
    for (const TJournal& j : Journals)
        if (j.Header.Undoes == Id) return j.Header.Id;
    return {};
}

}  // namespace tavrix
