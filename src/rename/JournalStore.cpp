#include "JournalStore.h"

#include "JournalWriter.h"
#include "platform/Process.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>
#include <optional>

#include "platform/Path.h"

namespace tavrix {

namespace {

// The longest line a reader takes: a folder line can hold a path longer than PATH_MAX, each
// byte escaped.
constexpr size_t kMaxLine = 1 << 20;

// Whether the file Name of Folder says on its first line that it is a journal.
bool IsJournalFile(const PrivateFolder& Folder, const std::string& Name) {
    // The version after the prefix is not looked at, so journals of other versions are pruned as
    // well. The line limit of 64 keeps a foreign file with a huge first line from being read in.
    std::error_code err;
    const auto file = Folder.OpenFile(Name, err);
    std::string line;
    return file && file->NextLine(line, 64, err) && line.starts_with("tavrix-journal ");
}

}  // namespace

std::vector<std::string> JournalNames(const PrivateFolder& Folder) {
    std::vector<std::string> names;
    for (std::string& name : Folder.FileNames()) {
        const std::string_view view(name);
        if (view.ends_with(kJournalSuffix) &&
            IsJournalId(view.substr(0, view.size() - std::strlen(kJournalSuffix))))
            names.push_back(std::move(name));
    }
    // Ids have fixed-width digits from the year down to the microsecond, so order as text is order
    // in time.
    std::sort(names.begin(), names.end());
    return names;
}

void PruneJournals(PrivateFolder& Folder, int Keep) {
    const std::vector<std::string> names = JournalNames(Folder);
    // Written as a sum because size() - Keep would wrap round when there are fewer names than
    // Keep. With 5 names and Keep = 3, i = 0 and 1 are tried and the newest three stay.
    for (size_t i = 0; i + static_cast<size_t>(Keep) < names.size(); ++i)
        if (IsJournalFile(Folder, names[i])) Folder.Remove(names[i]);
}

std::string JournalFolder() {
    const std::string state = StateFolder();
    // Without a state folder the result stays empty, which TJournalWriter::Start reports as no
    // home, rather than becoming "/runs" at the root.
    return state.empty() ? state : state + "/runs";
}

std::unique_ptr<PrivateFolder> OpenJournalFolder(const std::string& Folder, bool Create,
                                                 TProblem& Problem) {
    // The standard place: the folders tavrix/ and runs/ below the user's state folder are the
    // program's own, and checked; another place (tests): its last folder.
    if (!Folder.empty() && Folder == JournalFolder())
        return PrivateFolder::Open(StateBase(), {"tavrix", "runs"}, Create, Problem);
    return PrivateFolder::OpenLast(Folder, Create, Problem);
}

TJournalCounts CountsOf(const TJournal& J) {
    return {J.MadeCount, J.UnderWayCount, J.Entries, J.Complete, J.Incomplete, J.Lost};
}

namespace {

// An entry of the index: a journal's stamp when it was counted, and its counts.
struct TIndexEntry {
    TFileStamp Stamp;
    TJournalCounts Counts;
};
using TIndex = std::map<std::string, TIndexEntry>;

constexpr std::string_view kIndexFirstLine = "tavrix-index 1";
// Writers append their lines; past this size the next writer writes the index anew, without the
// lines of journals pruned since (so that runs with no list of the runs between them keep it
// small, and a reader finds every kept journal's line).
constexpr size_t kIndexMaxBytes = 64 * 1024;
// An entry's line is longer than 32 bytes (a journal's name alone is), so a reader of an index
// within kIndexMaxBytes reads all of it.
constexpr int kIndexMaxLines = kIndexMaxBytes / 32;

bool IsJournalName(std::string_view Name) {
    return Name.ends_with(kJournalSuffix) &&
           IsJournalId(Name.substr(0, Name.size() - std::strlen(kJournalSuffix)));
}

// The index of Folder: its lines of the form WriteIndex writes ("NAME INODE SIZE MODIFIED CHANGED
// MADE UNDER-WAY ENTRIES COMPLETE INCOMPLETE LOST"); any other line is left out, and a file that
// is no index gives none. Lines: how many lines it takes (a name given twice counts twice).
TIndex ReadIndex(const PrivateFolder& Folder, size_t* Lines = nullptr) {
    TIndex index;
    std::error_code err;
    const auto file = Folder.OpenFile(kJournalIndex, err);
    std::string line;
    if (!file || !file->NextLine(line, 64, err) || line != kIndexFirstLine) return index;
    for (int lines = 0; lines < kIndexMaxLines && file->NextLine(line, 512, err); ++lines) {
        std::string_view rest = line;
        const auto word = [&rest]() {
            const size_t space = rest.find(' ');
            const std::string_view w = rest.substr(0, space);
            rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
            return w;
        };
        const std::string_view name = word();
        // INODE SIZE MODIFIED CHANGED MADE UNDER-WAY ENTRIES COMPLETE INCOMPLETE LOST
        int64_t n[10];
        bool ok = IsJournalName(name);
        for (int64_t& number : n) {
            const std::string_view w = word();
            const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), number);
            ok = ok && !w.empty() && ec == std::errc() && end == w.data() + w.size();
        }
        const auto count = [](int64_t N) { return N >= 0 && N <= INT32_MAX; };
        const auto flag = [](int64_t N) { return N == 0 || N == 1; };
        if (!ok || !rest.empty() || n[0] <= 0 || n[1] < 0 || !count(n[4]) || !count(n[5]) ||
            !count(n[6]) || !flag(n[7]) || !flag(n[8]) || n[9] < -1)
            continue;
        if (Lines != nullptr) ++*Lines;
        TIndexEntry& e = index[std::string(name)];
        e.Stamp = {static_cast<uint64_t>(n[0]), static_cast<uint64_t>(n[1]), n[2], n[3]};
        e.Counts = {static_cast<int32_t>(n[4]),
                    static_cast<int32_t>(n[5]),
                    static_cast<int32_t>(n[6]),
                    n[7] == 1,
                    n[8] == 1,
                    n[9]};
    }
    return index;
}

