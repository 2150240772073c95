// The program's own reader of a JPEG's Exif date against Exiv2, on photos written by Exiv2 and the
// exiv2 tool: whenever the small reader answers, its date is Exiv2's to the field; what it does
// not answer (XMP, no date, an unreadable one, structures it leaves alone) ReadCaptureTime still
// reads through Exiv2. Then damaged photos: cut at every byte, every byte of the metadata changed,
// and named damages (loops, offsets and counts out of bounds, odd segments): the small reader
// agrees with Exiv2 or leaves the file to it, never reads out of bounds, never hangs.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <exiv2/exiv2.hpp>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ExifDate.h"
#include "platform/Metadata.h"
#include "support/Rows.h"
#include "support/Subprocess.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using Strings = std::vector<std::string>;
using test::operator<<;

std::string ToolPath(const std::string& Name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (access((dir + "/" + Name).c_str(), X_OK) == 0) return dir + "/" + Name;
    return "/usr/bin/" + Name;
}

// A JPEG as Exiv2 writes one (as bench/MakePhotos.cpp does: Exiv2's blank image and its Exif),
// its Exif in the byte order asked for, then changed by the exiv2 tool's -M commands.
std::string MakePhoto(const std::string& Path, bool BigEndian, const Strings& Commands) {
    auto image = Exiv2::ImageFactory::create(Exiv2::ImageType::jpeg, Path);
    Exiv2::ExifData exif;
    exif["Exif.Image.Software"] = std::string("tavrix test");
    image->setExifData(exif);
    image->setByteOrder(BigEndian ? Exiv2::bigEndian : Exiv2::littleEndian);
    image->writeMetadata();
    if (!Commands.empty()) {
        Strings argv{ToolPath("exiv2")};
        for (const std::string& c : Commands) argv.push_back("-M" + c);
        argv.push_back(Path);
        const test::ProcessResult done = test::RunProcess(argv);
        EXPECT_EQ(done.exitCode, 0) << done.err;
    }
    std::ifstream in(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int FileOf(const std::string& Bytes) {
    const int fd = memfd_create("tavrix-test", MFD_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, Bytes.data(), Bytes.size()), static_cast<ssize_t>(Bytes.size()));
    return fd;
}

// Every field of a date, so that two readers that differ anywhere differ here.
std::string Fields(const std::tm& When) {
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d wday %d yday %d dst %d",
                  When.tm_year + 1900, When.tm_mon + 1, When.tm_mday, When.tm_hour, When.tm_min,
                  When.tm_sec, When.tm_wday, When.tm_yday, When.tm_isdst);
    return text;
}

struct TAnswers {
    bool quick = false;     // the small reader answered
    std::string quickWhen;  // with this
    int exiv2 = -1;         // Exiv2's error, 0 with a date
    std::string exiv2When;
    int whole = -1;  // ReadCaptureTime's
    std::string wholeWhen;
};

TAnswers Read(const std::string& Bytes) {
    const int fd = FileOf(Bytes);
    TAnswers a;
    std::tm when{};
    a.quick = ReadJpegExifDate(fd, Bytes.size(), when);
    if (a.quick) a.quickWhen = Fields(when);
    when = {};
    a.exiv2 = ReadCaptureTimeWithExiv2(fd, when).value();
    if (a.exiv2 == 0) a.exiv2When = Fields(when);
    when = {};
    a.whole = ReadCaptureTime(fd, when).value();
    if (a.whole == 0) a.wholeWhen = Fields(when);
    close(fd);
    return a;
}

// What must hold for any file: the small reader answers only what Exiv2 answers, and
// ReadCaptureTime gives Exiv2's answer.
void ExpectAgreement(const TAnswers& A, const std::string& What) {
    if (A.quick) {
        EXPECT_EQ(A.exiv2, 0) << What;
        EXPECT_EQ(A.quickWhen, A.exiv2When) << What;
    }
    EXPECT_EQ(A.whole, A.exiv2) << What;
    EXPECT_EQ(A.wholeWhen, A.exiv2When) << What;
}

