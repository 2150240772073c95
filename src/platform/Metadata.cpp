#include "Metadata.h"

#include <dlfcn.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "ExifDate.h"
#include "MetadataModuleAbi.h"

namespace tavrix {

namespace {

using TReader = int (*)(int, std::tm*);

// The entry Symbol of the module File (tavrix-exiv2.so, ...): the module installed beside the
// program (TAVRIX_MODULE_FROM_BIN, relative to the program's folder), or, for a program that runs
// from the build tree, and only then, the module of the build tree: the file tavrix-build-tree,
// one or two folders above the program (build/bench/, build/src/cli/), names its folder relative
// to the tree's top. Null when neither loads.
void* LoadEntry(const char* File, const char* Symbol) {
    char exe[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", exe, PATH_MAX);
    if (n <= 0) return nullptr;
    std::string folder(exe, static_cast<size_t>(n));
    folder.erase(folder.find_last_of('/') + 1);
    std::vector<std::string> candidates{folder + TAVRIX_MODULE_FROM_BIN "/" + File};
    for (const char* up : {"../", "../../"}) {
        std::ifstream marker(folder + up + "tavrix-build-tree");
        std::string modules;
        if (marker && std::getline(marker, modules) && !modules.empty()) {
            candidates.push_back(folder + up + modules + "/" + File);
            break;
        }
    }
    for (const std::string& path : candidates) {
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) continue;
        if (void* entry = dlsym(module, Symbol)) return entry;
        dlclose(module);
    }
    return nullptr;
}

// One module's value reader, opened the first time it is asked for, by one thread: a run that
// reads no such value never maps its library.
struct TModule {
    const char* Prefix;  // of the keys it reads
    const char* File;
    std::once_flag Once;
    TavrixReadValue Read = nullptr;
};
TModule gModules[] = {{"exif:", "tavrix-exiv2.so", {}, nullptr},
                      {"tag:", "tavrix-taglib.so", {}, nullptr},
                      {"pdf:", "tavrix-poppler.so", {}, nullptr},
                      {"hash:", "tavrix-hash.so", {}, nullptr}};

uint32_t Big32(const unsigned char* P) {
    return uint32_t{P[0]} << 24 | uint32_t{P[1]} << 16 | uint32_t{P[2]} << 8 | P[3];
}
uint64_t Big64(const unsigned char* P) {
    return uint64_t{Big32(P)} << 32 | Big32(P + 4);
}

// The box of Type among the boxes that fill [From, To) of Fd: its content's start and end.
// False when there is none, or a box's size does not fit where it stands.
bool FindBox(int Fd, uint64_t From, uint64_t To, const char* Type, uint64_t& Start, uint64_t& End) {
    for (int boxes = 0; From + 8 <= To && boxes < 4096; ++boxes) {
        unsigned char head[16];
        if (pread(Fd, head, 8, static_cast<off_t>(From)) != 8) return false;
        uint64_t size = Big32(head);
        uint64_t header = 8;
        if (size == 1) {  // a 64-bit size follows the type
            if (From + 16 > To || pread(Fd, head + 8, 8, static_cast<off_t>(From + 8)) != 8)
                return false;
            size = Big64(head + 8);
            header = 16;
        } else if (size == 0) {  // up to the end
            size = To - From;
        }
        if (size < header || size > To - From) return false;
        if (std::memcmp(head + 4, Type, 4) == 0) {
            Start = From + header;
            End = From + size;
            return true;
        }
        From += size;
    }
    return false;
}

// ReadMovieTime of a file of Size bytes.
std::error_code MovieTimeOf(int Fd, uint64_t size, std::tm& Out) {
    const auto none = std::error_code(ENODATA, std::generic_category());
    unsigned char head[8];
    if (size < 8 || pread(Fd, head, 8, 0) != 8 || std::memcmp(head + 4, "ftyp", 4) != 0)
        return none;
    uint64_t moov = 0, moovEnd = 0, mvhd = 0, mvhdEnd = 0;
    if (!FindBox(Fd, 0, size, "moov", moov, moovEnd) ||
        !FindBox(Fd, moov, moovEnd, "mvhd", mvhd, mvhdEnd))
        return none;
    // Version and flags, then the creation time: 32 bits (version 0) or 64 (version 1), in
    // seconds since 1904-01-01 UTC.
    unsigned char box[12];
    const uint64_t room = mvhdEnd - mvhd;
    if (room < 8 || pread(Fd, box, 12, static_cast<off_t>(mvhd)) < 8) return none;
    uint64_t since1904 = 0;
    if (box[0] == 0)
        since1904 = Big32(box + 4);
    else if (box[0] == 1 && room >= 12)
        since1904 = Big64(box + 4);
    else
        return std::error_code(EINVAL, std::generic_category());
    constexpr uint64_t k1904To1970 = 2082844800;
    // Zero is "not set"; before 1970 or beyond the year 9999 is no recording time either.
    if (since1904 == 0) return none;
    if (since1904 < k1904To1970 || since1904 - k1904To1970 > 253402300799ULL)
        return std::error_code(EINVAL, std::generic_category());
    const auto when = static_cast<time_t>(since1904 - k1904To1970);
    if (gmtime_r(&when, &Out) == nullptr) return std::error_code(EINVAL, std::generic_category());
    return {};
}

}  // namespace

std::error_code ReadMovieTime(int Fd, std::tm& Out) {
    struct stat st;
    if (fstat(Fd, &st) != 0) return std::error_code(errno, std::generic_category());
    return MovieTimeOf(Fd, static_cast<uint64_t>(st.st_size), Out);
}

std::error_code ReadCaptureTime(int Fd, std::tm& Out) {
    struct stat st;
    if (fstat(Fd, &st) != 0) return std::error_code(errno, std::generic_category());
    const auto size = static_cast<uint64_t>(st.st_size);
    // A movie's header first: no library knows more about it, and it costs two or three reads.
    if (const std::error_code movie = MovieTimeOf(Fd, size, Out); movie != std::errc(ENODATA))
        return movie;
    // Then the common photo's Exif date, read here in a few small reads; whatever that reader
    // does not answer, Exiv2 reads as it always has.
    if (ReadJpegExifDate(Fd, size, Out)) return {};
    return ReadCaptureTimeWithExiv2(Fd, Out);
}

std::error_code ReadCaptureTimeWithExiv2(int Fd, std::tm& Out) {
    // Opened the first time a date is asked for, by one thread: a run that reads no date never
    // maps Exiv2 at all.
    static std::once_flag once;
    static TReader reader = nullptr;
    std::call_once(once, [] {
        reader =
            reinterpret_cast<TReader>(LoadEntry("tavrix-exiv2.so", "tavrix_read_capture_time"));
    });
    if (reader == nullptr) return std::error_code(ELIBACC, std::generic_category());
    return std::error_code(reader(Fd, &Out), std::generic_category());
}

const void* AsciiSpellerModule() {
    static std::once_flag once;
    static const void* speller = nullptr;
    std::call_once(once, [] { speller = LoadEntry("tavrix-icu.so", "tavrix_ascii_speller"); });
    return speller;
}

const void* TextFunctionsModule() {
    static std::once_flag once;
    static const void* functions = nullptr;
    std::call_once(once, [] { functions = LoadEntry("tavrix-text.so", "tavrix_text_functions"); });
    return functions;
}

std::error_code ReadContentValue(int Fd, const std::string& Key, std::string& Out,
                                 std::stop_token Stop) {
    for (TModule& m : gModules) {
        if (!Key.starts_with(m.Prefix)) continue;
        std::call_once(m.Once, [&m] {
            m.Read = reinterpret_cast<TavrixReadValue>(LoadEntry(m.File, "tavrix_read_value"));
        });
        if (m.Read == nullptr) return std::error_code(ELIBACC, std::generic_category());
        Out.clear();
        const int err = m.Read(
            Fd, Key.c_str(),
            [](void* Sink, const char* Bytes, size_t Size) {
                static_cast<std::string*>(Sink)->assign(Bytes, Size);
            },
            &Out,
            [](void* Arg) { return static_cast<std::stop_token*>(Arg)->stop_requested() ? 1 : 0; },
            &Stop);
        return std::error_code(err, std::generic_category());
    }
    return std::error_code(EINVAL, std::generic_category());
}

std::error_code MakeUuid(std::string& Out) {
    unsigned char b[16];
    size_t got = 0;
    while (got < sizeof b) {
        const ssize_t n = getrandom(b + got, sizeof b - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::error_code(errno, std::generic_category());
        got += static_cast<size_t>(n);
    }
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // the variant of RFC 4122
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    Out.assign(text, 36);
    return {};
}

}  // namespace tavrix
