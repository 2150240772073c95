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

bool TFileFinder::NamePasses(const std::string& Name) {
    nameTold_ = TNameTold::Nothing;
    if (NameTest) return NameTest(Name);
    if (filename_.empty()) return false;
    if (fuzzySearch_) {
        if (matcherStale_) {
            matcher_ = TWildcardMatcher(FromUtf8(filename_), ignoreCase_);
            matcherStale_ = false;
        }
        if (bool matched = false; matcher_.MatchesAscii(Name, matched)) {
            nameTold_ = TNameTold::Ascii;
            return matched;
        }
        FromUtf8(Name, decodedName_);
        nameTold_ = TNameTold::Decoded;
        return matcher_.Matches(decodedName_);
    }
    if (ignoreCase_) return EqualFoldingAsciiLetters(Name, filename_);
    return Name == filename_;
}

void TFileFinder::Start(std::stop_token Stop) {
    std::error_code error;
    if (const auto root = files_->OpenFolder(root_, error)) return StartIn(*root, std::move(Stop));
    stopped_ = false;
    ListingFailed(root_, error);
    if (OnStop) OnStop(*this);
}

void TFileFinder::StartIn(FolderHandle& Root, std::stop_token Stop) {
    stop_ = std::move(Stop);
    stopped_ = stop_.stop_requested();
    // A walk keeps the root it started with: a change of Root during the walk (from a callback
    // or a pump) cannot redirect the rest of it.
    walkRoot_ = root_;
    SearchFolder(walkRoot_, Root);
    stop_ = {};
    if (OnStop) OnStop(*this);
}

void TFileFinder::ListingFailed(const std::string& Path, std::error_code Error) {
    if (OnListingError) OnListingError(*this, Path, Error);
}

std::vector<std::string> TFileFinder::ListFolder(const std::string& Path, FolderHandle& Folder,
                                                 std::stop_token Stop) {
    stop_ = std::move(Stop);
    stopped_ = stop_.stop_requested();
    std::vector<std::string> subFolders;
    ListOnly(Path, Folder, subFolders);
    stop_ = {};
    return subFolders;
}

void TFileFinder::ListOnly(const std::string& Path, FolderHandle& Folder,
                           std::vector<std::string>& SubFolders) {
    TSearchRec rec;
    std::error_code result;
    ++listings_;
    {
        const auto listing =
            files_->List(Folder, std::string(), fileAttr_, readDetails_, rec, result);
        if (result && !AtEnd(result)) ListingFailed(Path, result);
        current_ = &Folder;
        while (!result && !stopped_) {
            // "." and ".." are this folder and its parent. A folder whose name begins with "."
            // is hidden by convention (version control, caches, settings): never what a user
            // means by "all subfolders", and renaming inside it can break the program it belongs
            // to. Such folders are still reported, and renamed when their own name matches.
            if ((rec.Attr & faDirectory) &&
                (rec.Name[0] != '.' || (hiddenFolders_ && rec.Name != "." && rec.Name != "..")))
                SubFolders.push_back(rec.Name);
            if (NamePasses(rec.Name)) {
                if (OnFileFound) OnFileFound(*this, Path, rec);
            } else if (OnOtherName) {
                OnOtherName(rec.Name);
            }
            result = listing->FindNext(rec);
            if (result && !AtEnd(result)) ListingFailed(Path, result);
            if (statusLabel_) statusLabel_(Path);
            stopped_ = stop_.stop_requested();
        }
        current_ = nullptr;
    }  // find close
    if (OnListed) {
        OnListed(*this, Path, Folder);
        stopped_ = stopped_ || stop_.stop_requested();
    }
    if (SortSubFolders) SortSubFolders(SubFolders);
}

void TFileFinder::SearchFolder(const std::string& Path, FolderHandle& Folder) {
    // Subfolders are entered after this folder's listing is closed, so only one listing is ever
    // open; the names of the pending ones wait here. Each is opened through this folder's
    // handle, never through a link, so the walk stays below its root whatever is swapped in.
    std::vector<std::string> subFolders;
    ListOnly(Path, Folder, subFolders);
    // Each subfolder is asked about just before it would be entered, when every entry of this
    // folder has been handled: a callback knows by then what became of it.
    for (size_t i = 0; subFolders_ && i < subFolders.size() && !stopped_; ++i) {
        bool enter = true;
        if (OnSubFolder) OnSubFolder(*this, Path, subFolders[i], enter);
        if (!enter) continue;
        const std::string subPath = Path + subFolders[i] + "/";
        std::error_code error;
        if (const auto sub = files_->OpenSubFolder(Folder, subFolders[i], error))
            SearchFolder(subPath, *sub);
        else
            ListingFailed(subPath, error);
    }
}

}  // namespace tavrix
