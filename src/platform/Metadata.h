// What a photo's or video's own metadata says (Exiv2, from Debian's libexiv2): only what the
// extended mode's {date} token and its capture-date order need.
#pragma once

#include <ctime>
#include <system_error>

namespace tavrix {

// The capture date of the file open as Fd: EXIF DateTimeOriginal, else DateTimeDigitized, else
// XMP's DateTimeOriginal or CreateDate; the camera's own clock, as written (no time zone).
// ENODATA when the file has none (or is no image Exiv2 knows), EINVAL when the date is damaged,
// EIO when the file cannot be read, ELIBACC when the module that reads metadata (tavrix-exiv2.so,
// installed in lib/tavrix/modules/) cannot be loaded. Reads only the parts of the file
// that hold metadata.
std::error_code ReadCaptureTime(int Fd, std::tm& Out);

}  // namespace tavrix
