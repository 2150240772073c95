/*
 * Supplies the parts of the file-system interface that need no system call of their own: the words
 * for halfway moves, the calls by path, and the limits on work in flight. The calls by path split
 * their text into folder and name, open the folder through the virtual OpenFolder, and hand the
 * rest to List, MoveEntry or CheckMoveEntry, so a test double serves them as well as the real file
 * system.
 */
#include "FileSystem.h"

#include "Messages.h"

#include <cstdlib>
#include <cstring>

#include "Path.h"

namespace tavrix {

namespace {

class MoveFaultCategoryImpl final : public std::error_category {
  public:
    const char* name() const noexcept override { return "tavrix.move"; }
    std::string message(int Value) const override {
        switch (static_cast<TMoveFault>(Value)) {
            case TMoveFault::BothNames:
                return N_("the entry now has both names: its old name could not be removed");
            case TMoveFault::TemporaryName:
                return std::string("the entry was left under a temporary name beginning with \"") +
                       kTemporaryPrefix + "\"";
            case TMoveFault::NoSafeRename:
                return N_(
                    "this file system offers no rename that is sure not to replace another "
                    "entry: refused");
        }
        // Reached for a value outside the enum, since an error_code can carry any int.
        return N_("the move failed halfway");
    }
};

// Splits "<folder>/<prefix>*.*" into the folder to open and the name prefix.
void SplitPattern(const std::string& pattern, std::string& folder, std::string& prefix) {
    TPathParts parts = SplitPath(pattern);
    folder = parts.Folder.empty() ? std::string(".") : std::move(parts.Folder);
    std::string name = std::move(parts.Name);
    // The longer suffix goes first: "IMG*.*" must give "IMG", where trying "*" first would leave
    // "IMG*.". A name with neither ending is taken whole as the prefix.
    for (const char* suffix : {"*.*", "*"}) {
        const size_t n = std::strlen(suffix);
        if (name.size() >= n && name.compare(name.size() - n, n, suffix) == 0) {
            name.resize(name.size() - n);
            break;
        }
    }
    prefix = std::move(name);
}

class EmptyListing final : public DirectoryListing {
  public:
    std::error_code FindNext(TSearchRec&) override { return NoMoreFiles(); }
};

}  // namespace

const std::error_category& MoveFaultCategory() {
    // Error codes compare their categories by address, so there must be just this one object.
    static const MoveFaultCategoryImpl category;
    return category;
}

std::error_code make_error_code(TMoveFault Fault) {
    return {static_cast<int>(Fault), MoveFaultCategory()};
}

std::unique_ptr<DirectoryListing> FileSystem::FindFirst(const std::string& PathPattern,
                                                        int32_t Attr, bool Details, TSearchRec& F,
                                                        std::error_code& Error) {
    std::string folder;
    std::string prefix;
    SplitPattern(PathPattern, folder, prefix);
    const auto handle = OpenFolder(folder, Error);
    // The caller still gets a listing it can call, never null; Error keeps the reason the open
    // failed and F is left as it was.
    if (!handle) return std::make_unique<EmptyListing>();
    return List(*handle, prefix, Attr, Details, F, Error);
}

namespace {

// Opens the one folder of From and To for a move by path.
template <typename Move>
std::error_code ByPath(FileSystem& Files, const std::string& From, const std::string& To,
                       Move move) {
    if (From.empty() || To.empty()) return ErrnoCode(ENOENT);
    const TPathParts from = SplitPath(From);
    const TPathParts to = SplitPath(To);
    // The folders are compared as text, before anything is opened, so two spellings that SplitPath
    // keeps apart give EXDEV even if they reach one folder.
    if (from.Folder != to.Folder) return ErrnoCode(EXDEV);
    std::error_code error;
    const auto folder = Files.OpenFolder(from.Folder.empty() ? "." : from.Folder, error);
    if (!folder) return error;
    return move(*folder, from.Name, to.Name);
}

}  // namespace

std::error_code FileSystem::MoveFile(const std::string& From, const std::string& To) {
    return ByPath(*this, From, To, [this](FolderHandle& Folder, auto& A, auto& B) {
        return MoveEntry(Folder, A, B);
    });
}

std::error_code FileSystem::CheckMove(const std::string& From, const std::string& To) {
    return ByPath(*this, From, To, [this](FolderHandle& Folder, auto& A, auto& B) {
        return CheckMoveEntry(Folder, A, B);
    });
}

int LocalInFlightFor(int Processors) {
    if (Processors <= 2) return 1;
    // For example, 3 processors give 3 and 8 give 4.
    return Processors > kMaxLocalInFlight ? kMaxLocalInFlight : Processors;
}

int MovesInFlightSetting() {
    const char* text = std::getenv("TAVRIX_IN_FLIGHT");
    if (text == nullptr || *text == '\0') return 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Trailing text such as "4x" counts as not set, as do zero and negative numbers.
    if (*end != '\0' || value <= 0) return 0;
    // The comparison is made on the long, before narrowing: a number too big for strtol comes back
    // as LONG_MAX and ends up as kMaxInFlight.
    return value > kMaxInFlight ? kMaxInFlight : static_cast<int>(value);
}

}  // namespace tavrix
