// The module that reads a song's tags with TagLib (tavrix-taglib.so): ID3v1/v2 of MP3, FLAC's,
// Ogg Vorbis's and Opus's comments, M4A's atoms; opened by Metadata.cpp the first time a run asks
// for a {tag:...}.
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tfilestream.h>

#include <cerrno>
#include <exception>
#include <string>

#include "MetadataModuleAbi.h"

namespace tavrix {

namespace {

// Field ("artist", "album", "title", "track", "year", "genre") of the file open as Fd, or "".
// The file is read through its descriptor's own name, read-only; the type is told from the
// content where the name says nothing.
std::string ReadTag(int Fd, const std::string& Field) {
    const std::string path = "/proc/self/fd/" + std::to_string(Fd);
    TagLib::FileStream stream(path.c_str(), true);
    if (!stream.isOpen()) return {};
    TagLib::FileRef file(&stream, false);
    if (file.isNull() || file.tag() == nullptr) return {};
    const TagLib::Tag& tag = *file.tag();
    const auto text = [](const TagLib::String& S) { return S.to8Bit(true); };
    if (Field == "artist") return text(tag.artist());
    if (Field == "album") return text(tag.album());
    if (Field == "title") return text(tag.title());
    if (Field == "genre") return text(tag.genre());
    if (Field == "track") return tag.track() == 0 ? std::string() : std::to_string(tag.track());
    if (Field == "year") return tag.year() == 0 ? std::string() : std::to_string(tag.year());
    return {};
}

// Without the blanks around it (ID3v1 pads with spaces).
std::string Trimmed(const std::string& Value) {
    const size_t first = Value.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return Value.substr(first, Value.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

}  // namespace tavrix

// The module's one entry ("tag:FIELD"; MetadataModuleAbi.h).
extern "C" __attribute__((visibility("default"))) int tavrix_read_value(int Fd, const char* Key,
                                                                        TavrixPutValue Put,
                                                                        void* Sink, TavrixStopped,
                                                                        void*) {
    const std::string key(Key);
    if (!key.starts_with("tag:")) return EINVAL;
    try {
        const std::string value = tavrix::Trimmed(tavrix::ReadTag(Fd, key.substr(4)));
        if (value.empty()) return ENODATA;
        Put(Sink, value.data(), value.size());
        return 0;
    } catch (const std::exception&) {
        return ENODATA;  // a file TagLib cannot make sense of
    }
}
