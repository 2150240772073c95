// How a capture date written as text is read: by the Exiv2 module (tavrix-exiv2.so) and by the
// program's own reader of a JPEG's Exif segment (ExifDate.h), which must read the same text the
// same way. Compiled into both.
#pragma once

#include <ctime>
#include <string>

namespace tavrix {

// "2024:07:09 14:03:59" (EXIF) or "2024-07-09T14:03:59" (XMP; seconds and zone optional), as the
// camera's own clock (no time zone). False when Value is no such date.
bool ParseCaptureDate(const std::string& Value, std::tm& Out);

}  // namespace tavrix