struct PhotoRow {
    const char* name;
    bool bigEndian;
    Strings commands;  // for exiv2 -M
    bool quick;        // the small reader answers
    int error;         // Exiv2's answer: 0 and the date below, or an errno
    const char* when;  // "%Y-%m-%d %H:%M:%S"
};

class ExifDate : public ::testing::TestWithParam<PhotoRow> {};

TEST_P(ExifDate, AgreesWithExiv2) {
    const PhotoRow& r = GetParam();
    test::TempTree tree;
    const std::string bytes = MakePhoto(tree.Path("photo.jpg"), r.bigEndian, r.commands);
    const TAnswers a = Read(bytes);
    EXPECT_EQ(a.quick, r.quick);
    ASSERT_EQ(a.exiv2, r.error);
    if (r.error == 0) {
        EXPECT_EQ(a.exiv2When.substr(0, 19), r.when);
    }
    ExpectAgreement(a, r.name);
}

const char* kOriginal = "set Exif.Photo.DateTimeOriginal 2024:07:09 14:03:59";
const char* kDigitized = "set Exif.Photo.DateTimeDigitized 2023:01:02 03:04:05";

// The date, and a description long enough that the Exif IFD and the date's text lie past the
// first 256 bytes of the block (offsets with two bytes).
Strings LongBlock() {
    return {"set Exif.Image.ImageDescription " + std::string(600, 'd'), kOriginal};
}
// The date, and Count more tags in IFD0 (with Software and the Exif pointer: Count + 2 entries;
// Exiv2 reads at most 256 in one IFD).
Strings CrowdedIfd0(int Count) {
    Strings commands{kOriginal};
    for (int i = 0; i < Count; ++i) {
        char tag[64];
        std::snprintf(tag, sizeof tag, "set Exif.Image.0x%04x Short 1", 0x1000 + i);
        commands.push_back(tag);
    }
    return commands;
}