// The index's line for the journal Name.
std::string IndexLine(const std::string& Name, const TIndexEntry& E) {
    const TJournalCounts& c = E.Counts;
    std::string line = Name;
    for (const int64_t n : {static_cast<int64_t>(E.Stamp.Inode), static_cast<int64_t>(E.Stamp.Size),
                            E.Stamp.Modified, E.Stamp.Changed, int64_t{c.Made}, int64_t{c.UnderWay},
                            int64_t{c.Entries}, int64_t{c.Complete}, int64_t{c.Incomplete}, c.Lost})
        line += ' ' + std::to_string(n);
    line += '\n';
    return line;
}

void WriteIndex(const PrivateFolder& Folder, const TIndex& Index) {
    std::string text(kIndexFirstLine);
    text += '\n';
    for (const auto& [name, e] : Index) text += IndexLine(name, e);
    // A cache: when it cannot be written, the journals are read again next time.
    Folder.Replace(kJournalIndex, text);
}

void Apply(const TJournalCounts& C, TJournal& J) {
    J.MadeCount = C.Made;
    J.UnderWayCount = C.UnderWay;
    J.Entries = C.Entries;
    J.Complete = C.Complete;
    J.Incomplete = C.Incomplete;
    J.Lost = C.Lost;
    J.Indexed = true;
}

// Whether no process writes File any more, and none will: it is not locked as being written,
// and its writer (Writer, from its header) has ended or is this process (whose writers lock
// their journals while they are open; Own). A journal that names no writer is settled once
// unlocked.
bool Settled(const LineFile& File, const TWriterProcess& Writer, bool& Own) {
    const TProcessStamp self = ThisProcess();
    Own = Writer.Pid == self.Pid && Writer.Start == self.Start;
    return !File.IsBeingWritten() &&
           (Writer.Pid == 0 || Own || !ProcessAlive({Writer.Pid, Writer.Start}));
}

// Reads the journal file Name of Folder. Known: its entry in the index, whose counts are taken
// instead of its lines when the journal is settled and has the entry's stamp. Learned: set to
// the journal's stamp and counts when the index may keep them.
TProblem ReadJournalFile(const PrivateFolder& Folder, const std::string& Name, TJournalPart Part,
                         TJournal& Journal, const TIndexEntry* Known,
                         std::optional<TIndexEntry>* Learned, TMoveList* Moves = nullptr) {
    std::error_code err;
    const auto file = Folder.OpenFile(Name, err);
    if (!file)
        return {err, err == std::errc::invalid_argument                ? "not a regular file"
                     : err == std::errc::too_many_symbolic_link_levels ? "a symbolic link"
                                                                       : err.message()};
    Journal = TJournal{};
    Journal.Path = Folder.Path() + "/" + Name;
    TJournalParser parser(Journal, Name, Part);
    if (Moves != nullptr) {
        parser.MovesInto(*Moves);
        Moves->Reserve(file->Stamp().Size);
    }
    std::string line;
    bool asked = Learned == nullptr;
    bool settled = false;
    bool own = false;
    TFileStamp stamp;
    while (file->NextLine(line, kMaxLine, err)) {
        if (TProblem problem = parser.Line(line)) return problem;
        if (!asked && parser.HeaderDone()) {
            // The header is read: the rest may be known.
            asked = true;
            settled = Settled(*file, Journal.Header.Process, own);
            if (settled) stamp = file->Stamp();
            if (settled && Known != nullptr && stamp.Inode != 0 && Known->Stamp == stamp) {
                Apply(Known->Counts, Journal);
                return {};
            }
        }
    }
    if (err) {
        const int number = parser.LinesTaken() + 1;
        return {err, "line " + std::to_string(number) + ": " +
                         (err == std::errc::argument_list_too_long ? "too long" : err.message())};
    }
    if (TProblem problem = parser.End()) return problem;
    // Held as being written: by its process, unless that has ended (the kernel may let go of a
    // killed process's lock a little after the process is gone).
    const TWriterProcess& writer = Journal.Header.Process;
    Journal.Running =
        file->IsBeingWritten() && (writer.Pid == 0 || ProcessAlive({writer.Pid, writer.Start}));
    // (A journal of this process's own is learned from its writer alone: on a file system
    // without locks, one being written would look settled.)
    if (settled && !own && !Journal.Running && stamp.Inode != 0 && file->Stamp() == stamp)
        *Learned = TIndexEntry{stamp, CountsOf(Journal)};
    return {};
}

}  // namespace

