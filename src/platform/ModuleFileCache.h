// What a metadata module read from the last file it opened, so that the next key of the same
// file ({tag:artist} then {tag:title}: one call each) is answered without parsing it again.
// A file is the same while its device, inode, size and modification time are.
#pragma once

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string>

namespace tavrix {

class TModuleFileCache {
  public:
    // Value of Field of the file open as Fd into Out: from the cache when Fd is the file read
    // last, else through Read(Values, Stat), which fills every field it knows of the file (Stat:
    // the file's fstat, taken here once). False when the file has no such field (or Fd cannot be
    // told).
    template <typename ReadFn>
    bool Get(int Fd, const std::string& Field, std::string& Out, ReadFn Read) {
        struct stat st;
        if (fstat(Fd, &st) != 0) return false;
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!(valid_ && st.st_dev == id_.st_dev && st.st_ino == id_.st_ino &&
              st.st_size == id_.st_size && st.st_mtim.tv_sec == id_.st_mtim.tv_sec &&
              st.st_mtim.tv_nsec == id_.st_mtim.tv_nsec)) {
            values_.clear();
            valid_ = false;
            Read(values_, static_cast<const struct stat&>(st));
            id_ = st;
            valid_ = true;
        }
        const auto found = values_.find(Field);
        if (found == values_.end() || found->second.empty()) return false;
        Out = found->second;
        return true;
    }

  private:
    std::mutex mutex_;
    bool valid_ = false;
    struct stat id_ {};
    std::map<std::string, std::string> values_;
};

}  // namespace tavrix