INSTANTIATE_TEST_SUITE_P(
    Photos, ExifDate,
    ::testing::Values(
        PhotoRow{"OriginalLittleEndian", false, {kOriginal}, true, 0, "2024-07-09 14:03:59"},
        PhotoRow{"OriginalBigEndian", true, {kOriginal}, true, 0, "2024-07-09 14:03:59"},
        PhotoRow{"DigitizedOnly", true, {kDigitized}, true, 0, "2023-01-02 03:04:05"},
        PhotoRow{"OriginalBeforeDigitized",
                 false,
                 {kDigitized, kOriginal},
                 true,
                 0,
                 "2024-07-09 14:03:59"},
        PhotoRow{"EmptyOriginalThenDigitized",
                 false,
                 {"set Exif.Photo.DateTimeOriginal Ascii \"\"", kDigitized},
                 true,
                 0,
                 "2023-01-02 03:04:05"},
        PhotoRow{"OnlyInIfd0",
                 true,
                 {"set Exif.Image.DateTime 2022:02:02 02:02:02",
                  "set Exif.Image.DateTimeOriginal 2021:01:01 01:01:01"},
                 false,
                 ENODATA,
                 ""},
        PhotoRow{"OnlyInXmp",
                 false,
                 {"set Xmp.exif.DateTimeOriginal 2020-05-05T05:05:05"},
                 false,
                 0,
                 "2020-05-05 05:05:05"},
        PhotoRow{"XmpCreateDate",
                 false,
                 {"set Xmp.xmp.CreateDate 2019-04-04T04:04"},
                 false,
                 0,
                 "2019-04-04 04:04:00"},
        PhotoRow{"ExifBeforeXmp",
                 true,
                 {kOriginal, "set Xmp.exif.DateTimeOriginal 2020-05-05T05:05:05"},
                 false,
                 0,
                 "2024-07-09 14:03:59"},
        PhotoRow{"NoDate", false, {}, false, ENODATA, ""},
        PhotoRow{"SubSecondsAndOffset",
                 false,
                 {kOriginal, "set Exif.Photo.SubSecTimeOriginal 123",
                  "set Exif.Photo.OffsetTimeOriginal +02:00"},
                 true,
                 0,
                 "2024-07-09 14:03:59"},
        PhotoRow{"ThumbnailWithItsOwnDate",
                 true,
                 {kOriginal, "set Exif.Thumbnail.DateTime 2001:01:01 00:00:00",
                  "set Exif.Thumbnail.Compression 6"},
                 true,
                 0,
                 "2024-07-09 14:03:59"},
        PhotoRow{"OnlyTheThumbnailDated",
                 false,
                 {"set Exif.Thumbnail.DateTime 2001:01:01 00:00:00"},
                 false,
                 ENODATA,
                 ""},
        PhotoRow{"UnreadableDate",
                 false,
                 {"set Exif.Photo.DateTimeOriginal yesterday"},
                 false,
                 EINVAL,
                 ""},
        PhotoRow{"BlankDate",
                 true,
                 {"set Exif.Photo.DateTimeOriginal     :  :     :  :  "},
                 false,
                 EINVAL,
                 ""},
        PhotoRow{"DayWithoutTime",
                 false,
                 {"set Exif.Photo.DateTimeOriginal 2024:07:09"},
                 true,
                 0,
                 "2024-07-09 00:00:00"},
        PhotoRow{"DashesAndT",
                 true,
                 {"set Exif.Photo.DateTimeOriginal 2024-07-09T14:03:59"},
                 true,
                 0,
                 "2024-07-09 14:03:59"},
        PhotoRow{"MakeWithoutMakerNote",
                 false,
                 {"set Exif.Image.Make Canon", kOriginal},
                 true,
                 0,
                 "2024-07-09 14:03:59"},
        PhotoRow{"MakerNoteOfAKnownMake",
                 false,
                 {"set Exif.Image.Make Canon", kOriginal,
                  "set Exif.Photo.MakerNote Undefined 1 0 1 0 3 0 1 0 0 0 7 0 0 0 0 0"},
                 false,
                 0,
                 "2024-07-09 14:03:59"},
        PhotoRow{"LongBlockLittleEndian", false, LongBlock(), true, 0, "2024-07-09 14:03:59"},
        PhotoRow{"LongBlockBigEndian", true, LongBlock(), true, 0, "2024-07-09 14:03:59"},
        PhotoRow{"Ifd0Of256Entries", false, CrowdedIfd0(254), true, 0, "2024-07-09 14:03:59"},
        PhotoRow{"Ifd0Over256Entries", false, CrowdedIfd0(255), false, ENODATA, ""},
        PhotoRow{"MakerNoteWithoutMake",
                 true,
                 {kOriginal, "set Exif.Photo.MakerNote Undefined 1 0 1 0 3 0 1 0 0 0 7 0 0 0"},
                 true,
                 0,
                 "2024-07-09 14:03:59"}),
    [](const ::testing::TestParamInfo<PhotoRow>& Info) { return std::string(Info.param.name); });

// --- Damaged and unusual photos, made from real ones byte by byte ---

struct TSegment {
    unsigned char marker;
    std::string body;     // after the length
    std::string padding;  // bytes after the segment, before the next marker
};

// The segments of a JPEG up to its SOS, and what follows (SOS and the image data).
struct TJpeg {
    std::vector<TSegment> segments;
    std::string rest;

