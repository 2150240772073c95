// Names from what is inside the files, through the built tavrix-cli and the real modules: photo
// tags written by Exiv2, songs tagged by TagLib, documents, movies and hashes made byte by byte
// here; files without the value, empty and damaged ones, which are skipped with a reason, never
// a crash.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <exiv2/exiv2.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "CliRunner.h"
#include "support/Rows.h"
#include "support/Subprocess.h"
#include "support/TempTree.h"

namespace tavrix {
namespace {

using test::Cli;
using test::Lines;
using test::ProcessResult;
using test::TempTree;
using Strings = std::vector<std::string>;

// The new name of each entry a dry run would rename, by the entry's name.
std::map<std::string, std::string> DryRun(const TempTree& Tree, Strings Args) {
    Args.insert(Args.begin(), {"-n", "-x"});
    Args.insert(Args.begin() + 2, Tree.Folder());
    const ProcessResult r = Cli(Args);
    std::map<std::string, std::string> planned;
    for (const std::string& line : Lines(r.out)) {
        const size_t arrow = line.find(" -> ");
        if (line.rfind(Tree.Root(), 0) != 0 || arrow == std::string::npos) continue;
        planned[line.substr(Tree.Root().size(), arrow - Tree.Root().size())] =
            line.substr(arrow + 4);
    }
    return planned;
}

std::string Big32(uint32_t V) {
    return {static_cast<char>(V >> 24), static_cast<char>(V >> 16), static_cast<char>(V >> 8),
            static_cast<char>(V)};
}
std::string Box(const std::string& Type, const std::string& Payload) {
    return Big32(static_cast<uint32_t>(8 + Payload.size())) + Type + Payload;
}
// An ISO media file (MP4) whose movie header says it was made Since1904 seconds after
// 1904-01-01 UTC; version 1 holds 64-bit times.
std::string Movie(uint64_t Since1904, int Version = 0, const std::string& Brand = "isom") {
    std::string mvhd(1, static_cast<char>(Version));
    mvhd += std::string(3, '\0');
    if (Version == 1)
        mvhd += Big32(static_cast<uint32_t>(Since1904 >> 32)) +
                Big32(static_cast<uint32_t>(Since1904)) + std::string(8, '\0');
    else
        mvhd += Big32(static_cast<uint32_t>(Since1904)) + std::string(4, '\0');
    mvhd += std::string(88, '\0');
    return Box("ftyp", Brand + std::string("\0\0\2\0", 4) + "isommp41") +
           Box("free", std::string(5, 'x')) + Box("moov", Box("mvhd", mvhd)) +
           Box("mdat", std::string(16, 'v'));
}
constexpr uint64_t k1904To1970 = 2082844800;

// A PDF of Pages empty pages with Info (" /Title (x) /Author (y)"), its cross-reference table
// at the right offsets.
std::string Document(const std::string& Info, int Pages) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
    std::string kids;
    for (int i = 0; i < Pages; ++i) kids += std::to_string(4 + i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(Pages) +
                      " >>");
    objects.push_back("<<" + Info + " >>");
    for (int i = 0; i < Pages; ++i)
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    std::string out = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t at : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", at);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// Ten MPEG-1 layer III frames (128 kbit/s, 44.1 kHz) of silence: a file TagLib takes for MP3.
std::string Frames() {
    std::string frame = std::string("\xff\xfb\x90\x00", 4) + std::string(413, '\0');
    std::string out;
    for (int i = 0; i < 10; ++i) out += frame;
    return out;
}

struct Song {
    const char* artist = "";
    const char* album = "";
    const char* title = "";
    unsigned track = 0;
    unsigned year = 0;
    const char* genre = "";
};
void TagSong(const std::string& Path, const Song& S) {
    TagLib::MPEG::File file(Path.c_str());
    ASSERT_TRUE(file.isValid()) << Path;
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    tag->setArtist(TagLib::String(S.artist, TagLib::String::UTF8));
    tag->setAlbum(TagLib::String(S.album, TagLib::String::UTF8));
    tag->setTitle(TagLib::String(S.title, TagLib::String::UTF8));
    tag->setTrack(S.track);
    tag->setYear(S.year);
    tag->setGenre(TagLib::String(S.genre, TagLib::String::UTF8));
    ASSERT_TRUE(file.save(TagLib::MPEG::File::ID3v2));
}

// A JPEG holding Values ("Exif.Image.Model" -> "Canon EOS 5D", "Xmp.dc.title" -> "...").
void MakePhoto(const std::string& Path, const std::map<std::string, std::string>& Values) {
    auto image = Exiv2::ImageFactory::create(Exiv2::ImageType::jpeg, Path);
    ASSERT_TRUE(image.get() != nullptr);
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    for (const auto& [key, value] : Values) {
        if (key.rfind("Exif.", 0) == 0) exif[key] = value;
        if (key.rfind("Iptc.", 0) == 0) iptc[key] = value;
        if (key.rfind("Xmp.", 0) == 0) xmp[key] = value;
    }
    image->setExifData(exif);
    image->setIptcData(iptc);
    image->setXmpData(xmp);
    image->writeMetadata();
}

// Photo tags as Exiv2 prints them, any family; "/" in a value does not make a folder.
TEST(CliContent, PhotoTagsAsExiv2PrintsThem) {
    TempTree tree;
    MakePhoto(tree.Path("a.jpg"), {{"Exif.Image.Make", "Canon"},
                                   {"Exif.Image.Model", "Canon EOS 5D"},
                                   {"Exif.Photo.ISOSpeedRatings", "400"},
                                   {"Exif.Photo.FNumber", "28/10"},
                                   {"Exif.Photo.LensModel", "EF24-70mm f/2.8L"},
                                   {"Iptc.Application2.City", "Lyon"},
                                   {"Xmp.dc.title", "lang=x-default Quai"}});
    MakePhoto(tree.Path("b.jpg"), {{"Exif.Image.Model", "NIKON D90"}});
    const auto planned =
        DryRun(tree, {"*.jpg",
                      "{exif:Exif.Image.Model} ISO{exif:Exif.Photo.ISOSpeedRatings} "
                      "{exif:Exif.Photo.FNumber}.jpg"});
    EXPECT_EQ(planned.at("a.jpg"), "Canon EOS 5D ISO400 F2.8.jpg");
    EXPECT_EQ(planned.count("b.jpg"), 0u);
    const auto more = DryRun(tree, {"a.jpg",
                                    "{exif:Exif.Photo.LensModel}_"
                                    "{exif:Iptc.Application2.City}_{exif:Xmp.dc.title}"});
    EXPECT_EQ(more.at("a.jpg"), "EF24-70mm f_2.8L_Lyon_Quai");
    const ProcessResult lacking =
        Cli({"-n", "-x", tree.Folder(), "*.jpg", "{exif:Exif.Photo.ISOSpeedRatings}_{$1}.jpg"});
    EXPECT_EQ(lacking.exitCode, 3);
    EXPECT_NE(lacking.err.find("skipped: " + tree.Path("b.jpg") +
                               ": it has no such metadata tag (Exif.Photo.ISOSpeedRatings)"),
              std::string::npos)
        << lacking.err;
    // Numbered by model: Canon before NIKON.
    const auto ordered =
        DryRun(tree, {"--sort", "exif:Exif.Image.Model", "--descending", "*.jpg", "{#}.jpg"});
    EXPECT_EQ(ordered,
              (std::map<std::string, std::string>{{"a.jpg", "2.jpg"}, {"b.jpg", "1.jpg"}}));
}

// A camera writes DateTimeOriginal when the shutter closes and DateTimeDigitized when the image
// is stored (a scan: years later). {date} and the date order take the original.
TEST(CliContent, DateIsTheOriginalNotTheDigitized) {
    TempTree tree;
    MakePhoto(tree.Path("x.jpg"), {{"Exif.Photo.DateTimeOriginal", "1999:12:31 23:59:00"},
                                   {"Exif.Photo.DateTimeDigitized", "2024:01:01 08:00:00"}});
    MakePhoto(tree.Path("y.jpg"), {{"Exif.Photo.DateTimeOriginal", "2010:06:01 12:00:00"},
                                   {"Exif.Photo.DateTimeDigitized", "2001:01:01 08:00:00"}});
    MakePhoto(tree.Path("z.jpg"), {{"Exif.Photo.DateTimeDigitized", "2005:05:05 05:05:05"}});
    const auto planned = DryRun(tree, {"--sort", "date", "*.jpg", "{#}_{date:%Y-%m-%d}.jpg"});
    EXPECT_EQ(planned, (std::map<std::string, std::string>{{"x.jpg", "1_1999-12-31.jpg"},
                                                           {"y.jpg", "3_2010-06-01.jpg"},
                                                           {"z.jpg", "2_2005-05-05.jpg"}}));
}

// Songs by their ID3v2 tags, the track padded, in track order; a song without an artist and a
// file that is no song are skipped with the reason.
TEST(CliContent, SongTagsAndTrackOrder) {
    TempTree tree;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"}) tree.Write(name, Frames());
    TagSong(tree.Path("a.mp3"), {"ABBA", "Arrival", "Dancing Queen", 10, 1976, "Pop"});
    TagSong(tree.Path("b.mp3"), {"AC/DC", "Back in Black", "Hells Bells", 2, 1980, "Rock"});
    TagSong(tree.Path("c.mp3"), {"", "Arrival", "Intermezzo", 7, 0, ""});
    tree.Write("notes.mp3", "these are no frames");
    const auto planned = DryRun(
        tree, {"--sort", "tag:track", "*.mp3",
               "{#} {tag:track:2} {tag:artist} - {tag:title} ({tag:album}, {tag:year}) {tag:genre}"
               ".mp3"});
    EXPECT_EQ(planned, (std::map<std::string, std::string>{
                           {"a.mp3", "3 10 ABBA - Dancing Queen (Arrival, 1976) Pop.mp3"},
                           {"b.mp3", "1 02 AC_DC - Hells Bells (Back in Black, 1980) Rock.mp3"}}));
    // With --replace-invalid, its character instead of "_".
    EXPECT_EQ(DryRun(tree, {"--replace-invalid", "+", "b.mp3", "{tag:artist}.mp3"}).at("b.mp3"),
              "AC+DC.mp3");
    const ProcessResult r = Cli({"-n", "-x", tree.Folder(), "*.mp3", "{tag:artist}.mp3"});
    EXPECT_EQ(r.exitCode, 3);
    for (const char* name : {"c.mp3", "d.mp3", "notes.mp3"})
        EXPECT_NE(r.err.find("skipped: " + tree.Path(name) + ": it has no artist tag"),
                  std::string::npos)
            << r.err;
    // Two songs of one size and one modification time are still two songs.
    TempTree twins;
    for (const char* name : {"c.mp3", "d.mp3"}) {
        twins.Write(name, Frames());
        TagSong(twins.Path(name), {name[0] == 'c' ? "ABBC" : "ABBD", "A", "I", 7, 1976, "Pop"});
        const timespec same[2] = {{1700000000, 0}, {1700000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, twins.Path(name).c_str(), same, 0), 0);
    }
    ASSERT_EQ(twins.Read("c.mp3").size(), twins.Read("d.mp3").size());
    EXPECT_EQ(DryRun(twins, {"*.mp3", "{tag:artist}.mp3"}),
              (std::map<std::string, std::string>{{"c.mp3", "ABBC.mp3"}, {"d.mp3", "ABBD.mp3"}}));
    // A song with only an ID3v1 tag, which sits in the file's last 128 bytes.
    TempTree old;
    std::string v1 = "TAG";
    for (const auto& [text, width] : std::vector<std::pair<std::string, size_t>>{
             {"Old Song", 30}, {"Elder", 30}, {"Vinyl", 30}, {"1969", 4}, {"", 28}})
        v1 += text + std::string(width - text.size(), '\0');
    v1 += std::string("\0\x05\x0c", 3);  // a track, then the genre
    old.Write("e.mp3", Frames() + v1);
    EXPECT_EQ(DryRun(old, {"e.mp3", "{tag:artist} - {tag:title} {tag:track:2} {tag:year}.mp3"})
                  .at("e.mp3"),
              "Elder - Old Song 05 1969.mp3");
    const auto tracks = DryRun(tree, {"*.mp3", "{tag:track:3}-{tag:year}.mp3"});
    EXPECT_EQ(tracks, (std::map<std::string, std::string>{{"a.mp3", "010-1976.mp3"},
                                                          {"b.mp3", "002-1980.mp3"}}));
}

// A document's title, author and pages as its Info dictionary gives them.
TEST(CliContent, DocumentTitleAuthorAndPages) {
    TempTree tree;
    tree.Write("r.pdf", Document(" /Title (Annual Report 2024) /Author (Jane Roe)", 3));
    tree.Write("untitled.pdf", Document("", 1));
    // Past the size read at once (64 KiB): Poppler reads the file itself.
    tree.Write("big.pdf", Document(" /Title (Big Scan) /Author (Ann Lee) /Filler (" +
                                       std::string(70 * 1024, 'x') + ")",
                                   2));
    const auto planned = DryRun(tree, {"*.pdf", "{pdf:title} - {pdf:author} ({pdf:pages}).pdf"});
    EXPECT_EQ(planned, (std::map<std::string, std::string>{
                           {"r.pdf", "Annual Report 2024 - Jane Roe (3).pdf"},
                           {"big.pdf", "Big Scan - Ann Lee (2).pdf"}}));
    const ProcessResult r = Cli({"-n", "-x", tree.Folder(), "*.pdf", "{pdf:title}.pdf"});
    EXPECT_NE(r.err.find("skipped: " + tree.Path("untitled.pdf") + ": it has no document title"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(DryRun(tree, {"untitled.pdf", "{pdf:pages}p.pdf"}).at("untitled.pdf"), "1p.pdf");
}

// A movie's recording time from its movie header, both of its forms; a zero time is none.
TEST(CliContent, MovieDatesFromTheMovieHeader) {
    TempTree tree;
    const uint64_t when = k1904To1970 + 1720533839;  // 2024-07-09 14:03:59 UTC
    tree.Write("clip.mp4", Movie(when));
    tree.Write("long.mov", Movie(when + 86400 * 365, 1, "qt  "));
    tree.Write("unset.mp4", Movie(0));
    const auto planned = DryRun(tree, {"*.*", "{date:%Y-%m-%d %H%M%S}.{ext}"});
    EXPECT_EQ(planned, (std::map<std::string, std::string>{{"clip.mp4", "2024-07-09 140359.mp4"},
                                                           {"long.mov", "2025-07-09 140359.mov"}}));
    const ProcessResult r = Cli({"-n", "-x", tree.Folder(), "unset.mp4", "{date}.mp4"});
    EXPECT_NE(r.err.find("it has no capture date"), std::string::npos) << r.err;
}

// Hashes of the whole content, as sha256sum and md5sum print them, across the reader's blocks.
TEST(CliContent, HashesAsTheToolsPrintThem) {
    TempTree tree;
    tree.Write("hello.txt", "hello");
    tree.Write("empty.txt", "");
    std::string big;
    for (int i = 0; big.size() < 3 * 1024 * 1024 + 17; ++i) big += std::to_string(i) + ",";
    tree.Write("big.txt", big);
    const auto planned =
        DryRun(tree, {"*.txt", "{hash:sha256}_{hash:md5}_{hash:xxh64}_{hash:sha256:8}"});
    EXPECT_EQ(planned.at("hello.txt"),
              "2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824_"
              "5d41402abc4b2a76b9719d911017c592_26c7827d889f6da3_2cf24dba");
    EXPECT_EQ(planned.at("empty.txt"),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855_"
              "d41d8cd98f00b204e9800998ecf8427e_ef46db3751d8e999_e3b0c442");
    const ProcessResult sha = test::RunProcess({"/usr/bin/sha256sum", tree.Path("big.txt")});
    const ProcessResult md5 = test::RunProcess({"/usr/bin/md5sum", tree.Path("big.txt")});
    const std::string& bigName = planned.at("big.txt");
    EXPECT_EQ(bigName.substr(0, 64), sha.out.substr(0, 64));
    EXPECT_EQ(bigName.substr(65, 32), md5.out.substr(0, 32));
}

// The entry's own facts: size, extension, stem, folder name, a fresh random id for each.
TEST(CliContent, SizeExtStemParentAndUuid) {
    TempTree tree{"Rome/"};
    tree.Write("Rome/a.b.txt", "12345");
    tree.Write("Rome/README", "");
    const auto planned = DryRun(tree, {"-r", "*", "{parent}-{stem}-{size}.{ext}"});
    EXPECT_EQ(planned, (std::map<std::string, std::string>{{"Rome/a.b.txt", "Rome-a.b-5.txt"}}));
    // The folder's own name, also where the user typed "." for it.
    const ProcessResult dot =
        Cli({"-n", "-x", tree.Path("Rome/."), "*.txt", "{parent}_{$1}.{ext}"});
    EXPECT_NE(dot.out.find("a.b.txt -> Rome_a.b.txt"), std::string::npos) << dot.out;
    // Each entry its own id, of version 4 and the RFC's variant (40 entries: a slip in either
    // shows).
    for (int i = 0; i < 39; ++i) tree.Write("Rome/n" + std::to_string(i) + ".txt", "x");
    const auto ids = DryRun(tree, {"-r", "*.txt", "{uuid}.{ext}"});
    ASSERT_EQ(ids.size(), 40u);
    std::set<std::string> distinct;
    for (const auto& [entry, id] : ids) distinct.insert(id);
    EXPECT_EQ(distinct.size(), 40u);
    for (const std::string& id : distinct) {
        ASSERT_EQ(id.size(), 40u) << id;
        EXPECT_EQ(id[14], '4') << id;                                          // version 4
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;  // the variant
        for (const size_t dash : {8, 13, 18, 23}) EXPECT_EQ(id[dash], '-') << id;
    }
}

// A tavrix-cli without its readers' modules (installed without them) says for each entry that the
// reader cannot be loaded, never that the file lacks the value; a run without such tokens does
// not need them.
TEST(CliContent, WithoutTheModulesEachEntrySaysWhy) {
    TempTree tree{"files/"};
    tree.Write("files/s.mp3", Frames());
    TagSong(tree.Path("files/s.mp3"), {"ABBA", "Arrival", "SOS", 1, 1975, "Pop"});
    const std::string copy = test::CopyCliWithoutReaders(tree.Root());
    ASSERT_FALSE(copy.empty());
    const std::string unloadable = std::error_code(ELIBACC, std::generic_category()).message();
    for (const char* pattern :
         {"{tag:artist}", "{pdf:title}", "{hash:md5}", "{exif:Exif.Image.Model}"}) {
        const ProcessResult r =
            test::RunProcess({copy, "-n", "-x", tree.Path("files"), "s.mp3", pattern});
        EXPECT_EQ(r.exitCode, 3) << pattern;
        EXPECT_NE(r.err.find("skipped: " + tree.Path("files/s.mp3") + ": " + unloadable),
                  std::string::npos)
            << pattern << ": " << r.err;
    }
    const ProcessResult plain =
        test::RunProcess({copy, "-n", "-x", tree.Path("files"), "s.mp3", "{stem}-{size}.{ext}"});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_NE(
        plain.out.find("s.mp3 -> s-" + std::to_string(tree.Read("files/s.mp3").size()) + ".mp3"),
        std::string::npos)
        << plain.out;
}

// Damaged files are input like any other: each reader, given each of these, answers with a
// reason for the entry (or a value), and the program ends normally.
struct DamagedRow {
    const char* name;
    std::string content;
    const char* newPattern;
    const char* reason;  // "" when a value is still to be had
};

class CliDamaged : public ::testing::TestWithParam<DamagedRow> {};

TEST_P(CliDamaged, SkippedWithAReasonNeverACrash) {
    const DamagedRow& r = GetParam();
    TempTree tree;
    tree.Write("f.bin", r.content);
    const ProcessResult result = Cli({"-n", "-x", tree.Folder(), "f.bin", r.newPattern});
    ASSERT_TRUE(result.exitCode == 0 || result.exitCode == 3)
        << "exit " << result.exitCode << ": " << result.err;
    if (*r.reason != '\0')
        EXPECT_NE(result.err.find(std::string("skipped: ") + tree.Path("f.bin") + ": " + r.reason),
                  std::string::npos)
            << result.err;
    else
        EXPECT_EQ(result.exitCode, 0) << result.err;
}

std::string Jpeg() {
    TempTree tree;
    MakePhoto(tree.Path("p.jpg"), {{"Exif.Image.Model", "Canon EOS 5D"},
                                   {"Exif.Photo.DateTimeOriginal", "2024:07:09 14:03:59"}});
    return tree.Read("p.jpg");
}
std::string Mp3() {
    TempTree tree;
    tree.Write("s.mp3", Frames());
    TagSong(tree.Path("s.mp3"), {"ABBA", "Arrival", "SOS", 1, 1975, "Pop"});
    return tree.Read("s.mp3");
}
// Content with its bytes from At on set to Byte (or cut there when Byte is negative).
std::string Spoilt(std::string Content, size_t At, int Byte = -1) {
    if (Byte < 0) return Content.substr(0, At);
    for (size_t i = At; i < Content.size(); ++i) Content[i] = static_cast<char>(Byte);
    return Content;
}
const std::string kPdf = Document(" /Title (T) /Author (A)", 2);
const uint64_t kWhen = k1904To1970 + 1720533839;

INSTANTIATE_TEST_SUITE_P(
    Table, CliDamaged,
    ::testing::Values(
        DamagedRow{"EmptyPhoto", "", "{exif:Exif.Image.Model}", "it has no such metadata tag"},
        DamagedRow{"PhotoCutInItsExif", Spoilt(Jpeg(), 40), "{exif:Exif.Image.Model}",
                   "it has no such metadata tag"},
        DamagedRow{"PhotoCutInItsExifDate", Spoilt(Jpeg(), 40), "{date}", "it has no capture date"},
        DamagedRow{"PhotoWithExifOverwritten", Spoilt(Jpeg(), 30, 0xff), "{date}",
                   "it has no capture date"},
        DamagedRow{"PhotoMarkerOnly", std::string("\xff\xd8\xff\xe1\xff\xff", 6) + "Exif",
                   "{exif:Exif.Image.Model}", "it has no such metadata tag"},
        DamagedRow{"EmptySong", "", "{tag:artist}", "it has no artist tag"},
        DamagedRow{"SongCutInItsTag", Spoilt(Mp3(), 30), "{tag:title}", "it has no title tag"},
        DamagedRow{"SongTagSizeBeyondTheFile",
                   std::string("ID3\x03\x00\x00\x7f\x7f\x7f\x7f", 10) + "TPE1", "{tag:artist}",
                   "it has no artist tag"},
        // The tag is whole, the audio after it noise: the tag still names the song, as the
        // tagging tools read it.
        DamagedRow{"SongAudioSpoiltTagWhole", Spoilt(Mp3(), 1200, 0xff), "{tag:track}", ""},
        DamagedRow{"SongTagSpoilt", Spoilt(Mp3(), 10, 0xff), "{tag:track}",
                   "it has no track number"},
        DamagedRow{"EmptyDocument", "", "{pdf:title}", "it has no document title"},
        DamagedRow{"DocumentCut", Spoilt(kPdf, 60), "{pdf:pages}",
                   "it is no document whose pages can be counted"},
        DamagedRow{"DocumentHeaderOnly", "%PDF-1.7\n", "{pdf:author}", "it has no document author"},
        DamagedRow{"DocumentTrailerSpoilt", Spoilt(kPdf, kPdf.size() - 60, '9'), "{pdf:title}",
                   "it has no document title"},
        DamagedRow{"MovieCutInItsHeader", Spoilt(Movie(kWhen), 50), "{date}",
                   "it has no capture date"},
        DamagedRow{"MovieBoxBeyondTheFile", Box("ftyp", "isom") + Big32(0x7fffffff) + "moov",
                   "{date}", "it has no capture date"},
        DamagedRow{"MovieBoxOfSizeOne",
                   Box("ftyp", "isom") + Big32(1) + "moov" + Big32(0) + Big32(4), "{date}",
                   "it has no capture date"},
        DamagedRow{"MovieOfUnknownVersion",
                   [] {
                       std::string m = Movie(kWhen);
                       m[m.find("mvhd") + 4] = 7;
                       return m;
                   }(),
                   "{date}", "it has no capture date"},
        DamagedRow{"MovieBefore1970", Movie(1000), "{date}", "it has no capture date"},
        DamagedRow{"EmptyFileHashes", "", "{hash:sha256:4}", ""}),
    test::RowName());

}  // namespace
}  // namespace tavrix
