// The module that reads a song's tags with TagLib (tavrix-taglib.so): ID3v1/v2 of MP3, FLAC's,
// Ogg Vorbis's and Opus's comments, M4A's atoms; opened by Metadata.cpp the first time a run asks
// for a {tag:...}.
#include <sys/stat.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/tiostream.h>
#include <taglib/tpropertymap.h>
#include <unistd.h>

#include <algorithm>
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

// The file open as Fd for TagLib, read-only: each read one pread at the place TagLib keeps,
// its length taken once. TagLib's own FileStream asks the system for its place and the file's
// length again and again (a tag read took some 25 calls); this one takes a read per block.
class TReadOnlyStream final : public TagLib::IOStream {
  public:
    TReadOnlyStream(int Fd, long Length) : fd_(Fd), length_(Length) {}
    TagLib::FileName name() const override { return ""; }
    TagLib::ByteVector readBlock(unsigned long Length) override {
        if (at_ >= length_ || Length == 0) return {};
        const unsigned long wanted =
            std::min<unsigned long>(Length, static_cast<unsigned long>(length_ - at_));
        TagLib::ByteVector block(static_cast<unsigned int>(wanted), '\0');
        size_t have = 0;
        while (have < wanted) {
            const ssize_t got = pread(fd_, block.data() + have, wanted - have,
                                      static_cast<off_t>(at_) + static_cast<off_t>(have));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;  // the file is shorter than it was: what is there
            have += static_cast<size_t>(got);
        }
        block.resize(static_cast<unsigned int>(have));
        at_ += static_cast<long>(have);
        return block;
    }
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return true; }
    void seek(long Offset, Position From) override {
        const long base = From == Beginning ? 0 : From == Current ? at_ : length_;
        at_ = std::max(0L, base + Offset);
    }
    long tell() const override { return at_; }
    long length() override { return length_; }
    void truncate(long) override {}

  private:
    int fd_;
    long length_;
    long at_ = 0;
};

// Every field ("artist", "album", "title", "track", "year", "genre") of the file open as Fd that
// it has, read-only, its audio left alone; its type is told from its content.
void ReadTags(int Fd, const struct stat& St, std::map<std::string, std::string>& Values) {
    if (!S_ISREG(St.st_mode)) return;
    TReadOnlyStream stream(Fd, static_cast<long>(St.st_size));
    // A file that begins with an ID3v2 tag is an MP3 (the most common case, told without the
    // round of every format's own test that FileRef makes), or a FLAC file that an old tagger
    // gave one: its own comments follow the tag ("fLaC") and come first. Any other, FileRef
    // tells.
    unsigned char head[10] = {};
    const ssize_t have = pread(Fd, head, 10, 0);
    const bool id3 = have >= 3 && head[0] == 'I' && head[1] == 'D' && head[2] == '3';
    bool flac = false;
    if (have == 10 && id3 && ((head[6] | head[7] | head[8] | head[9]) & 0x80) == 0) {
        // The tag's size in four bytes of seven bits, then its footer, if it has one.
        const off_t end =
            10 +
            (off_t{head[6]} << 21 | off_t{head[7]} << 14 | off_t{head[8]} << 7 | off_t{head[9]}) +
            ((head[5] & 0x10) != 0 ? 10 : 0);
        char magic[4] = {};
        flac = pread(Fd, magic, 4, end) == 4 && std::equal(magic, magic + 4, "fLaC");
    }
    std::unique_ptr<TagLib::File> mp3;
    std::unique_ptr<TagLib::FileRef> other;
    const TagLib::Tag* found = nullptr;
    if (id3 && flac) {
        mp3 = std::make_unique<TagLib::FLAC::File>(&stream, TagLib::ID3v2::FrameFactory::instance(),
                                                   false);
        if (mp3->isValid()) found = mp3->tag();
    } else if (id3) {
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
    if (tag.track() != 0) {
        Values["track"] = std::to_string(tag.track());
    } else {
        // A track that is no number (a vinyl side's "A1", "B2"), as the tag holds it: TagLib's
        // number is 0 for it. Its total ("A1/6") left out, as for a number.
        TagLib::File* file = mp3 ? mp3.get() : other->file();
        const TagLib::PropertyMap properties = file->properties();
        const auto raw = properties.find("TRACKNUMBER");
        if (raw != properties.end() && !raw->second.isEmpty()) {
            const std::string track = text(raw->second.front());
            const std::string number = Trimmed(track.substr(0, track.find('/')));
            if (number.find_first_not_of('0') != std::string::npos) Values["track"] = number;
        }
    }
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
        if (!tavrix::gLast.Get(Fd, key.substr(4), value, [Fd](auto& Values, const struct stat& St) {
                tavrix::ReadTags(Fd, St, Values);
            }))
            return ENODATA;
        Put(Sink, value.data(), value.size());
        return 0;
    } catch (const std::exception&) {
        return ENODATA;  // a file TagLib cannot make sense of
    }
}
