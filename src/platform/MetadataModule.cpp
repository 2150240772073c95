// The module that reads capture dates and any other photo tag with Exiv2 (tavrix-exiv2.so),
// opened by Metadata.cpp the first time a run needs one: Exiv2, with expat and zlib, is most of
// what a process start of tavrix-cli maps and sets up, and most runs never read a date.
#include <exiv2/exiv2.hpp>

#include "CaptureDate.h"
#include "MetadataModuleAbi.h"

#include <cerrno>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>

#include <system_error>

namespace tavrix {

namespace {

// The first of Keys that Data has with a value, or "".
template <typename Key, typename Data>
std::string FirstValue(const Data& Found, std::initializer_list<const char*> Keys) {
    for (const char* key : Keys) {
        const auto found = Found.findKey(Key(key));
        if (found != Found.end() && !found->toString().empty()) return found->toString();
    }
    return {};
}

// The image open as Fd with its metadata read, or null when Exiv2 knows no such image; throws
// what Exiv2 throws.
std::unique_ptr<Exiv2::Image> OpenImage(int Fd) {
    // Once for the process, before any reading: Exiv2's XMP parser must not be set up by two
    // threads at once (a run reads photos of different folders side by side).
    static std::once_flag ready;
    std::call_once(ready, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
    // Exiv2 opens files by name; the descriptor's own name keeps it on the entry that was opened
    // (no second lookup of the path, which could meanwhile name another file).
    const std::string path = "/proc/self/fd/" + std::to_string(Fd);
    // Not Exiv2's readers of videos (AVI, Matroska, QuickTime, ASF): a damaged movie keeps them
    // busy for seconds or longer, and what they find is no photo's tag. A movie's date comes
    // from its movie header (Metadata.cpp).
    // Their image types, as Debian's Exiv2 0.27 numbers them (riffvideo.hpp, matroskavideo.hpp,
    // quicktimevideo.hpp, asfvideo.hpp; exiv2.hpp leaves those headers out).
    constexpr int kRiff = 20, kMatroska = 21, kQuickTime = 22, kAsf = 24;
    const int type = Exiv2::ImageFactory::getType(path);
    if (type == kRiff || type == kMatroska || type == kQuickTime || type == kAsf) return nullptr;
    std::unique_ptr<Exiv2::Image> image(Exiv2::ImageFactory::open(path, false).release());
    if (image) image->readMetadata();
    return image;
}

// Value without the blanks and NULs around it (some cameras pad their strings).
std::string Trimmed(const std::string& Value) {
    const char* blank = " \t\r\n";
    const size_t first = Value.find_first_not_of(std::string(blank) + '\0');
    if (first == std::string::npos) return {};
    return Value.substr(first, Value.find_last_not_of(std::string(blank) + '\0') - first + 1);
}

// A text in several languages: its default one ("x-default"), else the first there is (a title
// written in one language only).
std::string DefaultText(const Exiv2::Value& Value) {
    const auto* texts = dynamic_cast<const Exiv2::LangAltValue*>(&Value);
    if (texts == nullptr) return Value.toString();
    const auto preferred = texts->value_.find("x-default");
    if (preferred != texts->value_.end()) return preferred->second;
    return texts->value_.empty() ? std::string() : texts->value_.begin()->second;
}

// The value of Key ("Exif.Image.Model", "Iptc.Application2.City", "Xmp.dc.title") as Exiv2
// prints it (its interpreted form: "F2.8", "1/200 s"); XMP's texts in several languages give
// their default one. ENODATA when the image has none.
int ReadValue(int Fd, const std::string& Key, std::string& Out) {
    try {
        auto image = OpenImage(Fd);
        if (image.get() == nullptr) return ENODATA;
        if (Key.starts_with("Exif.")) {
            const Exiv2::ExifData& data = image->exifData();
            const auto found = data.findKey(Exiv2::ExifKey(Key));
            if (found != data.end()) Out = found->print(&data);
        } else if (Key.starts_with("Iptc.")) {
            const Exiv2::IptcData& data = image->iptcData();
            const auto found = data.findKey(Exiv2::IptcKey(Key));
            if (found != data.end()) Out = found->print();
        } else if (Key.starts_with("Xmp.")) {
            const Exiv2::XmpData& data = image->xmpData();
            const auto found = data.findKey(Exiv2::XmpKey(Key));
            if (found != data.end())
                Out = found->typeId() == Exiv2::langAlt ? DefaultText(found->value())
                                                        : found->print();
        }
        Out = Trimmed(Out);
        return Out.empty() ? ENODATA : 0;
    } catch (const Exiv2::AnyError&) {
        // An unknown key, not an image Exiv2 knows, or a damaged one: no value to be had.
        return ENODATA;
    } catch (const std::exception&) {
        return EIO;
    }
}

std::error_code ReadWithExiv2(int Fd, std::tm& Out) {
    try {
        auto image = OpenImage(Fd);
        if (image.get() == nullptr) return std::error_code(ENODATA, std::generic_category());
        std::string value = FirstValue<Exiv2::ExifKey>(
            image->exifData(), {"Exif.Photo.DateTimeOriginal", "Exif.Photo.DateTimeDigitized"});
        if (value.empty())
            value = FirstValue<Exiv2::XmpKey>(image->xmpData(),
                                              {"Xmp.exif.DateTimeOriginal", "Xmp.xmp.CreateDate"});
        if (value.empty()) return std::error_code(ENODATA, std::generic_category());
        return ParseCaptureDate(value, Out) ? std::error_code()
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

// The module's reader of photo tags ("exif:KEY"; MetadataModuleAbi.h).
extern "C" __attribute__((visibility("default"))) int tavrix_read_value(int Fd, const char* Key,
                                                                        TavrixPutValue Put,
                                                                        void* Sink, TavrixStopped,
                                                                        void*) {
    const std::string key(Key);
    if (!key.starts_with("exif:")) return EINVAL;
    std::string value;
    const int err = tavrix::ReadValue(Fd, key.substr(5), value);
    if (err == 0) Put(Sink, value.data(), value.size());
    return err;
}
