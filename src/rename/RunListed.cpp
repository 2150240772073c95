// A run on a list of entries instead of a folder: every path resolved once, before the first
// move, then each folder's listed entries handled as a walk would have handed them on.
#include <algorithm>
#include <map>
#include <set>

#include "RenameRun.h"

namespace tavrix {

namespace {

// The number of folders below the root that Below names ("a/b/": 2).
size_t Depth(std::string_view Below) {
    return static_cast<size_t>(std::count(Below.begin(), Below.end(), '/'));
}

}  // namespace

std::vector<TRenameRun::TListedEntry> TRenameRun::ResolveList() {
    struct TResolved {
        std::error_code Error;
        std::string Path;  // absolute, without links, "/" at the end
    };
    std::map<std::string, TResolved> folders;  // as listed -> resolved
    std::set<std::string> seen;
    std::vector<TListedEntry> listed;
    for (const std::string& given : options_.Entries) {
        if (stop_.stop_requested()) break;
        if (given.empty()) continue;  // a blank line
        std::string path = given;
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        const size_t slash = path.find_last_of('/');
        // The folder as the user named it ("" for the current one), and the entry's name.
        const std::string typed =
            slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (name.empty() || IsDotOrDotDot(name)) {
            Report(work_, TOutcomeKind::Skipped, typed, name.empty() ? path : name, std::string(),
                   TRefusal::NotAnEntry);
            continue;
        }
        auto [at, fresh] = folders.try_emplace(typed);
        TResolved& folder = at->second;
        if (fresh) {
            std::error_code error;
            auto handle = files_.OpenFolder(typed.empty() ? std::string(".") : typed, error);
            TFolderId id;
            if (!handle) {
                folder.Error = error;
            } else if (const std::error_code err = files_.Identify(*handle, id, &folder.Path)) {
                folder.Error = err;
            } else {
                folder.Path = WithTrailingSlash(folder.Path);
            }
        }
        if (folder.Error) {
            Report(work_, TOutcomeKind::Skipped, typed, name, std::string(), folder.Error);
            continue;
        }
        TSearchRec rec;
        if (const std::error_code err = files_.StatEntry(folder.Path + name, rec)) {
            Report(work_, TOutcomeKind::Skipped, typed, name, std::string(), err);
            continue;
        }
        rec.Name = name;
        if (!seen.insert(folder.Path + name).second) continue;  // listed before
        listed.push_back({folder.Path, std::move(rec)});
    }
    if (listed.empty()) return listed;
    // The deepest folder that holds them all.
    std::string common = listed.front().Folder;
    for (const TListedEntry& e : listed) {
        size_t n = 0;
        while (n < common.size() && n < e.Folder.size() && common[n] == e.Folder[n]) ++n;
        common.resize(common.find_last_of('/', n == 0 ? 0 : n - 1) + 1);
    }
    root_ = common;
    options_.Folder = common;
    finder_.SetRoot(root_);
    // The deepest folders first, each folder's entries together in the order they were listed.
    std::stable_sort(listed.begin(), listed.end(),
                     [&](const TListedEntry& A, const TListedEntry& B) {
                         const size_t a = Depth(A.Folder), b = Depth(B.Folder);
                         if (a != b) return a > b;
                         return A.Folder < B.Folder;
                     });
    return listed;
}

bool TRenameRun::WalkList(FolderHandle& Root, std::vector<TListedEntry>& Listed) {
    TFolderWork& w = work_;
    for (size_t first = 0; first < Listed.size();) {
        if (stop_.stop_requested()) return true;
        size_t end = first;
        while (end < Listed.size() && Listed[end].Folder == Listed[first].Folder) ++end;
        const std::string& directory = Listed[first].Folder;
        // Opened from the root, one folder at a time, never through a link.
        std::unique_ptr<FolderHandle> opened;
        FolderHandle* folder = &Root;
        std::error_code error;
        const std::string_view below = BelowFolder(directory, root_);
        for (size_t from = 0; from < below.size() && !error;) {
            const size_t to = below.find('/', from);
            auto sub =
                files_.OpenSubFolder(*folder, std::string(below.substr(from, to - from)), error);
            if (sub) {
                opened = std::move(sub);
                folder = opened.get();
            }
            from = to + 1;
        }
        if (error) {
            for (size_t i = first; i < end; ++i)
                Report(w, TOutcomeKind::Skipped, directory, Listed[i].Entry.Name, std::string(),
                       error);
            first = end;
            continue;
        }
        EnterFolder(w, directory, *folder);
        ++w.Listing;  // a listing of its own, though nothing is listed
        w.Sink->Walking(directory, {});
        for (size_t i = first; i < end; ++i) {
            if (stop_.stop_requested()) break;
            TNameFacts facts;
            const TSearchRec& entry = Listed[i].Entry;
            if (NamePasses(w, entry.Name, facts))
                HandleFoundEntry(w, {w.Directory, entry, *folder, w.Listing, true, facts});
        }
        if (extended_) {
            if (stop_.stop_requested())
                w.Gathered.clear();
            else
                HandleListedFolder(w, w.Directory, *folder);
        }
        first = end;
    }
    return stop_.stop_requested();
}

}  // namespace tavrix
