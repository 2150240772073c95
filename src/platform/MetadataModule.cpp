// The module that reads capture dates with Exiv2 (tavrix-exiv2.so), opened by Metadata.cpp the
// first time a run needs a date: Exiv2, with expat and zlib, is most of what a process start of
// tavrix-cli maps and sets up, and most runs never read a date.
#include <exiv2/exiv2.hpp>

#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <mutex>
#include <string>

#include <system_error>

namespace tavrix {

namespace {

// "2024:07:09 14:03:59" (EXIF) or "2024-07-09T14:03:59" (XMP; seconds and zone optional).
bool ParseDate(const std::string& Value, std::tm& Out) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char a = 0, b = 0, t = 0;
    const int n = std::sscanf(Value.c_str(), "%4d%c%2d%c%2d%c%2d:%2d:%2d", &y, &a, &mo, &b, &d, &t,
                              &h, &mi, &s);
    if (n < 5 || a != b || (a != ':' && a != '-')) return false;
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return false;
    Out = std::tm{};
    Out.tm_year = y - 1900;
    Out.tm_mon = mo - 1;
    Out.tm_mday = d;
    Out.tm_hour = n >= 8 ? h : 0;
    Out.tm_min = n >= 8 ? mi : 0;
    Out.tm_sec = n >= 9 ? s : 0;
    Out.tm_isdst = -1;
    // Day of the week and of the year, for %a, %j and the like.
    std::tm copy = Out;
    if (timegm(&copy) != -1) {
        Out.tm_wday = copy.tm_wday;
        Out.tm_yday = copy.tm_yday;
    }
    return true;
}

// The first of Keys that Data has with a value, or "".
template <typename Key, typename Data>
std::string FirstValue(const Data& Found, std::initializer_list<const char*> Keys) {
    for (const char* key : Keys) {
        const auto found = Found.findKey(Key(key));
        if (found != Found.end() && !found->toString().empty()) return found->toString();
    }
    return {};
}

std::error_code ReadWithExiv2(int Fd, std::tm& Out) {
    // Exiv2 opens files by name; the descriptor's own name keeps it on the entry that was opened
    // (no second lookup of the path, which could meanwhile name another file).
    const std::string path = "/proc/self/fd/" + std::to_string(Fd);
    try {
        // Once for the process, before any reading: Exiv2's XMP parser must not be set up by
        // two threads at once (a run reads photos of different folders side by side).
        static std::once_flag ready;
        std::call_once(ready, [] {
            Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
            Exiv2::XmpParser::initialize();
        });
        auto image = Exiv2::ImageFactory::open(path, false);
        if (image.get() == nullptr) return std::error_code(ENODATA, std::generic_category());
        image->readMetadata();
        std::string value = FirstValue<Exiv2::ExifKey>(
            image->exifData(), {"Exif.Photo.DateTimeOriginal", "Exif.Photo.DateTimeDigitized"});
        if (value.empty())
            value = FirstValue<Exiv2::XmpKey>(image->xmpData(),
                                              {"Xmp.exif.DateTimeOriginal", "Xmp.xmp.CreateDate"});
        if (value.empty()) return std::error_code(ENODATA, std::generic_category());
        return ParseDate(value, Out) ? std::error_code()
                                     : std::error_code(EINVAL, std::generic_category());
    } catch (const Exiv2::AnyError&) {
        // Not an image Exiv2 knows, or a damaged one: no date to be had from it.
        return std::error_code(ENODATA, std::generic_category());
    } catch (const std::exception&) {
        return std::error_code(EIO, std::generic_category());
    }
}

}  // namespace

}  // namespace tavrix

// The module's one entry: 0, or the errno of ReadCaptureTime (Metadata.h).
extern "C" __attribute__((visibility("default"))) int tavrix_read_capture_time(int Fd,
                                                                               std::tm* Out) {
    return tavrix::ReadWithExiv2(Fd, *Out).value();
}
