#include "JournalStore.h"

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
    int err = 0;
    const auto file = Folder.OpenFile(Name, err);
    std::string line;
    return file && file->NextLine(line, 64) == 1 && line.starts_with("tavrix-journal ");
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
                                                 std::string& Problem, bool* Missing) {
    // The standard place: the folders tavrix/ and runs/ below the user's state folder are the
    // program's own, and checked; another place (tests): its last folder.
    if (!Folder.empty() && Folder == JournalFolder())
        return PrivateFolder::Open(StateBase(), {"tavrix", "runs"}, Create, Problem, Missing);
    return PrivateFolder::OpenLast(Folder, Create, Problem, Missing);
}

std::string ReadJournal(const PrivateFolder& Folder, const std::string& Name, TJournalPart Part,
                        TJournal& Journal) {
    int err = 0;
    const auto file = Folder.OpenFile(Name, err);
    if (!file)
        return err == EINVAL  ? "not a regular file"
               : err == ELOOP ? "a symbolic link"
                              : std::strerror(err);
    Journal = TJournal{};
    Journal.Path = Folder.Path() + "/" + Name;
    TJournalParser parser(Journal, Name, Part);
    std::string line;
    for (int number = 1;; ++number) {
        const int got = file->NextLine(line, kMaxLine);
        if (got == 0) break;
        if (got != 1)
            return "line " + std::to_string(number) + ": " +
                   (got == E2BIG ? "too long" : std::strerror(got));
        if (std::string problem = parser.Line(line); !problem.empty()) return problem;
    }
    if (std::string problem = parser.End(); !problem.empty()) return problem;
    Journal.Running = file->IsBeingWritten();
    return {};
}

std::string ReadJournal(const std::string& Path, TJournal& Journal) {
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
