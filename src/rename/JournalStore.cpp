#include "JournalStore.h"

#include "platform/Process.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Path.h"

namespace tavrix {

namespace {

// The longest line a reader takes: a folder line can hold a path longer than PATH_MAX, each
// byte escaped.
constexpr size_t kMaxLine = 1 << 20;

// Whether the file Name of Folder says on its first line that it is a journal.
bool IsJournalFile(const PrivateFolder& Folder, const std::string& Name) {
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
    std::sort(names.begin(), names.end());
    return names;
}

void PruneJournals(PrivateFolder& Folder, int Keep) {
    const std::vector<std::string> names = JournalNames(Folder);
    for (size_t i = 0; i + static_cast<size_t>(Keep) < names.size(); ++i)
        if (IsJournalFile(Folder, names[i])) Folder.Remove(names[i]);
}

std::string JournalFolder() {
    const std::string state = StateFolder();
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

TProblem ReadJournal(const PrivateFolder& Folder, const std::string& Name, TJournalPart Part,
                     TJournal& Journal) {
    std::error_code err;
    const auto file = Folder.OpenFile(Name, err);
    if (!file)
        return {err, err == std::errc::invalid_argument                ? "not a regular file"
                     : err == std::errc::too_many_symbolic_link_levels ? "a symbolic link"
                                                                       : err.message()};
    Journal = TJournal{};
    Journal.Path = Folder.Path() + "/" + Name;
    TJournalParser parser(Journal, Name, Part);
    std::string line;
    for (int number = 1; file->NextLine(line, kMaxLine, err); ++number)
        if (TProblem problem = parser.Line(line)) return problem;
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
    return {};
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
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        TJournal journal;
        if (TProblem problem = ReadJournal(Folder, *it, TJournalPart::Header, journal); !problem)
            journals.push_back(std::move(journal));
        else if (Refused != nullptr)
            Refused->push_back({*it, std::move(problem.Words)});
    }
    return journals;
}

std::vector<TJournal> ReadJournals(const std::string& Folder) {
    TProblem problem;
    const auto folder = OpenJournalFolder(Folder, false, problem);
    return folder ? ReadJournals(*folder) : std::vector<TJournal>{};
}

TUndoState UndoStateOf(const std::vector<TJournal>& Journals, const std::string& Id) {
    TUndoState state;
    for (const TJournal& j : Journals) {
        if (j.Header.Undoes != Id) continue;
        ++state.Undos;
        state.Restored += j.Made();
        if (j.Complete && state.CompletedBy.empty()) state.CompletedBy = j.Header.Id;
    }
    return state;
}

std::string UndoneBy(const std::vector<TJournal>& Journals, const std::string& Id) {
    return UndoStateOf(Journals, Id).CompletedBy;
}

}  // namespace tavrix
