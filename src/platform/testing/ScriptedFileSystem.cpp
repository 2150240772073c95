/*
 * Holds a whole tree in one flat map from folder path to entries; a subfolder added with AddEntry
 * is both an entry of its parent and a key of its own, and a move renames both. Folder handles
 * carry only a path, so a handle to a folder that was moved still names the old path. A listing
 * works on its own copy of the entries and registers in open_, through which MovePath can report
 * renamed entries to it.
 */
#include "ScriptedFileSystem.h"

#include <algorithm>
#include <functional>

#include "platform/Path.h"

namespace tavrix {

class ScriptedListing final : public DirectoryListing {
  public:
    ScriptedListing(ScriptedFileSystem& fs, std::string folder, std::vector<TSearchRec> entries,
                    int failAfter, int32_t mask)
        : fs_(fs),
          folder_(std::move(folder)),
          entries_(std::move(entries)),
          failAfter_(failAfter),
          mask_(mask) {
        fs_.OpenListings++;
        fs_.MostOpenListings = std::max(fs_.MostOpenListings, fs_.OpenListings);
        // A raw pointer that MovePath follows: the destructor must take it out again, and the file
        // system has to outlive its listings.
        fs_.open_.push_back(this);
    }
    ~ScriptedListing() override {
        fs_.OpenListings--;
        fs_.open_.erase(std::find(fs_.open_.begin(), fs_.open_.end(), this));
    }

    // An entry of this folder got a new name: a listing that reads on shows it again.
    void Moved(const std::string& folder, const TSearchRec& entry) {
        // Goes to the end, which next_, being an index, survives. With a and b listed and a
        // already read, moving a to c makes the listing go on with b, then c.
        if (folder == folder_) entries_.push_back(entry);
    }

    std::error_code FindNext(TSearchRec& F) override {
        while (next_ < entries_.size()) {
            // Counts entries delivered, not those the mask skips, and is checked only while
            // entries remain: FailAfter 2 fails on the third read of a folder with three matching
            // entries, but a folder of two ends normally.
            if (failAfter_ >= 0 && delivered_ >= static_cast<size_t>(failAfter_))
                return ErrnoCode(EIO);
            const TSearchRec& e = entries_[next_++];
            if (!PassesAttrMask(e.Attr, mask_)) continue;
            F = e;
            ++delivered_;
            return {};
        }
        return NoMoreFiles();
    }

