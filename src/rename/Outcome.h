// What became of one entry of a run, as the engine hands it to its front end.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include "base/Words.h"
#include "platform/FileSystem.h"

namespace tavrix {

// New names that a run refuses before asking the file system: they would move the entry out of
// its folder, or are no name at all; and moves that an undo leaves alone.
enum class TRefusal {
    EmptyName = 1,   // the new name is empty
    DotName,         // the new name is "." or ".."
    Separator,       // the new name holds "/"
    Nul,             // the new name holds a NUL byte
    OldNameTaken,    // undo: an entry has taken the old name since the run
    EntryGone,       // undo: the renamed entry is no longer under its new name
    FolderGone,      // undo: the folder of the entry cannot be opened any more
    NoCaptureDate,   // extended mode: {date} or the date order, and the entry has no capture date
    NoModifiedTime,  // extended mode: {mtime}, and the entry's time could not be read
    ForbiddenCharacter,  // Windows's rules: < > : " \ | ? * or a control character
    TrailingDotOrSpace,  // Windows's rules: the name ends in "." or " "
    DeviceName,          // Windows's rules: CON, PRN, AUX, NUL, COM1-9, LPT1-9, any extension
    SameNewName,         // extended mode: another entry of the folder would get the same name
    MatchGaveUp,         // extended mode: the regular expression backtracked past its bound
    // Extended mode: the entry lacks what a token needs.
    NoSize,        // {size} of a folder
    NoExtension,   // {ext}: the name has none
    NoParentName,  // {parent}: the folder is "/"
    NoPhotoTag,    // {exif:KEY}: no such Exif, IPTC or XMP value
    NoArtistTag,   // {tag:artist}, and so on
    NoAlbumTag,
    NoTitleTag,
    NoTrackTag,
    NoYearTag,
    NoGenreTag,
    NoDocumentTitle,   // {pdf:title}
    NoDocumentAuthor,  // {pdf:author}
    NoPageCount,       // {pdf:pages}: no document Poppler can read
    NoContent,         // {hash:ALGO}: no file whose content can be read
    NotAnEntry,        // a listed path that names no entry of a folder ("", ".", "..")
    GroupHeldBack,     // --with-sidecars: another file of its group cannot be renamed
    // Extended mode, a new name with "/" (a move into a folder below the entry's own):
    LeavesFolder,      // it begins with "/" or holds "..": it would lead out of the folder
    EmptyFolderName,   // it has an empty folder name ("a//b", a "/" at the end) or "."
    LinkInPath,        // a folder on its way is a symbolic link, which is never followed
    FolderMovedByRun,  // its first folder is the name of an entry that the run moves (or gives)
    FolderNotEmpty,    // undo: a folder that the run made holds entries again: it stays
    DocumentLocked,    // {pdf:...}: a document that opens only with its password
};

const std::error_category& RefusalCategory();
std::error_code make_error_code(TRefusal Refusal);

// The refusal for a new name, or no error when it is a name that stays in its folder.
std::error_code CheckNewName(const std::string& NewName);
// The refusal for a new name of the extended mode, which may be a path below the entry's folder
// ("2024/05/IMG_1.JPG"): every part a name that CheckNewName takes, never "..", "." or empty,
// never absolute; or no error.
std::error_code CheckNewPath(const std::string& NewName);
// Whether NewName is a path (holds a "/"), and where its folders end.
inline bool IsNewPath(std::string_view NewName) {
    return NewName.find('/') != std::string_view::npos;
}
// CheckNewName for a new name made only of a listed name's bytes and of text that holds neither
// "/" nor a NUL byte (the default mode's new pattern without them): it cannot hold one either,
// so only an empty name, "." and ".." are refused.
std::error_code CheckComposedName(const std::string& NewName);
// The refusal for a new name that a file system under Rules cannot hold (found before the move,
// which would fail with a bare EINVAL), or no error.
std::error_code CheckNameRules(TNameRules Rules, const std::string& NewName);

// Name made fit for a folder whose file system follows Rules: every character it cannot hold
// ("/" and NUL under any rules; under Windows's also < > : " \ | ? * and control characters) is
// replaced by With, and under Windows's rules trailing dots and spaces are dropped. A device
// name (NUL.txt) stays: CheckNameRules still refuses it. The one way names and values are made
// fit (--replace-invalid).
void ReplaceInvalid(TNameRules Rules, std::string_view With, std::string& Name);
// Whether With can stand in for such characters: one character (UTF-8) that every file system
// holds.
bool IsReplacement(std::string_view With);

// Why an entry gets no name in the extended mode when it lacks the value of Missing (what
// TExtendedPattern::NewName names: "size", "ext", "parent", a content key "tag:artist", ...):
// Unread when the value could not be read at all (no module: ELIBACC; EIO), else the refusal for
// that value; Other gets the key of an {exif:KEY}.
std::error_code MissingValueRefusal(const std::string& Missing, std::error_code Unread,
                                    std::string& Other);

// Why a move did not happen, in words: a refusal above, or the file system's errno (generic
// category); an existing target reads "an entry with the new name already exists".
std::string RefusalReason(const std::error_code& Reason);

// Whether every byte of Bytes is printable ASCII other than a backslash: a name that neither the
// journal nor a report escapes. Inline, as a name of 8 to 16 bytes is two words.
[[gnu::always_inline]] inline bool IsPrintableAsciiNoBackslash(std::string_view Bytes) {
    const auto special = [](uint64_t w) {
        return words::AnyUnprintable(w) | words::AnyEqual(w, '\\');
    };
    const size_t n = Bytes.size();
    if (n >= 8 && n <= 16) {
        uint64_t first, last;
        std::memcpy(&first, Bytes.data(), 8);
        std::memcpy(&last, Bytes.data() + n - 8, 8);
        return (special(first) | special(last)) == 0;
    }
    return !words::Any(Bytes, special,
                       [](unsigned char c) { return c < 0x20 || c >= 0x7F || c == '\\'; });
}

enum class TOutcomeKind {
    Renamed,     // moved (a dry run: would be moved) to NewName
    Unchanged,   // the patterns gave it its own name back: nothing to do, nothing counted
    Skipped,     // left as it is; Reason says why
    Unreadable,  // a folder that could not be listed (Directory; Name is empty); Reason says why
    // A folder made by the run for the entries it moves into it (a dry run: that it would
    // make): Directory + Name, NewName empty. Not counted.
    FolderMade,
    // An undo removed a folder that its run made, now empty again (Directory + Name).
    FolderRemoved,
};

// One handled entry, or one folder that could not be read. The views point into the run's own
// strings: valid during the call that hands the outcome over, so a front end copies what it keeps.
struct TEntryOutcome {
    TOutcomeKind Kind = TOutcomeKind::Renamed;
    std::string_view Directory;  // the entry's folder, ending in "/"
    std::string_view Name;       // its name before the run
    std::string_view NewName;    // the name the patterns gave it
    std::error_code Reason;      // Skipped, Unreadable: why
    std::string_view Other;      // Skipped: the entry it concerns (SameNewName: the other entry's
                                 // path), or where a failed cycle left it; often empty
    // Directory, Name and NewName are known to be IsPrintableAsciiNoBackslash: a front end need not
    // look for bytes to escape (false: not known).
    bool Plain = false;

    // Directory + Name.
    std::string OldPath() const;
    // Whether the program itself left the entry alone (a TRefusal: a new name it will not use,
    // a move an undo leaves alone), rather than the system refusing the move (an errno).
    bool Refused() const { return Reason.category() == RefusalCategory(); }
};

}  // namespace tavrix

template <>
struct std::is_error_code_enum<tavrix::TRefusal> : std::true_type {};
