// A listed name's length, read a word at a time from the end of the kernel's record, at every
// name length and with padding that is not zero, the record ending where a page ends.
#include "platform/EntryStream.h"

#include <gtest/gtest.h>

#include <string>

#include "support/PageEnd.h"

namespace tavrix {
namespace {

TEST(EntryStreamNameLength, EveryLengthWithAnyPadding) {
    test::TPageEnd page;
    constexpr size_t kNameAt = offsetof(dirent, d_name);
    for (const unsigned char pad : {0x00, 0x01, 0x80, 0xFF, 0x7A}) {
        for (size_t length = 1; length <= 255; ++length) {
            // The record as getdents64 lays it out: the name, its NUL, padding to eight bytes.
            const size_t record = (kNameAt + length + 1 + 7) / 8 * 8;
            char* at = page.Room(record);
            std::memset(at, pad, record);
            auto* e = reinterpret_cast<dirent*>(at);
            e->d_reclen = static_cast<unsigned short>(record);
            for (size_t i = 0; i < length; ++i) e->d_name[i] = static_cast<char>('a' + i % 26);
            e->d_name[length] = '\0';
            ASSERT_EQ(EntryStream::NameLength(*e), length) << length << " pad " << int(pad);
        }
    }
}

}  // namespace
}  // namespace tavrix
