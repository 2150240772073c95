#include "ExifDate.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "CaptureDate.h"

namespace tavrix {

namespace {

// The first read: the start of the file, which holds the segments before the image data and the
// Exif segment of most photos.
constexpr size_t kHead = 4096;
// More segments than this before the image data: no photo of a camera; Exiv2 decides.
constexpr int kMaxSegments = 512;

// The file's bytes, the first kHead of them read once, any others with a read of their own.
class TFileBytes {
  public:
    TFileBytes(int Fd, uint64_t Size) : fd_(Fd), size_(Size) {}

    bool Start() {
        headLen_ = static_cast<size_t>(std::min<uint64_t>(size_, kHead));
        return pread(fd_, head_, headLen_, 0) == static_cast<ssize_t>(headLen_);
    }
    uint64_t Size() const { return size_; }
    // N bytes at At into Out; false when they are not all in the file, or the read fails.
    bool Read(uint64_t At, size_t N, unsigned char* Out) const {
        if (At > size_ || N > size_ - At) return false;
        if (At + N <= headLen_) {
            std::memcpy(Out, head_ + At, N);
            return true;
        }
        return pread(fd_, Out, N, static_cast<off_t>(At)) == static_cast<ssize_t>(N);
    }
    // The N bytes at At, in the first block when they lie there, else read into Room.
    const unsigned char* View(uint64_t At, size_t N, std::unique_ptr<unsigned char[]>& Room) const {
        if (At <= headLen_ && N <= headLen_ - At) return head_ + At;
        Room.reset(new unsigned char[N]);
        return Read(At, N, Room.get()) ? Room.get() : nullptr;
    }

  private:
    int fd_;
    uint64_t size_;
    size_t headLen_ = 0;
    unsigned char head_[kHead];
};

uint16_t Big16(const unsigned char* P) {
    return static_cast<uint16_t>(P[0] << 8 | P[1]);
}

// Where the JPEG's first Exif segment lies (its TIFF block: after "Exif\0\0"), found by walking
// the segments as Exiv2 does, up to the start of the image data (SOS) or its end (EOI). False
// when the walk meets anything Exiv2 might take another way: no SOI, bytes between segments, a
// length too small or past the end of the file, an Exif segment too short, an XMP packet (which
// Exiv2 parses; a damaged one makes it drop the Exif as well), an ICC profile whose size Exiv2
// checks or reads differently, a Photoshop block, a marker that has no length
// (RSTn, a second SOI, ...), or no SOS nor EOI at all.
bool FindExifSegment(const TFileBytes& File, uint64_t& At, uint32_t& Length) {
    unsigned char soi[2];
    if (!File.Read(0, 2, soi) || soi[0] != 0xFF || soi[1] != 0xD8) return false;
    bool exif = false, icc = false;
    uint64_t pos = 2;
    for (int segments = 0; segments < kMaxSegments; ++segments) {
        unsigned char marker[2];
        if (!File.Read(pos, 2, marker) || marker[0] != 0xFF || marker[1] == 0xFF) return false;
        const unsigned char m = marker[1];
        if (m == 0xDA || m == 0xD9) return exif;  // SOS, EOI: no more metadata
        // Exiv2 reads a length only after these markers (frames, tables, restart interval, APPn,
        // comment); after any other it looks for the next 0xFF.
        if (!(m >= 0xC0 && m <= 0xCF) && m != 0xDB && m != 0xDD && !(m >= 0xE0 && m <= 0xEF) &&
            m != 0xFE)
            return false;
        // Exiv2 looks at the length and the 34 bytes after it, whatever the length, and zeros
        // where the file ends: the same window here.
        unsigned char w[36] = {};
        const uint64_t after = pos + 2;
        const size_t window = static_cast<size_t>(std::min<uint64_t>(36, File.Size() - after));
        if (window < 2 || !File.Read(after, window, w)) return false;
        const uint32_t length = Big16(w);
        if (length < 2 || length > File.Size() - after) return false;
        if (m == 0xE1 && !exif && std::memcmp(w + 2, "Exif\0\0", 6) == 0) {
            if (length < 8) return false;
            exif = true;
            At = after + 8;
            Length = length - 8;
        } else if (m == 0xE1 && std::memcmp(w + 2, "http://ns.adobe.com/xap/1.0/", 29) == 0) {
            // Exiv2 parses the packet, and a damaged one can make it throw away the Exif too.
            return false;
        } else if (m == 0xED && std::memcmp(w + 2, "Photoshop 3.0", 14) == 0) {
            return false;
        } else if (m == 0xE2 && std::memcmp(w + 2, "ICC_PROFILE", 11) == 0) {
            // Exiv2 refuses the whole file when a profile in one chunk claims more than its
            // segment holds, reads on from the profile's end when it claims less, and checks the
            // size of a profile put together from chunks or from several segments: only one
            // profile in one chunk of its exact size is read here.
            if (icc || length < 20) return false;
            const uint32_t claimed =
                uint32_t{w[16]} << 24 | uint32_t{w[17]} << 16 | uint32_t{w[18]} << 8 | w[19];
            if (w[14] != 1 || w[15] != 1 || claimed != length - 16) return false;
            icc = true;
        } else if (m >= 0xC0 && m <= 0xCF && m != 0xC4) {
            if (length < 8) return false;  // a frame header too short for its size
        }
        pos = after + length;
    }
    return false;
}

// A TIFF block in one byte order.
class TTiff {
  public:
    TTiff(const unsigned char* Data, uint32_t Size) : d_(Data), n_(Size) {}

