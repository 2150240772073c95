// Feeds any bytes, as a file, to the program's own reader of a JPEG's Exif date and, whenever it
// answers, to Exiv2: the two must give the same date to the field (a difference stops the run),
// and the small reader must never read out of bounds or hang, however damaged the file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "platform/ExifDate.h"
#include "platform/Metadata.h"

namespace {

bool Same(const std::tm& A, const std::tm& B) {
    return A.tm_year == B.tm_year && A.tm_mon == B.tm_mon && A.tm_mday == B.tm_mday &&
           A.tm_hour == B.tm_hour && A.tm_min == B.tm_min && A.tm_sec == B.tm_sec &&
           A.tm_wday == B.tm_wday && A.tm_yday == B.tm_yday && A.tm_isdst == B.tm_isdst;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const int fd = memfd_create("tavrix-fuzz", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (write(fd, Data, Size) != static_cast<ssize_t>(Size)) {
        close(fd);
        return 0;
    }
    std::tm quick{};
    if (tavrix::ReadJpegExifDate(fd, Size, quick)) {
        std::tm slow{};
        if (tavrix::ReadCaptureTimeWithExiv2(fd, slow) || !Same(quick, slow)) __builtin_trap();
    }
    close(fd);
    return 0;
}