    explicit TJpeg(const std::string& Bytes) {
        size_t pos = 2;
        while (static_cast<unsigned char>(Bytes[pos + 1]) != 0xDA) {
            const size_t length = (static_cast<unsigned char>(Bytes[pos + 2]) << 8) |
                                  static_cast<unsigned char>(Bytes[pos + 3]);
            segments.push_back({static_cast<unsigned char>(Bytes[pos + 1]),
                                Bytes.substr(pos + 4, length - 2), ""});
            pos += 2 + length;
        }
        rest = Bytes.substr(pos);
    }
    static std::string Segment(unsigned char Marker, const std::string& Body) {
        const size_t length = Body.size() + 2;
        return std::string{'\xFF', static_cast<char>(Marker), static_cast<char>(length >> 8),
                           static_cast<char>(length & 0xFF)} +
               Body;
    }
    std::string Bytes() const {
        std::string out = "\xFF\xD8";
        for (const TSegment& s : segments) out += Segment(s.marker, s.body) + s.padding;
        return out + rest;
    }
    // The first Exif segment's body.
    std::string& Exif() {
        for (TSegment& s : segments)
            if (s.marker == 0xE1 && s.body.starts_with(std::string("Exif\0\0", 6))) return s.body;
        throw std::runtime_error("no Exif segment");
    }
};

// Reading and writing numbers in a TIFF block (the Exif body after "Exif\0\0") of either order.
struct TTiffEdit {
    std::string& body;
    bool big() const { return body[6] == 'M'; }
    uint32_t Get(size_t At, int Bytes) const {
        uint32_t v = 0;
        for (int i = 0; i < Bytes; ++i) {
            const auto b = static_cast<unsigned char>(body[6 + At + (big() ? i : Bytes - 1 - i)]);
            v = v << 8 | b;
        }
        return v;
    }
    void Set(size_t At, int Bytes, uint32_t V) {
        for (int i = 0; i < Bytes; ++i)
            body[6 + At + (big() ? Bytes - 1 - i : i)] = static_cast<char>(V >> (8 * i));
    }
    uint32_t Ifd0() const { return Get(4, 4); }
    // Where the entry Tag of the IFD at Ifd lies, or 0.
    size_t Entry(uint32_t Ifd, uint16_t Tag) const {
        const uint32_t n = Get(Ifd, 2);
        for (uint32_t i = 0; i < n; ++i)
            if (Get(Ifd + 2 + 12 * i, 2) == Tag) return Ifd + 2 + 12 * i;
        return 0;
    }
    size_t Next(uint32_t Ifd) const { return Ifd + 2 + 12 * Get(Ifd, 2); }
    uint32_t ExifIfd() const { return Get(Entry(Ifd0(), 0x8769) + 8, 4); }
};

// A photo with both dates, an IFD0 that has a DateTimeOriginal of its own (no date Exiv2 reads),
// and a thumbnail IFD with its own date.
std::string Rich(bool BigEndian) {
    test::TempTree tree;
    return MakePhoto(
        tree.Path("rich.jpg"), BigEndian,
        {kDigitized, kOriginal, "set Exif.Image.DateTimeOriginal 2021:01:01 01:01:01",
         "set Exif.Thumbnail.DateTime 2001:01:01 00:00:00", "set Exif.Thumbnail.Compression 6"});
}
std::string Plain(bool BigEndian) {
    test::TempTree tree;
    return MakePhoto(tree.Path("plain.jpg"), BigEndian, {kDigitized, kOriginal});
}

// Cut at every byte up to the image data: the small reader never answers a photo whose image
// data it has not reached; Exiv2 still finds the date in some of them.
TEST(ExifDateDamaged, CutAtEveryByte) {
    for (const bool big : {false, true}) {
        const std::string photo = Rich(big);
        const size_t sos = photo.size() - TJpeg(photo).rest.size();
        int exiv2Dated = 0;
        for (size_t cut = 0; cut < sos + 2; ++cut) {
            const TAnswers a = Read(photo.substr(0, cut));
            const std::string what = (big ? "MM cut at " : "II cut at ") + std::to_string(cut);
            EXPECT_FALSE(a.quick) << what;
            ExpectAgreement(a, what);
            exiv2Dated += a.exiv2 == 0;
        }
        EXPECT_GT(exiv2Dated, 0);  // cut after the Exif segment, Exiv2 still dates the photo
        EXPECT_TRUE(Read(photo.substr(0, sos + 2)).quick);
    }
}