    // The header: "II" or "MM", 42, the offset of IFD0.
    bool Header(uint32_t& Ifd0) {
        if (n_ < 8) return false;
        if (d_[0] == 'I' && d_[1] == 'I')
            little_ = true;
        else if (d_[0] == 'M' && d_[1] == 'M')
            little_ = false;
        else
            return false;
        if (U16(d_ + 2) != 42) return false;
        Ifd0 = U32(d_ + 4);
        return true;
    }
    // The entries of the IFD at Offset: false unless its count and all its entries lie inside
    // the block, the count is one Exiv2 reads (at most 256), and the tags rise strictly (no tag
    // twice: which of two Exiv2 would take is its own affair).
    bool Ifd(uint32_t Offset, const unsigned char*& Entries, uint16_t& Count) const {
        if (Offset > n_ || n_ - Offset < 2) return false;
        Count = U16(d_ + Offset);
        if (Count > 256 || (n_ - Offset - 2) / 12 < Count) return false;
        Entries = d_ + Offset + 2;
        for (uint16_t i = 1; i < Count; ++i)
            if (Tag(Entries + 12 * (i - 1)) >= Tag(Entries + 12 * i)) return false;
        return true;
    }
    uint16_t Tag(const unsigned char* Entry) const { return U16(Entry); }
    uint16_t Type(const unsigned char* Entry) const { return U16(Entry + 2); }
    uint32_t Count(const unsigned char* Entry) const { return U32(Entry + 4); }
    uint32_t Field(const unsigned char* Entry) const { return U32(Entry + 8); }

    // The text of an ASCII entry, up to its first NUL, as Exiv2 prints it; false when the entry
    // is not ASCII or its value does not lie whole inside the block.
    bool Text(const unsigned char* Entry, std::string& Out) const {
        if (Type(Entry) != 2) return false;
        const uint32_t count = Count(Entry);
        if (count >= 0x10000000) return false;  // Exiv2 skips the entry
        const unsigned char* value = Entry + 8;
        if (count > 4) {
            const uint32_t at = Field(Entry);
            if (at == 0 || at >= n_ || count > n_ - at) return false;
            value = d_ + at;
        }
        const auto* text = reinterpret_cast<const char*>(value);
        Out.assign(text, strnlen(text, count));
        return true;
    }

