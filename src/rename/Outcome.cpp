/*
 * Gives the reasons for not renaming an entry as std::error_code values of a category of their
 * own, so that they travel the same way as system errors, and checks or repairs new names before
 * they are used. The checks build on each other: CheckNewPath hands a plain name to CheckNewName,
 * which starts with CheckComposedName. CheckNameRules is apart from them and adds what the
 * folder's file system refuses. ReplaceInvalid mends a name instead of refusing it, with a
 * replacement that IsReplacement can vet beforehand. An empty error code means that nothing was
 * refused.
 */
#include "Outcome.h"

#include "base/Words.h"
#include "platform/Messages.h"
#include "platform/Path.h"

namespace tavrix {

namespace {

class RefusalCategoryImpl final : public std::error_category {
  public:
    const char* name() const noexcept override { return "tavrix.refusal"; }
    std::string message(int Value) const override {
        // Without a default label, a compiler can warn when a new TRefusal has no words here. A
        // value that matches no case gets the general sentence after the switch.
        switch (static_cast<TRefusal>(Value)) {
            case TRefusal::EmptyName:
                return N_("the new name is empty");
            case TRefusal::DotName:
                return N_("the new name is \".\" or \"..\"");
            case TRefusal::Separator:
                return N_("the new name contains \"/\"");
            case TRefusal::Nul:
                return N_("the new name contains a NUL byte");
            case TRefusal::OldNameTaken:
                return N_("an entry with the old name exists again");
            case TRefusal::EntryGone:
                return N_("the renamed entry is no longer there");
            case TRefusal::FolderGone:
                return N_("its folder cannot be opened any more");
            case TRefusal::NoCaptureDate:
                return N_("it has no capture date");
            case TRefusal::NoModifiedTime:
                return N_("its modification time cannot be read");
            case TRefusal::ForbiddenCharacter:
                return N_(
                    "the file system of this folder allows none of < > : \" \\ | ? * and no "
                    "control characters in names");
            case TRefusal::TrailingDotOrSpace:
                return N_(
                    "the file system of this folder allows no name that ends in a dot or a "
                    "space");
            case TRefusal::SameNewName:
                return N_("another entry gets the same name");
            case TRefusal::MatchGaveUp:
                return N_("the regular expression gives up on this name");
            case TRefusal::NoSize:
                return N_("it is a folder, which has no size");
            case TRefusal::NoExtension:
                return N_("its name has no extension");
            case TRefusal::NoParentName:
                return N_("its folder has no name");
            case TRefusal::NoPhotoTag:
                return N_("it has no such metadata tag");
            case TRefusal::NoArtistTag:
                return N_("it has no artist tag");
            case TRefusal::NoAlbumTag:
                return N_("it has no album tag");
            case TRefusal::NoTitleTag:
                return N_("it has no title tag");
            case TRefusal::NoTrackTag:
                return N_("it has no track number");
            case TRefusal::NoYearTag:
                return N_("it has no year tag");
            case TRefusal::NoGenreTag:
                return N_("it has no genre tag");
            case TRefusal::NoDocumentTitle:
                return N_("it has no document title");
            case TRefusal::NoDocumentAuthor:
                return N_("it has no document author");
            case TRefusal::NoPageCount:
                return N_("it is no document whose pages can be counted");
            case TRefusal::NoContent:
                return N_("it is no file whose content can be read");
            case TRefusal::DocumentLocked:
                return N_("it is a document locked by a password");
            case TRefusal::NotAnEntry:
                return N_("the path names no entry of a folder");
            case TRefusal::GroupHeldBack:
                return N_("a file of its group cannot be renamed, so none of the group is");
            case TRefusal::LeavesFolder:
                return N_("the new name leads out of the folder (\"..\" or a \"/\" at the start)");
            case TRefusal::EmptyFolderName:
                return N_(
                    "the new name has an empty folder name (\"//\", \".\" or a \"/\" at the end)");
            case TRefusal::LinkInPath:
                return N_("a folder of the new name is a symbolic link, which is never followed");
            case TRefusal::FolderMovedByRun:
                return N_("the folder of the new name is an entry that this run renames");
            case TRefusal::FolderNotEmpty:
                return N_("the folder made by the run is not empty");
            case TRefusal::DeviceName:
                return N_(
                    "the file system of this folder keeps this name for a device (CON, PRN, "
                    "AUX, NUL, COM1-9, LPT1-9)");
        }
        return N_("the new name is refused");
    }
};

}  // namespace

// Error codes compare their categories by address, so there must be one object for the whole
// process. A static local is made on first use, also when several threads come at once.
const std::error_category& RefusalCategory() {
    static const RefusalCategoryImpl category;
    return category;
}

// Lets the functions below return a TRefusal directly where a std::error_code is expected. A code
// counts as an error only when its value is not 0, so a refusal must not have the value 0.
std::error_code make_error_code(TRefusal Refusal) {
    return {static_cast<int>(Refusal), RefusalCategory()};
}

// Looks only at the name as a whole: a '/' or a NUL byte in it is left to CheckNewName and
// CheckNewPath.
std::error_code CheckComposedName(const std::string& NewName) {
    if (NewName.empty()) return TRefusal::EmptyName;
    if (IsDotOrDotDot(NewName)) return TRefusal::DotName;
    return {};
}

// For a name that is a single entry, not a path: a '/' anywhere in it is refused.
std::error_code CheckNewName(const std::string& NewName) {
    if (const std::error_code refused = CheckComposedName(NewName)) return refused;
    // One pass for the usual name, which holds neither a '/' nor a NUL byte.
    if (!words::Any(
            NewName, [](uint64_t w) { return words::AnyZero(w) | words::AnyEqual(w, '/'); },
            [](unsigned char c) { return c == 0 || c == '/'; }))
        return {};
    // The pass above found a '/' or a NUL byte, so a name without a '/' must hold a NUL. A name
    // with both is told about the '/'.
    if (NewName.find('/') != std::string::npos) return TRefusal::Separator;
    return TRefusal::Nul;
}

// For a new name that may lead through folders. The NUL check covers the whole path first, so the
// loop over its parts need not look for one.
std::error_code CheckNewPath(const std::string& NewName) {
    if (!IsNewPath(NewName)) return CheckNewName(NewName);
    if (NewName.find('\0') != std::string::npos) return TRefusal::Nul;
    if (NewName.front() == '/') return TRefusal::LeavesFolder;
    // Kept rather than returned at once, because a ".." further on matters more: "a//../b" has an
    // empty part first, yet is refused as LeavesFolder.
    std::error_code found;
    // The end itself is still a valid begin, so that a "/" at the end counts as an empty last
    // part: "a/" gives "a", then "" at 2, and is refused. Without a further slash, begin becomes
    // size + 1 and the loop ends.
    for (size_t begin = 0; begin <= NewName.size();) {
        size_t slash = NewName.find('/', begin);
        if (slash == std::string::npos) slash = NewName.size();
        const std::string_view part(NewName.data() + begin, slash - begin);
        if (part == "..") return TRefusal::LeavesFolder;  // whatever else is wrong
        if ((part.empty() || part == ".") && !found) found = TRefusal::EmptyFolderName;
        begin = slash + 1;
    }
    return found;
}

// Expects a single name: a '/' is not looked for here. The checks run from characters to ending to
// device name, and the first that fails is the one told.
std::error_code CheckNameRules(TNameRules Rules, const std::string& NewName) {
    // An empty name is let through, as CheckComposedName refuses it; back() further down needs at
    // least one character.
    if (Rules == TNameRules::Posix || NewName.empty()) return {};
    // Unsigned, so that the bytes of UTF-8 characters (0x80 and up) are not taken for negative
    // numbers, and so for control characters.
    for (const unsigned char c : NewName)
        if (c < 0x20 ||
            std::string_view("<>:\"\\|?*").find(static_cast<char>(c)) != std::string_view::npos)
            return TRefusal::ForbiddenCharacter;
    if (NewName.back() == '.' || NewName.back() == ' ') return TRefusal::TrailingDotOrSpace;
    // The part before the first dot, ignoring case and trailing blanks: "nul.txt", "Com1 .x".
    std::string base = NewName.substr(0, NewName.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    // Only ASCII letters are changed, whatever the locale. "nul.tar.gz" is cut to "nul" at its
    // first dot, becomes "NUL" and is refused.
    for (char& c : base)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL")
        return TRefusal::DeviceName;
    // Exactly four characters with a digit from 1 to 9: "com1.txt" is refused, while "COM0" and
    // "COM10" pass.
    if (base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
        base[3] >= '1' && base[3] <= '9')
        return TRefusal::DeviceName;
    return {};
}

// Chooses the reason to tell when a value that the new name needs is missing. Missing is the
// value's key, such as "tag:artist", and Unread the error met while reading it, if any. Other is
// written only for an "exif:" key and otherwise left as it was.
std::error_code MissingValueRefusal(const std::string& Missing, std::error_code Unread,
                                    std::string& Other) {
    // What could not be read at all says so (a missing module, a read error); a file without the
    // value, a damaged one, or no file, gets the value's own refusal.
    // A document that opens only with its password (the reader's own answer for it).
    if (Unread == std::errc(EKEYREJECTED) && Missing.starts_with("pdf:"))
        return TRefusal::DocumentLocked;
    // ENODATA and EINVAL go on to the value's own refusal; another error, say EIO, is returned as
    // it is.
    if (Unread && Unread != std::errc(ENODATA) && Unread != std::errc::invalid_argument)
        return Unread;
    static const std::pair<const char*, TRefusal> kRefusals[] = {
        {"size", TRefusal::NoSize},
        {"ext", TRefusal::NoExtension},
        {"parent", TRefusal::NoParentName},
        {"tag:artist", TRefusal::NoArtistTag},
        {"tag:album", TRefusal::NoAlbumTag},
        {"tag:title", TRefusal::NoTitleTag},
        {"tag:track", TRefusal::NoTrackTag},
        {"tag:year", TRefusal::NoYearTag},
        {"tag:genre", TRefusal::NoGenreTag},
        {"pdf:title", TRefusal::NoDocumentTitle},
        {"pdf:author", TRefusal::NoDocumentAuthor},
        {"pdf:pages", TRefusal::NoPageCount},
    };
    // Keys must match in full; those with a free part after the colon are handled by their prefix
    // below.
    for (const auto& [key, refusal] : kRefusals)
        if (Missing == key) return refusal;
    if (Missing.starts_with("exif:")) {
        // Skips the 5 bytes of "exif:", so "exif:Model" leaves "Model" for the caller to name the
        // tag.
        Other = Missing.substr(5);
        return TRefusal::NoPhotoTag;
    }
    if (Missing.starts_with("hash:")) return TRefusal::NoContent;
    // A key that nothing above knows keeps its read error, here ENODATA or EINVAL, and without one
    // counts as having no content.
    return Unread ? Unread : std::error_code(TRefusal::NoContent);
}

namespace {
// NUL and '/' are refused under either set of rules, as no POSIX name can hold them. The Windows
// set is the one CheckNameRules refuses, and the two must stay alike, or a mended name could still
// be refused.
bool Forbidden(TNameRules Rules, unsigned char C) {
    if (C == 0 || C == '/') return true;
    return Rules == TNameRules::Windows &&
           (C < 0x20 ||
            std::string_view("<>:\"\\|?*").find(static_cast<char>(C)) != std::string_view::npos);
}
}  // namespace

// Puts With in place of each forbidden byte; an empty With just drops them. By the Windows rules
// "a:b?. " with "_" becomes "a_b_. " and then "a_b_". The result can be empty ("..." is), and a
// device name such as "nul" is left alone, so the name still has to be checked afterwards.
void ReplaceInvalid(TNameRules Rules, std::string_view With, std::string& Name) {
    std::string out;
    bool changed = false;
    for (const char c : Name) {
        if (Forbidden(Rules, static_cast<unsigned char>(c))) {
            out.append(With);
            changed = true;
        } else {
            out += c;
        }
    }
    // Done after the replacing, so that an ending brought in by With is trimmed too.
    if (Rules == TNameRules::Windows)
        while (!out.empty() && (out.back() == '.' || out.back() == ' ')) {
            out.pop_back();
            changed = true;
        }
    if (changed) Name.swap(out);
}

// Accepts exactly one UTF-8 character, judged by its lead byte and the form of the bytes after it.
// "é" (C3 A9) has a lead byte for 2 bytes and is 2 long, so it passes; "ab" has one for 1 byte and
// fails.
bool IsReplacement(std::string_view With) {
    if (With.empty() || With.size() > 4) return false;
    const auto first = static_cast<unsigned char>(With[0]);
    // Tested from the highest lead byte down, as each range takes in those above it. A
    // continuation byte (0x80 to 0xBF) in front gives 0, which never equals the size, at least 1
    // here.
    const size_t length = first < 0x80    ? 1
                          : first >= 0xF0 ? 4
                          : first >= 0xE0 ? 3
                          : first >= 0xC0 ? 2
                                          : 0;
    if (length != With.size()) return false;
    // Each byte after the first must have the bits 10 at its top.
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(With[i]) & 0xC0) != 0x80) return false;
    // Tested by the stricter Windows rules whatever the folder's are, so that one replacement
    // suits both. A dot or a space would be trimmed again at the end of a name.
    if (length == 1 &&
        (Forbidden(TNameRules::Windows, first) || first == '.' || first == ' ' || first == 0x7f))
        return false;
    return true;
}

std::string RefusalReason(const std::error_code& Reason) {
    // Compared with the condition, so that EEXIST from a system call matches too and gets words
    // about the new name instead of the system's general ones.
    if (Reason == std::errc::file_exists) return N_("an entry with the new name already exists");
    return Reason.message();
}

// No "/" is put between the two, so Directory must be empty or bring its own at the end.
std::string TEntryOutcome::OldPath() const {
    std::string path;
    path.reserve(Directory.size() + Name.size());
    return path.append(Directory).append(Name);
}

}  // namespace tavrix
