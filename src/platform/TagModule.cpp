// The module that reads a song's tags with TagLib (tavrix-taglib.so): ID3v1/v2 of MP3, FLAC's,
// Ogg Vorbis's and Opus's comments, M4A's atoms; opened by Metadata.cpp the first time a run asks
// for a {tag:...}.
#include <fcntl.h>
#include <taglib/fileref.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/tfilestream.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <map>
#include <memory>
#include <string>

#include "MetadataModuleAbi.h"
#include "ModuleFileCache.h"

namespace tavrix {

namespace {

// Without the blanks around it (ID3v1 pads with spaces).
std::string Trimmed(const std::string& Value) {
    const size_t first = Value.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return Value.substr(first, Value.find_last_not_of(" \t\r\n") - first + 1);
}

// Every field ("artist", "album", "title", "track", "year", "genre") of the file open as Fd that
// it has. The file is read through a copy of its descriptor (which TagLib closes), read-only,
// its audio left alone; its type is told from its content.
void ReadTags(int Fd, std::map<std::string, std::string>& Values) {
    const int copy = fcntl(Fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return;
    TagLib::FileStream stream(copy, true);
    if (!stream.isOpen()) {
        close(copy);
        return;
    }
    // A file that begins with an ID3v2 tag is an MP3 (the most common case, told without the
    // round of every format's own test that FileRef makes); any other, FileRef tells.
    char head[3] = {};
    const bool id3 =
        pread(Fd, head, 3, 0) == 3 && head[0] == 'I' && head[1] == 'D' && head[2] == '3';
    std::unique_ptr<TagLib::File> mp3;
    std::unique_ptr<TagLib::FileRef> other;
    const TagLib::Tag* found = nullptr;
    if (id3) {
        mp3 = std::make_unique<TagLib::MPEG::File>(&stream, TagLib::ID3v2::FrameFactory::instance(),
                                                   false);
        if (mp3->isValid()) found = mp3->tag();
    } else {
        other = std::make_unique<TagLib::FileRef>(&stream, false);
        if (!other->isNull()) found = other->tag();
    }
    if (found == nullptr) return;
    const TagLib::Tag& tag = *found;
    const auto text = [](const TagLib::String& S) { return Trimmed(S.to8Bit(true)); };
    Values["artist"] = text(tag.artist());
    Values["album"] = text(tag.album());
    Values["title"] = text(tag.title());
    Values["genre"] = text(tag.genre());
    if (tag.track() != 0) Values["track"] = std::to_string(tag.track());
    if (tag.year() != 0) Values["year"] = std::to_string(tag.year());
}

TModuleFileCache gLast;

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
        std::string value;
        if (!tavrix::gLast.Get(Fd, key.substr(4), value,
                               [Fd](auto& Values) { tavrix::ReadTags(Fd, Values); }))
            return ENODATA;
        Put(Sink, value.data(), value.size());
        return 0;
    } catch (const std::exception&) {
        return ENODATA;  // a file TagLib cannot make sense of
    }
}
