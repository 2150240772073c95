// What is read from inside files, in the process: the movie header reader on boxes of every size
// form, and a hash that gives up between two blocks once Stop is asked for.
#include "platform/Metadata.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace tavrix {
namespace {

// Writes the low Bytes bytes of V, highest first, as movie files store numbers: Big(512, 4) is 00
// 00 02 00. Bytes may be 8 at most, the width of V.
std::string Big(uint64_t V, int Bytes) {
    std::string out;
    for (int i = Bytes - 1; i >= 0; --i) out += static_cast<char>(V >> (8 * i));
    return out;
}
// The size counts its own four bytes and the four of Type, so an empty box has size 8. Type must
// be exactly four characters.
std::string Box(const std::string& Type, const std::string& Payload) {
    return Big(8 + Payload.size(), 4) + Type + Payload;
}
// A box whose size is in the 64-bit field after its type.
std::string LargeBox(const std::string& Type, const std::string& Payload) {
    // A 32-bit size of 1 announces the 64-bit one. The header is then 16 bytes, so a payload of 40
    // gives a size of 56.
    return Big(1, 4) + Type + Big(16 + Payload.size(), 8) + Payload;
}
// A box that runs to the end of what holds it (size 0).
std::string OpenBox(const std::string& Type, const std::string& Payload) {
    return Big(0, 4) + Type + Payload;
}
// Version and three flag bytes come first, then the creation time and a modification time of 0,
// then zeros for the other fields. Only version 1 has 8-byte times; any other number, such as the
// unknown 2, gets the 4-byte layout.
std::string Mvhd(uint64_t Since1904, int Version) {
    std::string payload(1, static_cast<char>(Version));
    payload += std::string(3, '\0');
    payload += Version == 1 ? Big(Since1904, 8) + Big(0, 8) : Big(Since1904, 4) + Big(0, 4);
    return Box("mvhd", payload + std::string(88, '\0'));
}
const std::string kFtyp = Box("ftyp", "isom" + Big(512, 4) + "isomiso2mp41");
// The first number is the seconds from 1904, where movie times start, to 1970. The sum,
// 3803378639, fits 32 bits only when read as unsigned.
constexpr uint64_t k2024 = 2082844800ULL + 1720533839ULL;  // 2024-07-09 14:03:59 UTC

// The caller closes the descriptor. Writing leaves its position at the end of the bytes, so a
// reader cannot count on starting from the current position.
int FileOf(const std::string& Bytes) {
    const int fd = memfd_create("tavrix-test", MFD_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, Bytes.data(), Bytes.size()), static_cast<ssize_t>(Bytes.size()));
    return fd;
}

struct MovieRow {
    const char* name;
    // A std::string, because the boxes are full of NUL bytes that would end a C string.
    std::string bytes;
    int error;         // 0: the time below
    const char* when;  // "%Y-%m-%d %H:%M:%S"
};

class MovieTime : public ::testing::TestWithParam<MovieRow> {};

TEST_P(MovieTime, ReadsTheMovieHeader) {
    const MovieRow& r = GetParam();
    const int fd = FileOf(r.bytes);
    std::tm when{};
    const std::error_code err = ReadMovieTime(fd, when);
    close(fd);
    EXPECT_EQ(err.value(), r.error) << err.message();
    if (r.error == 0) {
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &when);
        EXPECT_STREQ(text, r.when);
    }
}

// ENODATA stands for no usable movie header or a time of 0, EINVAL for a header whose version or
// time cannot be used. The year 2100 is 6185289600 seconds after 1904, too many for 32 bits, hence
// version 1. "MvhdCut" keeps 20 bytes: two box headers of 8, then version and flags, but no time.
INSTANTIATE_TEST_SUITE_P(
    Table, MovieTime,
    ::testing::Values(
        MovieRow{"Version0", kFtyp + Box("moov", Mvhd(k2024, 0)), 0, "2024-07-09 14:03:59"},
        MovieRow{"Version1", kFtyp + Box("moov", Mvhd(k2024 + 86400, 1)), 0, "2024-07-10 14:03:59"},
        MovieRow{"BeyondThe32BitEra", kFtyp + Box("moov", Mvhd(2082844800ULL + 4102444800ULL, 1)),
                 0, "2100-01-01 00:00:00"},
        MovieRow{"MdatFirstWith64BitSize",
                 kFtyp + LargeBox("mdat", std::string(40, 'v')) + Box("moov", Mvhd(k2024, 0)), 0,
                 "2024-07-09 14:03:59"},
        MovieRow{"MoovWith64BitSize", kFtyp + LargeBox("moov", Mvhd(k2024, 0)), 0,
                 "2024-07-09 14:03:59"},
        MovieRow{"MoovToTheEnd", kFtyp + Box("free", "") + OpenBox("moov", Mvhd(k2024, 0)), 0,
                 "2024-07-09 14:03:59"},
        MovieRow{"OtherBoxesBeforeMvhd",
                 kFtyp + Box("moov", Box("udta", std::string(12, 'u')) + Mvhd(k2024, 0)), 0,
                 "2024-07-09 14:03:59"},
        MovieRow{"ZeroIsNotSet", kFtyp + Box("moov", Mvhd(0, 0)), ENODATA, ""},
        MovieRow{"NoMoov", kFtyp + Box("mdat", "x"), ENODATA, ""},
        MovieRow{"MvhdOutsideMoov", kFtyp + Mvhd(k2024, 0), ENODATA, ""},
        MovieRow{"NoFtyp", Box("moov", Mvhd(k2024, 0)), ENODATA, ""},
        MovieRow{"Empty", "", ENODATA, ""},
        MovieRow{"MoovLargerThanTheFile", kFtyp + Big(4096, 4) + "moov" + Mvhd(k2024, 0), ENODATA,
                 ""},
        MovieRow{"BoxSmallerThanItsHeader",
                 kFtyp + Big(4, 4) + "free" + Box("moov", Mvhd(k2024, 0)), ENODATA, ""},
        MovieRow{"MvhdCut", kFtyp + Box("moov", Mvhd(k2024, 0)).substr(0, 20), ENODATA, ""},
        MovieRow{"UnknownVersion", kFtyp + Box("moov", Mvhd(k2024, 2)), EINVAL, ""},
        MovieRow{"Before1970", kFtyp + Box("moov", Mvhd(1000, 0)), EINVAL, ""}),
    [](const ::testing::TestParamInfo<MovieRow>& Info) { return std::string(Info.param.name); });

// A hash reads the whole file: Stop asked for before it starts gives ECANCELED and no value;
// without it, the value is whole.
TEST(ContentValue, HashGivesUpOnStop) {
    // An odd size, so that no even block size ends exactly at the end of the file.
    const int fd = FileOf(std::string(3 * 1024 * 1024 + 5, 'a'));
    std::stop_source stop;
    std::string value;
    EXPECT_EQ(ReadContentValue(fd, "hash:sha256", value, stop.get_token()).value(), 0);
    // SHA-256 is 32 bytes, written as 64 hexadecimal digits.
    EXPECT_EQ(value.size(), 64u);
    stop.request_stop();
    std::string stopped;
    EXPECT_EQ(ReadContentValue(fd, "hash:sha256", stopped, stop.get_token()),
              std::errc::operation_canceled);
    EXPECT_EQ(stopped, "");
    // An unknown key is an error of its own; the empty token can never ask for a stop.
    EXPECT_EQ(ReadContentValue(fd, "nothing:at-all", stopped, {}), std::errc::invalid_argument);
    close(fd);
}

}  // namespace
}  // namespace tavrix
