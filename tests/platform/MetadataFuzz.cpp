// Feeds any bytes, as a file, to every reader of what is inside files: the movie header reader,
// Exiv2's dates and tags, TagLib, Poppler and the hashes. Each must answer (a value or an
// error), never crash, leak or read out of bounds, however damaged the file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/Metadata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const int fd = memfd_create("tavrix-fuzz", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (write(fd, Data, Size) != static_cast<ssize_t>(Size)) {
        close(fd);
        return 0;
    }
    // Every reader reads every input: a file's name says nothing of what it holds.
    std::tm when{};
    std::string value;
    (void)tavrix::ReadCaptureTime(fd, when);
    for (const char* key :
         {"exif:Exif.Image.Model", "exif:Xmp.dc.title", "tag:artist", "pdf:pages", "hash:xxh64"})
        (void)tavrix::ReadContentValue(fd, key, value, {});
    close(fd);
    return 0;
}