TProblem ReadJournal(const PrivateFolder& Folder, const std::string& Name, TJournalPart Part,
                     TJournal& Journal) {
    return ReadJournalFile(Folder, Name, Part, Journal, nullptr, nullptr);
}

TProblem ReadJournal(const PrivateFolder& Folder, const std::string& Name, TMoveList& Moves,
                     TJournal& Journal) {
    return ReadJournalFile(Folder, Name, TJournalPart::Whole, Journal, nullptr, nullptr, &Moves);
}

void RememberJournal(const PrivateFolder& Folder, const std::string& Name,
                     const TJournalCounts& Counts) {
    RememberJournal(Folder, Name, {}, Counts);
}

void RememberJournal(const PrivateFolder& Folder, const std::string& Name, TFileStamp Stamp,
                     const TJournalCounts& Counts) {
    if (Stamp.Inode == 0) {
        std::error_code err;
        const auto file = Folder.OpenFile(Name, err);
        if (!file) return;
        Stamp = file->Stamp();
        if (Stamp.Inode == 0) return;
    }
    const TFileStamp& stamp = Stamp;
    // One line appended (a later line of a name holds over an earlier one): a run's end makes
    // no new file and lists no folder. The index is written whole when there is none, when it has
    // grown past kIndexMaxBytes, and by a reader, which also leaves out the entries of journals
    // pruned since.
    if (!Folder.AppendLine(kJournalIndex, IndexLine(Name, {stamp, Counts}), kIndexMaxBytes)) return;
    TIndex index = ReadIndex(Folder);
    // Entries of journals that are gone (pruned) go too.
    const std::vector<std::string> names = JournalNames(Folder);
    std::erase_if(index, [&](const auto& E) {
        return !std::binary_search(names.begin(), names.end(), E.first);
    });
    index[Name] = {stamp, Counts};
    WriteIndex(Folder, index);
}
TProblem ReadJournal(const std::string& Path, TJournal& Journal) {
    const TPathParts parts = SplitPath(Path);
    TProblem problem;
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
    size_t lines = 0;
    const TIndex index = ReadIndex(Folder, &lines);
    TIndex next;
    bool learned = false;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        TJournal journal;
        const auto known = index.find(*it);
        std::optional<TIndexEntry> entry;
        if (TProblem problem =
                ReadJournalFile(Folder, *it, TJournalPart::Header, journal,
                                known != index.end() ? &known->second : nullptr, &entry);
            !problem) {
            if (journal.Indexed)
                next.insert(*known);
            else if (entry)
                next[*it] = *entry, learned = true;
            journals.push_back(std::move(journal));
        } else if (Refused != nullptr) {
            Refused->push_back({*it, std::move(problem.Words)});
        }
    }
    // Written anew when it learned a journal, or holds lines of journals gone or given twice.
    if (learned || lines != next.size()) WriteIndex(Folder, next);
    return journals;
}

std::vector<TJournal> ReadJournals(const std::string& Folder) {
    TProblem problem;
    const auto folder = OpenJournalFolder(Folder, false, problem);
    // A folder that cannot be opened, or does not exist yet, gives an empty list; the reason is
    // dropped.
    return folder ? ReadJournals(*folder) : std::vector<TJournal>{};
}

// Id must not be empty, as it would match the journals that are not undos. An undo broken off
// after 3 moves and a later one that made 4 and ended give Undos = 2, Restored = 7 and CompletedBy
// the later one.
TUndoState UndoStateOf(const std::vector<TJournal>& Journals, const std::string& Id) {
    TUndoState state;
    for (const TJournal& j : Journals) {
        if (j.Header.Undoes != Id) continue;
        ++state.Undos;
        state.Restored += j.Made();
        // The first complete undo met is the newest, given the order of Journals.
        if (j.Complete && state.CompletedBy.empty()) state.CompletedBy = j.Header.Id;
    }
    return state;
}

std::string UndoneBy(const std::vector<TJournal>& Journals, const std::string& Id) {
    return UndoStateOf(Journals, Id).CompletedBy;
}

}  // namespace tavrix