  private:
    ScriptedFileSystem& fs_;
    std::string folder_;
    std::vector<TSearchRec> entries_;  // a snapshot, as a real listing reads ahead
    int failAfter_;
    int32_t mask_;
    size_t next_ = 0;
    size_t delivered_ = 0;
};

// Returns the existing folder if the path is known, and adds no entry to the parent. The reference
// stays good while other folders are added, but not once this folder is renamed.
ScriptedFileSystem::Folder& ScriptedFileSystem::AddFolder(const std::string& Path) {
    return Folders[Path];
}

void ScriptedFileSystem::AddEntry(const std::string& FolderPath, const std::string& Name,
                                  int32_t Attr) {
    Folders[FolderPath].Entries.push_back(TSearchRec{Name, Attr, 0, 0});
    // try_emplace leaves a folder scripted earlier as it is, with its entries and planted errors.
    if (Attr & faDirectory) Folders.try_emplace(FolderPath + Name + "/");
}

namespace {

class ScriptedFolder final : public FolderHandle {
  public:
    explicit ScriptedFolder(std::string path) : Path(std::move(path)) {}
    std::string Path;  // ends in "/"
};

const std::string& PathOf(FolderHandle& Folder) {
    // The cast is unchecked, so the handle must be one that Open below made.
    return static_cast<ScriptedFolder&>(Folder).Path;
}

}  // namespace

std::unique_ptr<FolderHandle> ScriptedFileSystem::Open(const std::string& Path,
                                                       std::error_code& Error) {
    // Recorded before the lookup, so Opened holds failed attempts as well.
    Opened.push_back(Path);
    const auto it = Folders.find(Path);
    const int error = it == Folders.end() ? ENOENT : it->second.OpenError;
    Error = ErrnoCode(error);
    if (Error) return nullptr;
    return std::make_unique<ScriptedFolder>(Path);
}

std::unique_ptr<FolderHandle> ScriptedFileSystem::OpenFolder(const std::string& Path,
                                                             std::error_code& Error) {
    return Open(WithTrailingSlash(Path), Error);
}

std::unique_ptr<FolderHandle> ScriptedFileSystem::OpenSubFolder(FolderHandle& Parent,
                                                                const std::string& Name,
                                                                std::error_code& Error) {
    return Open(PathOf(Parent) + Name + "/", Error);
}

std::unique_ptr<DirectoryListing> ScriptedFileSystem::List(FolderHandle& Folder,
                                                           const std::string& /*Prefix*/,
                                                           int32_t Attr, bool /*Details*/,
                                                           TSearchRec& F, std::error_code& Error) {
    const std::string& folder = PathOf(Folder);
    const auto it = Folders.find(folder);
    // The folder may have been moved since its handle was opened. The caller then gets an empty
    // listing along with the error, not a null pointer.
    if (it == Folders.end()) {
        Error = ErrnoCode(ENOENT);
        return std::make_unique<ScriptedListing>(*this, folder, std::vector<TSearchRec>{}, -1,
                                                 Attr);
    }
    auto listing = std::make_unique<ScriptedListing>(*this, folder, it->second.Entries,
                                                     it->second.FailAfter, Attr);
    // The first entry is read here, so a planted FailAfter of 0, or a folder with no matching
    // entry, shows up in Error at once while the listing is still returned.
    Error = listing->FindNext(F);
    return listing;
}

std::error_code ScriptedFileSystem::MoveEntry(FolderHandle& Folder, const std::string& From,
                                              const std::string& To, TMoveNotes* /*Notes*/) {
    const int error = MovePath(PathOf(Folder) + From, PathOf(Folder) + To);
    return ErrnoCode(error);
}

std::error_code ScriptedFileSystem::CheckMoveEntry(FolderHandle& Folder, const std::string& From,
                                                   const std::string& To) {
    const int error = CheckPath(PathOf(Folder) + From, PathOf(Folder) + To);
    return ErrnoCode(error);
}

std::unique_ptr<FolderHandle> ScriptedFileSystem::OpenFolderExactly(const std::string& Path,
                                                                    std::error_code& Error) {
    return Open(WithTrailingSlash(Path), Error);
}

std::error_code ScriptedFileSystem::Identify(FolderHandle& Folder, TFolderId& Id,
                                             std::string* Path) {
    std::string path = PathOf(Folder);
    if (path.size() > 1) path.pop_back();
    Id = {1, std::hash<std::string>{}(path)};
    if (Path != nullptr) *Path = path;
    return {};
}

std::error_code ScriptedFileSystem::LookUp(FolderHandle& Folder, const std::string& Name,
                                           bool Exact, TEntryInfo& Info) {
    const TSearchRec* r = Find(PathOf(Folder) + Name);
    if (r == nullptr) return ErrnoCode(ENOENT);
    Info = TEntryInfo{(r->Attr & faDirectory) != 0, false, Exact};
    Info.Device = 1;
    // The same hash as Identify makes for a folder of this path, so both give a folder one number;
    // a move changes it.
    Info.Inode = std::hash<std::string>{}(PathOf(Folder) + Name);
    Info.Links = 1;
    return {};
}

std::error_code ScriptedFileSystem::RemoveSecondName(FolderHandle& Folder, const std::string& Name,
                                                     const std::string& Other) {
    if (Find(PathOf(Folder) + Name) == nullptr || Find(PathOf(Folder) + Other) == nullptr)
        return ErrnoCode(ENOENT);
    return ErrnoCode(EINVAL);
}

std::error_code ScriptedFileSystem::RemovePlaceholder(FolderHandle& Folder,
                                                      const std::string& Name) {
    return ErrnoCode(Find(PathOf(Folder) + Name) == nullptr ? ENOENT : ENOTEMPTY);
}

// The pointer leads into the folder's Entries and is good only until that vector changes. For
// duplicate names the first entry wins.
const TSearchRec* ScriptedFileSystem::Find(const std::string& Path) const {
    const TPathParts parts = SplitPath(Path);
    const auto it = Folders.find(parts.Folder);
    if (it == Folders.end()) return nullptr;
    for (const TSearchRec& r : it->second.Entries)
        if (r.Name == parts.Name) return &r;
    return nullptr;
}

int ScriptedFileSystem::CheckPath(const std::string& From, const std::string& To) {
    // Gives the same answers as MovePath, so a check foretells the move's result: planted error,
    // missing source, then taken target, with a move onto its own name allowed.
    if (MoveError != 0) return MoveError;
    if (Find(From) == nullptr) return ENOENT;
    if (From != To && Find(To) != nullptr) return EEXIST;
    return 0;
}

std::error_code ScriptedFileSystem::CaptureTime(FolderHandle& Folder, const std::string& Name,
                                                std::tm& Out) {
    const auto found = CaptureTimes.find(PathOf(Folder) + Name);
    if (found == CaptureTimes.end()) return ErrnoCode(ENODATA);
    Out = found->second;
    return {};
}

std::error_code ScriptedFileSystem::ContentValue(FolderHandle& Folder, const std::string& Name,
                                                 const std::string& Key, std::string& Out,
                                                 std::stop_token) {
    ContentReads.push_back(PathOf(Folder) + Name + " " + Key);
    const auto entry = ContentValues.find(PathOf(Folder) + Name);
    if (entry == ContentValues.end()) return ErrnoCode(ENODATA);
    const auto found = entry->second.find(Key);
    if (found == entry->second.end()) return ErrnoCode(ENODATA);
    Out = found->second;
    return {};
}

std::error_code ScriptedFileSystem::StatEntry(const std::string& Path, TSearchRec& F) {
    // Folders answer first, with or without the final "/", and report the path as given as their
    // name, whereas a plain entry reports its bare name.
    if (Folders.count(Path) != 0 || Folders.count(Path + "/") != 0) {
        F = TSearchRec{Path, faDirectory, 0, 0};
        return {};
    }
    const TSearchRec* r = Find(Path);
    if (r == nullptr) return ErrnoCode(ENOENT);
    F = *r;
    return {};
}

int ScriptedFileSystem::MovePath(const std::string& From, const std::string& To) {
    if (MoveError != 0) return MoveError;
    const auto [fromFolder, fromName] = SplitPath(From);
    const auto [toFolder, toName] = SplitPath(To);
    // operator[] adds an empty folder for an unknown path, and the second insertion leaves the
    // first reference valid. For a rename within one folder both references are the same vector.
    auto& fromEntries = Folders[fromFolder].Entries;
    auto& toEntries = Folders[toFolder].Entries;
    auto named = [](const std::string& n) {
        return [&n](const TSearchRec& r) { return r.Name == n; };
    };
    const auto src = std::find_if(fromEntries.begin(), fromEntries.end(), named(fromName));
    if (src == fromEntries.end()) return ENOENT;
    // Succeeds without an entry in Moves, but only after the source was found.
    if (From == To) return 0;
    if (std::any_of(toEntries.begin(), toEntries.end(), named(toName))) return EEXIST;
    // Copied before the erase, which makes src invalid. The entry then goes to the end of the
    // target folder: a, b turns into b, c when a becomes c.
    TSearchRec moved = *src;
    fromEntries.erase(src);
    moved.Name = toName;
    Folders[toFolder].Entries.push_back(moved);
    if (ListsMovedEntriesAgain)
        for (ScriptedListing* listing : open_) listing->Moved(toFolder, moved);
    if (moved.Attr & faDirectory) {
        // The folder and everything below it now live under the new path.
        const std::string oldPrefix = From + "/";
        // Collected apart, so that the loop does not meet its own new keys.
        std::map<std::string, Folder> renamed;
        for (auto f = Folders.begin(); f != Folders.end();) {
            if (f->first.compare(0, oldPrefix.size(), oldPrefix) == 0) {
                // Moving "/p/old" to "/p/new" turns "/p/old/sub/" into "/p/new/sub/". The slash at
                // the end of oldPrefix keeps "/p/older/" out.
                renamed[To + "/" + f->first.substr(oldPrefix.size())] = std::move(f->second);
                f = Folders.erase(f);
            } else {
                ++f;
            }
        }
        Folders.merge(renamed);
    }
    Moves.emplace_back(From, To);
    return 0;
}

}  // namespace tavrix