  private:
    uint16_t U16(const unsigned char* P) const {
        return little_ ? static_cast<uint16_t>(P[1] << 8 | P[0]) : Big16(P);
    }
    uint32_t U32(const unsigned char* P) const {
        return little_ ? uint32_t{P[3]} << 24 | uint32_t{P[2]} << 16 | uint32_t{P[1]} << 8 | P[0]
                       : uint32_t{P[0]} << 24 | uint32_t{P[1]} << 16 | uint32_t{P[2]} << 8 | P[3];
    }
    const unsigned char* d_;
    uint32_t n_;
    bool little_ = true;
};

// IFD0 tags after which Exiv2 reads more than plain entries before, or besides, the Exif IFD:
// sub-images, image strips, a DNG maker note, XMP and IPTC packets.
bool IsUnusualInIfd0(uint16_t Tag) {
    switch (Tag) {
        case 0x0111:  // StripOffsets
        case 0x0117:  // StripByteCounts
        case 0x0144:  // TileOffsets
        case 0x0145:  // TileByteCounts
        case 0x014a:  // SubIFDs
        case 0x0201:  // JPEGInterchangeFormat
        case 0x0202:  // JPEGInterchangeFormatLength
        case 0x02bc:  // XMLPacket
        case 0x83bb:  // IPTC-NAA
        case 0x8649:  // Photoshop
        case 0xc634:  // DNGPrivateData
            return true;
        default:
            return false;
    }
}

// The date text of the TIFF block: DateTimeOriginal, else DateTimeDigitized, of the Exif IFD;
// an empty one counts as none, as in Exiv2. False when the block is not one this reader reads
// as Exiv2 does.
bool ExifDateText(TTiff& Tiff, std::string& Out) {
    uint32_t ifd0 = 0;
    const unsigned char* entries = nullptr;
    uint16_t count = 0;
    if (!Tiff.Header(ifd0) || !Tiff.Ifd(ifd0, entries, count)) return false;
    bool make = false, exifFound = false;
    uint32_t exif = 0;
    for (uint16_t i = 0; i < count; ++i) {
        const unsigned char* e = entries + 12 * i;
        const uint16_t tag = Tiff.Tag(e);
        if (IsUnusualInIfd0(tag)) return false;
        if (tag == 0x010f) make = true;
        if (tag == 0x8769) {
            // One plain pointer; Exiv2 also takes other types and several pointers, each its
            // own way.
            if (Tiff.Type(e) != 4 || Tiff.Count(e) != 1) return false;
            exif = Tiff.Field(e);
            exifFound = true;
        }
    }
    // An Exif IFD that is IFD0 itself Exiv2 does not read again.
    if (!exifFound || exif == ifd0 || !Tiff.Ifd(exif, entries, count)) return false;
    std::string original, digitized;
    bool hasOriginal = false, hasDigitized = false;
    for (uint16_t i = 0; i < count; ++i) {
        const unsigned char* e = entries + 12 * i;
        const uint16_t tag = Tiff.Tag(e);
        if (tag == 0x9003) {
            if (!Tiff.Text(e, original)) return false;
            hasOriginal = true;
        } else if (tag == 0x9004) {
            if (!Tiff.Text(e, digitized)) return false;
            hasDigitized = true;
        } else if (tag == 0x927c && make) {
            return false;  // a maker note Exiv2 parses, and may fail on
        }
    }
    if (hasOriginal && !original.empty())
        Out = original;
    else if (hasDigitized && !digitized.empty())
        Out = digitized;
    else
        return false;
    return true;
}

}  // namespace

bool ReadJpegExifDate(int Fd, uint64_t Size, std::tm& Out) {
    TFileBytes file(Fd, Size);
    uint64_t at = 0;
    uint32_t length = 0;
    if (!file.Start() || !FindExifSegment(file, at, length)) return false;
    std::unique_ptr<unsigned char[]> room;
    const unsigned char* block = file.View(at, length, room);
    if (block == nullptr) return false;
    TTiff tiff(block, length);
    std::string text;
    std::tm when{};
    if (!ExifDateText(tiff, text) || !ParseCaptureDate(text, when)) return false;
    Out = when;
    return true;
}

}  // namespace tavrix