// Every byte of the metadata set to other values: whatever the small reader answers, Exiv2
// answers the same.
TEST(ExifDateDamaged, EveryByteChanged) {
    for (const bool big : {false, true}) {
        const std::string photo = Plain(big);
        const size_t sos = photo.size() - TJpeg(photo).rest.size();
        int answered = 0;
        for (size_t at = 2; at < sos + 2; ++at) {
            const auto was = static_cast<unsigned char>(photo[at]);
            for (const unsigned char to : {0x00, 0xFF, was ^ 0x01, was ^ 0x80, was ^ 0x10}) {
                if (to == was) continue;
                std::string bytes = photo;
                bytes[at] = static_cast<char>(to);
                const TAnswers a = Read(bytes);
                ExpectAgreement(a, "byte " + std::to_string(at) + " set to " + std::to_string(to));
                answered += a.quick;
            }
        }
        EXPECT_GT(answered, 0);  // changes to the image tables and to unread bytes stay answered
    }
}

struct DamageRow {
    const char* name;
    void (*damage)(TJpeg& Jpeg);
    bool quick;        // the small reader still answers
    int error;         // Exiv2's answer
    const char* when;  // its date, "%Y-%m-%d %H:%M:%S"
};

class ExifDateShapes : public ::testing::TestWithParam<DamageRow> {};

TEST_P(ExifDateShapes, AgreesWithExiv2OrLeavesItToIt) {
    const DamageRow& r = GetParam();
    for (const bool big : {false, true}) {
        TJpeg jpeg(Rich(big));
        r.damage(jpeg);
        const TAnswers a = Read(jpeg.Bytes());
        const std::string what = std::string(r.name) + (big ? " MM" : " II");
        EXPECT_EQ(a.quick, r.quick) << what;
        ASSERT_EQ(a.exiv2, r.error) << what;
        if (r.error == 0) {
            EXPECT_EQ(a.exiv2When.substr(0, 19), r.when) << what;
        }
        ExpectAgreement(a, what);
    }
}

