#include "Metadata.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>
#include <string>
#include <vector>

namespace tavrix {

namespace {

using TReader = int (*)(int, std::tm*);

// The reader of the module tavrix-exiv2.so (MetadataModule.cpp): the module installed beside the
// program (TAVRIX_MODULE_FROM_BIN, relative to the program's folder), or, for a program that runs
// from the build tree, and only then, the module of the build tree. Null when neither loads.
TReader LoadReader() {
    char exe[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", exe, PATH_MAX);
    if (n <= 0) return nullptr;
    std::string folder(exe, static_cast<size_t>(n));
    folder.erase(folder.find_last_of('/') + 1);
    std::vector<std::string> candidates{folder + TAVRIX_MODULE_FROM_BIN "/tavrix-exiv2.so"};
    if (folder.rfind(TAVRIX_BUILD_DIR "/", 0) == 0)
        candidates.emplace_back(TAVRIX_MODULE_IN_BUILD "/tavrix-exiv2.so");
    for (const std::string& path : candidates) {
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) continue;
        if (void* entry = dlsym(module, "tavrix_read_capture_time"))
            return reinterpret_cast<TReader>(entry);
        dlclose(module);
    }
    return nullptr;
}

}  // namespace

std::error_code ReadCaptureTime(int Fd, std::tm& Out) {
    // Opened the first time a date is asked for, by one thread: a run that reads no date never
    // maps Exiv2 at all.
    static std::once_flag once;
    static TReader reader = nullptr;
    std::call_once(once, [] { reader = LoadReader(); });
    if (reader == nullptr) return std::error_code(ELIBACC, std::generic_category());
    return std::error_code(reader(Fd, &Out), std::generic_category());
}

}  // namespace tavrix
