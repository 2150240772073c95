#include "FileFinder.h"

#include <vector>

#include "patterns/WildcardMatch.h"

namespace tavrix {

namespace {

// Equal after the letters a-z of both are mapped to A-Z; nothing else is folded.
bool EqualFoldingAsciiLetters(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

class TFileFinder::TEventVisitor final : public TWalkVisitor {
  public:
    explicit TEventVisitor(TFileFinder& Finder) : finder_(Finder) {}
    TWalkState Visit(const TWalkEntry& Entry) override {
        if (Entry.Passed && finder_.OnFileFound)
            finder_.OnFileFound(finder_, Entry.Directory, Entry.Record);
        return TWalkState::Continue;
    }
    void Walked(const std::string& Directory) override {
        if (finder_.statusLabel_) finder_.statusLabel_(Directory);
    }

  private:
    TFileFinder& finder_;
};

bool TFileFinder::NamePasses(const std::string& Name, TNameFacts& Facts) {
    Facts = {};
    if (filename_.empty()) return false;
    if (fuzzySearch_) {
        if (matcherStale_) {
            matcher_ = TWildcardMatcher(FromUtf8(filename_), ignoreCase_);
            matcherStale_ = false;
        }
        if (bool matched = false; matcher_.MatchesAscii(Name, matched)) {
            Facts.Ascii = true;
            return matched;
        }
        FromUtf8(Name, decodedName_);
        Facts.Decoded = &decodedName_;
        return matcher_.Matches(decodedName_);
    }
    if (ignoreCase_) return EqualFoldingAsciiLetters(Name, filename_);
    return Name == filename_;
}

void TFileFinder::Start(std::stop_token Stop) {
    TEventVisitor events(*this);
    Start(events, std::move(Stop));
}

void TFileFinder::Start(TWalkVisitor& Visitor, std::stop_token Stop) {
    std::error_code error;
    if (const auto root = files_->OpenFolder(root_, error))
        return StartIn(*root, Visitor, std::move(Stop));
    stopped_ = false;
    Visitor.ListingError(root_, error);
    if (OnStop) OnStop(*this);
}

void TFileFinder::StartIn(FolderHandle& Root, TWalkVisitor& Visitor, std::stop_token Stop) {
    stop_ = std::move(Stop);
    stopped_ = stop_.stop_requested();
    visitor_ = &Visitor;
    // A walk keeps the root it started with: a change of Root during the walk (from a callback
    // or a pump) cannot redirect the rest of it.
    walkRoot_ = root_;
    struct Ending {  // also when a callback throws
        TFileFinder& finder;
        ~Ending() {
            finder.stop_ = {};
            finder.visitor_ = nullptr;
        }
    };
    {
        const Ending ending{*this};
        SearchFolder(walkRoot_, Root);
    }
    if (OnStop) OnStop(*this);
}

void TFileFinder::ListingFailed(const std::string& Path, std::error_code Error) {
    visitor_->ListingError(Path, Error);
}

std::vector<TSubFolder> TFileFinder::ListFolder(const std::string& Path, FolderHandle& Folder,
                                                TWalkVisitor& Visitor, std::stop_token Stop) {
    stop_ = std::move(Stop);
    stopped_ = stop_.stop_requested();
    visitor_ = &Visitor;
    std::vector<TSubFolder> subFolders;
    ListOnly(Path, Folder, subFolders);
    stop_ = {};
    visitor_ = nullptr;
    return subFolders;
}

void TFileFinder::ListOnly(const std::string& Path, FolderHandle& Folder,
                           std::vector<TSubFolder>& SubFolders) {
    TWalkVisitor& visitor = *visitor_;
    TSearchRec rec;
    std::error_code result;
    ++listings_;
    {
        const auto listing =
            files_->List(Folder, std::string(), fileAttr_, readDetails_, rec, result);
        if (result && !AtEnd(result)) ListingFailed(Path, result);
        const bool ownTest = visitor.TestsNames();
        current_ = &Folder;
        // One entry for the whole listing: rec is refilled in place, the rest stays.
        TWalkEntry entry{Path, rec, Folder, listings_, false, {}};
        while (!result && !stopped_) {
            entry.Passed =
                ownTest ? visitor.NamePasses(rec.Name) : NamePasses(rec.Name, entry.Name);
            const TWalkState next = visitor.Visit(entry);
            // "." and ".." are this folder and its parent. A folder whose name begins with "."
            // is hidden by convention (version control, caches, settings): never what a user
            // means by "all subfolders", and renaming inside it can break the program it belongs
            // to. Such folders are still reported, and renamed when their own name matches.
            if ((rec.Attr & faDirectory) && next != TWalkState::Skip &&
                (rec.Name[0] != '.' || (hiddenFolders_ && rec.Name != "." && rec.Name != "..")))
                SubFolders.push_back({rec.Name, {}});
            result = listing->FindNext(rec);
            if (result && !AtEnd(result)) ListingFailed(Path, result);
            visitor.Walked(Path);
            stopped_ = next == TWalkState::Quit || stop_.stop_requested();
        }
        current_ = nullptr;
    }  // find close
    switch (visitor.Listed(Path, Folder, SubFolders)) {
        case TWalkState::Continue:
            break;
        case TWalkState::Skip:
            SubFolders.clear();
            break;
        case TWalkState::Quit:
            stopped_ = true;
            break;
    }
    stopped_ = stopped_ || stop_.stop_requested();
}

void TFileFinder::SearchFolder(const std::string& Path, FolderHandle& Folder) {
    // Subfolders are entered after this folder's listing is closed, so only one listing is ever
    // open; the names of the pending ones wait here. Each is opened through this folder's
    // handle, never through a link, so the walk stays below its root whatever is swapped in.
    std::vector<TSubFolder> subFolders;
    ListOnly(Path, Folder, subFolders);
    for (size_t i = 0; subFolders_ && i < subFolders.size() && !stopped_; ++i) {
        const std::string subPath = Path + subFolders[i].PathName() + "/";
        std::error_code error;
        if (const auto sub = files_->OpenSubFolder(Folder, subFolders[i].Name, error))
            SearchFolder(subPath, *sub);
        else
            ListingFailed(subPath, error);
    }
}

}  // namespace tavrix