void ExifPointsAtIfd0(TJpeg& J) {
    TTiffEdit t{J.Exif()};
    t.Set(t.Entry(t.Ifd0(), 0x8769) + 8, 4, t.Ifd0());
}
void ExifPointsOutside(TJpeg& J) {
    TTiffEdit t{J.Exif()};
    t.Set(t.Entry(t.Ifd0(), 0x8769) + 8, 4, 0xFFFFFFF0u);
}
void ExifPointsAtTheEnd(TJpeg& J) {
    TTiffEdit t{J.Exif()};
    t.Set(t.Entry(t.Ifd0(), 0x8769) + 8, 4, static_cast<uint32_t>(J.Exif().size() - 6 - 1));
}
// IFD1's next pointer back to IFD0: Exiv2 notices the loop; the small reader never follows it.
void ThumbnailLoopsToIfd0(TJpeg& J) {
    TTiffEdit t{J.Exif()};
    const uint32_t ifd1 = t.Get(t.Next(t.Ifd0()), 4);
    t.Set(t.Next(ifd1), 4, t.Ifd0());
}
void OriginalOffsetOutside(TJpeg& J) {
    TTiffEdit t{J.Exif()};
    t.Set(t.Entry(t.ExifIfd(), 0x9003) + 8, 4, 0xFFFFFF00u);
}
void OriginalCountTooLarge(TJpeg& J) {
    TTiffEdit t{J.Exif()};
    t.Set(t.Entry(t.ExifIfd(), 0x9003) + 4, 4, 0x7FFFFFFFu);
}
void OriginalRunsPastTheSegment(TJpeg& J) {
    TTiffEdit t{J.Exif()};
    const size_t e = t.Entry(t.ExifIfd(), 0x9003);
    t.Set(e + 4, 4, static_cast<uint32_t>(J.Exif().size() - 6 - t.Get(e + 8, 4) + 1));
}
void OriginalNotAscii(TJpeg& J) {
    TTiffEdit t{J.Exif()};
    t.Set(t.Entry(t.ExifIfd(), 0x9003) + 2, 2, 7);  // UNDEFINED
}
void Ifd0CountTooLarge(TJpeg& J) {
    TTiffEdit t{J.Exif()};
    t.Set(t.Ifd0(), 2, 0xFFFF);
}
void ExifIfdOver256(TJpeg& J) {
    TTiffEdit t{J.Exif()};
    t.Set(t.ExifIfd(), 2, 257);
}
void ExifEntriesSwapped(TJpeg& J) {
    TTiffEdit t{J.Exif()};
    const size_t a = t.Entry(t.ExifIfd(), 0x9003), b = t.Entry(t.ExifIfd(), 0x9004);
    std::string& body = J.Exif();
    const std::string first = body.substr(6 + a, 12);
    body.replace(6 + a, 12, body.substr(6 + b, 12));
    body.replace(6 + b, 12, first);
}
void BadTiffMagic(TJpeg& J) {
    TTiffEdit t{J.Exif()};
    t.Set(2, 2, 43);
}
// A second APP1 of XMP, as the exiv2 tool writes one (Exiv2 parses it whole, and a damaged one
// makes it drop the Exif as well: the small reader leaves every XMP photo to it).
std::string Xmp(const std::string& Date) {
    test::TempTree tree;
    TJpeg jpeg(MakePhoto(tree.Path("xmp.jpg"), false, {"set Xmp.exif.DateTimeOriginal " + Date}));
    for (const TSegment& s : jpeg.segments)
        if (s.body.starts_with("http://ns.adobe.com/xap/1.0/")) return s.body;
    throw std::runtime_error("no XMP segment");
}
void XmpAfter(TJpeg& J) {
    J.segments.insert(J.segments.begin() + 1, {0xE1, Xmp("2020-05-05T05:05:05"), ""});
}
void XmpFirst(TJpeg& J) {
    J.segments.insert(J.segments.begin(), {0xE1, Xmp("2020-05-05"), ""});
}
// A date whose text Exiv2 takes for a type it does not know ("type=05-05..."): it throws, and
// reads nothing of the file (exif_date_fuzz found it).
void XmpDamaged(TJpeg& J) {
    std::string xmp = Xmp("2020-05-05T05:05:05");
    const size_t at = xmp.find("2020-05-05T05:05:05");
    xmp.replace(at, 5, "type=");
    J.segments.insert(J.segments.begin() + 1, {0xE1, xmp, ""});
}
void SecondExifLater(TJpeg& J) {
    std::string other = J.Exif();
    TTiffEdit t{other};
    const size_t e = t.Entry(t.ExifIfd(), 0x9003);
    other.replace(6 + t.Get(e + 8, 4), 4, "1999");
    J.segments.insert(J.segments.begin() + 1, {0xE1, other, ""});
}
void CommentAndApp0(TJpeg& J) {
    J.segments.insert(J.segments.begin(), {0xE0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14), ""});
    J.segments.push_back({0xFE, "made by hand", ""});
}
std::string Icc(uint32_t Claimed, size_t Size) {
    std::string body("ICC_PROFILE\0\1\1", 14);
    for (int i = 3; i >= 0; --i) body += static_cast<char>(Claimed >> (8 * i));
    return body + std::string(Size - 4, 'p');
}
void IccInOneChunk(TJpeg& J) {
    J.segments.push_back({0xE2, Icc(200, 200), ""});
}
void IccClaimingMore(TJpeg& J) {
    J.segments.push_back({0xE2, Icc(400, 200), ""});
}
void IccInTwoChunks(TJpeg& J) {
    std::string first = Icc(300, 150), second = Icc(0, 150);
    first[13] = 2;
    second[12] = 2;
    second[13] = 2;
    J.segments.push_back({0xE2, first, ""});
    J.segments.push_back({0xE2, second.substr(0, 14) + std::string(150, 'q'), ""});
}
void TwoIccProfiles(TJpeg& J) {
    J.segments.push_back({0xE2, Icc(200, 200), ""});
    J.segments.push_back({0xE2, Icc(200, 200), ""});
}
void IccClaimingLess(TJpeg& J) {
    J.segments.push_back({0xE2, Icc(100, 200), ""});
}
void PhotoshopBlock(TJpeg& J) {
    J.segments.push_back({0xED, std::string("Photoshop 3.0\0008BIM\4\4\0\0\0\0\0\0", 26), ""});
}
void PaddingBetweenSegments(TJpeg& J) {
    J.segments[1].padding = std::string(1, '\0');
}
// A marker without a length (a restart marker) between two segments: Exiv2 reads on from the
// next 0xFF.
void MarkerWithoutLength(TJpeg& J) {
    J.segments[0].padding = "\xFF\xD0";
}
void NoImageData(TJpeg& J) {
    J.rest = "\xFF\xD9";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ExifDateShapes,
    ::testing::Values(
        DamageRow{"AsMade", [](TJpeg&) {}, true, 0, "2024-07-09 14:03:59"},
        DamageRow{"ExifPointsAtIfd0", ExifPointsAtIfd0, false, ENODATA, ""},
        DamageRow{"ExifPointsOutside", ExifPointsOutside, false, ENODATA, ""},
        DamageRow{"ExifPointsAtTheLastByte", ExifPointsAtTheEnd, false, ENODATA, ""},
        DamageRow{"ThumbnailLoopsToIfd0", ThumbnailLoopsToIfd0, true, 0, "2024-07-09 14:03:59"},
        DamageRow{"OriginalOffsetOutside", OriginalOffsetOutside, false, 0, "2023-01-02 03:04:05"},
        DamageRow{"OriginalCountTooLarge", OriginalCountTooLarge, false, 0, "2023-01-02 03:04:05"},
        DamageRow{"OriginalRunsPastTheSegment", OriginalRunsPastTheSegment, false, 0,
                  "2023-01-02 03:04:05"},
        DamageRow{"OriginalNotAscii", OriginalNotAscii, false, EINVAL, ""},
        DamageRow{"Ifd0CountTooLarge", Ifd0CountTooLarge, false, ENODATA, ""},
        DamageRow{"ExifIfdOver256Entries", ExifIfdOver256, false, ENODATA, ""},
        DamageRow{"ExifEntriesOutOfOrder", ExifEntriesSwapped, false, 0, "2024-07-09 14:03:59"},
        DamageRow{"BadTiffMagic", BadTiffMagic, false, ENODATA, ""},
        DamageRow{"XmpSegmentAfterExif", XmpAfter, false, 0, "2024-07-09 14:03:59"},
        DamageRow{"XmpSegmentFirst", XmpFirst, false, 0, "2024-07-09 14:03:59"},
        DamageRow{"XmpSegmentDamaged", XmpDamaged, false, ENODATA, ""},
        DamageRow{"SecondExifSegmentIgnored", SecondExifLater, true, 0, "2024-07-09 14:03:59"},
        DamageRow{"CommentAndJfif", CommentAndApp0, true, 0, "2024-07-09 14:03:59"},
        DamageRow{"IccProfileInOneChunk", IccInOneChunk, true, 0, "2024-07-09 14:03:59"},
        DamageRow{"IccProfileClaimingMore", IccClaimingMore, false, ENODATA, ""},
        DamageRow{"IccProfileClaimingLess", IccClaimingLess, false, 0, "2024-07-09 14:03:59"},
        DamageRow{"IccProfileInTwoChunks", IccInTwoChunks, false, 0, "2024-07-09 14:03:59"},
        DamageRow{"TwoIccProfiles", TwoIccProfiles, false, ENODATA, ""},
        DamageRow{"PhotoshopBlock", PhotoshopBlock, false, 0, "2024-07-09 14:03:59"},
        DamageRow{"PaddingBetweenSegments", PaddingBetweenSegments, false, 0,
                  "2024-07-09 14:03:59"},
        DamageRow{"MarkerWithoutLength", MarkerWithoutLength, false, 0, "2024-07-09 14:03:59"},
        DamageRow{"EndWithoutImageData", NoImageData, true, 0, "2024-07-09 14:03:59"}),
    [](const ::testing::TestParamInfo<DamageRow>& Info) { return std::string(Info.param.name); });

