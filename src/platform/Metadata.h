// What a file's own content says: a photo's or video's capture date and any photo tag (Exiv2,
// and a reader of ISO media boxes), a song's tags (TagLib), a document's title (Poppler), the
// content's hash (nettle, libxxhash). Each library is in a module of its own that the program
// opens the first time a run needs it, so that a run that reads none maps none of them.
#pragma once

#include <ctime>
#include <stop_token>
#include <string>
#include <system_error>

namespace tavrix {

// The capture date of the file open as Fd: EXIF DateTimeOriginal, else DateTimeDigitized, else
// XMP's DateTimeOriginal or CreateDate; the camera's own clock, as written (no time zone). For
// ISO media (MP4, MOV, 3GP, M4V: a file that begins with an "ftyp" box) the creation time of its
// movie header ("mvhd"), in UTC as it is stored.
// The Exif date of the common JPEG is read by the program itself (ExifDate.h), the rest by Exiv2.
// ENODATA when the file has none (or is no image Exiv2 knows), EINVAL when the date is damaged,
// EIO when the file cannot be read, ELIBACC when the module that reads metadata (tavrix-exiv2.so,
// installed in lib/tavrix/modules/) cannot be loaded. Reads only the parts of the file
// that hold metadata.
std::error_code ReadCaptureTime(int Fd, std::tm& Out);

// ReadCaptureTime as Exiv2 reads it, without the movie header and the program's own reader of a
// JPEG's Exif date (ExifDate.h) before it: what that reader must agree with.
std::error_code ReadCaptureTimeWithExiv2(int Fd, std::tm& Out);

// The creation time of an ISO media file's movie header, read box by box within the file's
// size; ENODATA when Fd is no such file or the time is not set (zero).
std::error_code ReadMovieTime(int Fd, std::tm& Out);

// The value Key of the regular file open as Fd, by the module that knows it: "exif:KEY" (any
// Exif, IPTC or XMP key, as Exiv2 prints its value), "tag:artist|album|title|track|year|genre"
// (TagLib), "pdf:title|author|pages" (Poppler), "hash:sha256|md5|xxh64" (the whole content, in
// lower-case hex; gives up with ECANCELED between two blocks once Stop is asked for). Errors as
// in MetadataModuleAbi.h, and ELIBACC when the module cannot be loaded.
// The ASCII speller of the module tavrix-icu.so (its TAsciiSpeller, patterns/Transliterate.h),
// loaded the first time it is asked for; null when the module cannot be loaded.
const void* AsciiSpellerModule();
// The table of PCRE2's and libunistring's functions of the module tavrix-text.so (its
// TTextFunctions, TextModuleAbi.h), loaded the first time it is asked for; null when the module
// cannot be loaded.
const void* TextFunctionsModule();

std::error_code ReadContentValue(int Fd, const std::string& Key, std::string& Out,
                                 std::stop_token Stop);

// A random version 4 id ("xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx", lower case) from the kernel.
std::error_code MakeUuid(std::string& Out);

}  // namespace tavrix
