// The capture date of the common photo, read by the program itself: a JPEG's Exif segment, found
// by walking its segments from the start to the image data, and in it IFD0, the Exif IFD and
// DateTimeOriginal (else DateTimeDigitized). A few small reads instead of Exiv2's whole metadata
// (its XMP parser, its maker notes, its thumbnails): most of what a run by capture date costs.
#pragma once

#include <cstdint>
#include <ctime>

namespace tavrix {

// True, with Out set, when the file open as Fd (Size bytes) is a JPEG in the plain form this
// reader knows and its Exif holds the date as a readable text; what Exiv2 would give for the same
// file (ReadCaptureTime's first two choices, read as its parser reads them). False for anything
// else: another format, no date in the Exif, an XMP packet (which Exiv2 parses and may fail
// on), a date that cannot be read, a structure that is damaged or unusual (a segment or an
// offset out of bounds, an unsorted or oversized IFD, a maker note that Exiv2 would parse, an
// ICC profile or Photoshop block that Exiv2 might refuse), or a read that fails. The caller then
// asks Exiv2, so the answer is always the one Exiv2 gives. Every offset and count is checked
// against the segment it lies in.
bool ReadJpegExifDate(int Fd, uint64_t Size, std::tm& Out);

}  // namespace tavrix