// A segment whose length runs past the end of the file, and a file of nothing but segments:
// both left to Exiv2, in bounded time.
TEST(ExifDateDamaged, SegmentsPastTheEndAndWithoutEnd) {
    TJpeg jpeg(Plain(false));
    std::string bytes = jpeg.Bytes();
    const size_t exifLength = 2;  // the Exif segment's length field, after SOI and its marker
    std::string longer = bytes;
    longer[2 + exifLength] = '\xFF';
    longer[3 + exifLength] = '\xF0';
    TAnswers a = Read(longer);
    EXPECT_FALSE(a.quick);
    ExpectAgreement(a, "Exif segment longer than the file");
    std::string endless = "\xFF\xD8" + TJpeg::Segment(0xE1, jpeg.Exif());
    for (int i = 0; i < 20000; ++i) endless += TJpeg::Segment(0xEB, "");
    a = Read(endless);
    EXPECT_FALSE(a.quick);
    ExpectAgreement(a, "20,000 empty segments and no image data");
}

// Inputs on which exif_date_fuzz once found the two readers apart, kept as they were found: a
// second SOI and APP1 inside the body of a marker (0xFF00) that Exiv2 reads without a length.
TEST(ExifDateDamaged, InputsTheFuzzerFound) {
    const std::string found[] = {std::string(
        "\xff\xd8\xff\x00\x00\x48\x45\x78\x69\x66\x00\x00\xff\xd8\xff\xe1\x00\x48\x45\x78"
        "\x69\x66\x00\x00\x49\x49\x2a\x00\x08\x00\x00\x00\x01\x00\x69\x87\x04\x00\x01\x00"
        "\x00\x00\x1a\x00\x00\x00\x00\x00\x00\x00\x01\x00\x03\x90\x02\x00\x14\x00\x00\x00"
        "\x2c\x00\x00\x00\x00\x32\x30\x32\x35\x3a\x30\x37\x3a\x30\xff\xd8\xff\xe1\x00\x48"
        "\x45\x78\x69\x66\x00\x00\x49\x49\x2a\x00\x08\x00\x00\x00\x01\x00\x69\x87\x04\x00"
        "\x01\x00\x00\x00\x1a\x00\x00\x00\x00\x00\x00\x00\x01\x00\x03\x90\x02\x00\x14\x00"
        "\x00\x00\x2c\x00\x00\x00\x00\x32\x30\x32\x35\x3a\x30\x37\x3a\x30\x31\x20\x30\x30"
        "\x3a\x30\x30\x3a\x30\x30\x00\xff\xda\x0f\xff\xd9",
        152)};
    for (const std::string& bytes : found) {
        const TAnswers a = Read(bytes);
        EXPECT_FALSE(a.quick);
        EXPECT_EQ(a.exiv2, EINVAL);  // Exiv2 reads the inner segment: a cut date
        ExpectAgreement(a, "found by the fuzzer");
    }
}

}  // namespace
}  // namespace tavrix
