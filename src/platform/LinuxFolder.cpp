#include "LinuxFolder.h"

#include <sys/stat.h>

#include <cstring>

#include "Mounts.h"
#include "Path.h"

namespace tavrix {

bool IsEmptyFolder(SysCalls& Calls, int Fd) {
    const auto stream = EntryStream::Open(Calls, Fd);
    if (!stream) return false;
    std::string_view name;
    int error = 0;
    while (stream->Next(name, error) != nullptr)
        if (!IsDotOrDotDot(name)) return false;
    return error == 0;
}

bool ListedExactly(SysCalls& Calls, int Fd, std::string_view Name) {
    const auto stream = EntryStream::Open(Calls, Fd);
    if (!stream) return false;
    std::string_view name;
    int error = 0;
    while (stream->Next(name, error) != nullptr)
        if (name == Name) return true;
    return false;
}

bool LinuxFolder::ReadNames() {
    if (!NamesAreExact(calls_, fd_)) return false;
    const auto stream = EntryStream::Open(calls_, fd_);
    if (!stream) return false;
    std::string_view name;
    int error = 0;
    while (stream->Next(name, error) != nullptr) listedNames_.Add(name);
    if (error != 0) listedNames_ = {};
    return error == 0;
}

std::error_code LinuxListing::FindNext(TSearchRec& F) {
    if (!stream_) return NoMoreFiles();
    for (;;) {
        std::string_view name;
        int error = 0;
        const dirent* e = stream_->Next(name, error);
        if (e == nullptr) return ErrnoCode(error != 0 ? error : kNoMoreFiles);
        ++*listed_;
        if (!name.starts_with(prefix_)) continue;
        if (Fill(*e, name, F)) return {};
    }
}

bool LinuxListing::Fill(const dirent& e, std::string_view name, TSearchRec& F) const {
    const unsigned char type = calls_.EntryType(e);
    int32_t attr = 0;
    if (IsHiddenName(name)) attr |= faHidden;
    struct stat st;
    // lstat is needed for the details (size, time and the read-only bit all come from it) and
    // for the rare file system whose listing does not tell the entry's type.
    const bool needStat = details_ || type == DT_UNKNOWN;
    if (needStat) {
        if (const int r = calls_.StatAt(stream_->Fd(), e.d_name, &st, AT_SYMLINK_NOFOLLOW); r < 0) {
            if (r == -ENOENT) return false;  // removed since the listing was read
            if (type == DT_DIR) attr |= faDirectory;
        } else {
            if (S_ISDIR(st.st_mode)) attr |= faDirectory;
            if (details_) {
                if ((st.st_mode & S_IWUSR) == 0) attr |= faReadOnly;
                F.Size = static_cast<int64_t>(st.st_size);
                F.Time = static_cast<int64_t>(st.st_mtim.tv_sec);
            }
        }
    } else if (type == DT_DIR) {
        attr |= faDirectory;
    }
    if (!PassesAttrMask(attr, mask_)) return false;
    if (!details_) {
        F.Size = 0;
        F.Time = 0;
    }
    // The record's name is usually as long as the last one: no string assign (it checks for
    // overlap and room), just the bytes.
    F.Name.resize(name.size());
    std::memcpy(F.Name.data(), name.data(), name.size());
    F.Attr = attr;
    return true;
}

}  // namespace tavrix
