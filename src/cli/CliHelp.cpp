// tavrix-cli's --help: its texts, in the order they are shown, and their lines fitted to a
// terminal of 80 columns in whichever language.
#include "CliOptions.h"

#include "CliText.h"
#include "platform/Messages.h"

#include <algorithm>
#include <string_view>

namespace tavrix {

// The first part of the help, so it has no blank line in front. The lines with "or:" are not taken
// for options by ContinuationIndent, and a long translation of one goes on at its own two blanks.
const char* const kCliUsage =
    N_("Usage: tavrix-cli [OPTION]... FOLDER OLD_PATTERN NEW_PATTERN\n"
       "  or:  tavrix-cli [OPTION]... --undo [RUN_ID]\n"
       "  or:  tavrix-cli --runs\n");

// Follows the usage lines directly, without a blank line between. The layout matters to
// FitHelpLines: an option begins after two or six blanks and its description goes on at column 20,
// and a translation must keep this or its broken lines will not align. The backslashes are doubled
// so that the reader sees \0 as two characters; a real zero byte would end the string there, and
// the rest of the help would be lost.
const char* const kCliHelp =
    N_("Renames every file and folder in FOLDER whose name matches OLD_PATTERN.\n"
       "\n"
       "In OLD_PATTERN '*' stands for any run of characters and '?' for exactly one;\n"
       "letters match regardless of case. In NEW_PATTERN {$1}, {$2}, ... stand for what\n"
       "the first, second, ... '*' matched. Every match inside a name is replaced; the\n"
       "rest of the name is kept. An existing file or folder is never replaced: such a\n"
       "rename is skipped. Put both patterns in single quotes, so that the shell leaves\n"
       "them alone.\n"
       "\n"
       "  -r, --subfolders  include all subfolders (folders whose names begin with '.'\n"
       "                    and symbolic links are never entered)\n"
       "  -n, --dry-run     rename nothing; print 'old path -> new name' for each\n"
       "                    planned rename\n"
       "  -q, --quiet       print no entries, only problems and the finished line\n"
       "  -v, --verbose     also print the entries that matched but keep their name\n"
       "  -0, --null        for scripts: every outcome as STATUS\\0OLD PATH\\0NEW NAME\\0\n"
       "                    on stdout (STATUS: renamed, skipped, unchanged or\n"
       "                    unreadable), exact bytes, nothing else on stdout\n"
       "      --json        for scripts: one JSON object a line for every outcome,\n"
       "                    {\"status\", \"path\", \"new\", \"reason\"}, then {\"finished\":\n"
       "                    true, ... counts}; a byte that is not part of valid UTF-8\n"
       "                    is written as the lone surrogate \\udcXX (Python:\n"
       "                    json.loads, then os.fsencode gives the exact bytes back)\n"
       "      --undo [RUN_ID]  take back the latest run that has not been undone yet,\n"
       "                    or the run RUN_ID: every entry it renamed gets its old name\n"
       "                    back (never replacing anything); prints each restored path,\n"
       "                    then \"Undone! Restored N files.\"; -q, -0 and --json work as\n"
       "                    for a run; a stopped undo leaves the run partly undone, and\n"
       "                    the next --undo goes on with the rest\n"
       "      --runs        list the journaled runs, newest first: id, start (UTC),\n"
       "                    entries renamed, running, not / partly (N of M) / undone,\n"
       "                    folder, patterns\n"
       "      --no-journal  keep no journal of this run or undo: it cannot be undone\n"
       "  -h, --help        show this text\n"
       "      --version     show the version\n"
       "\n"
       "Each renamed entry's old full path is printed, one a line; the run ends with\n"
       "\"Finished! Found and Renamed N files.\". An entry whose new name is its old name\n"
       "is left alone and not counted. Control characters in names are printed as\n"
       "escapes (\\n, \\x1b, ...), and so are invisible and direction-changing ones\n"
       "(\\u200b, \\u202e, ...). On stderr, one line for each rename that is skipped and\n"
       "each folder that cannot be read, then a count of both:\n"
       "  skipped: PATH -> NEW NAME: reason\n"
       "  skipped: PATH: reason           (an entry that got no new name)\n"
       "  unreadable: FOLDER: reason\n"
       "Ctrl-C, SIGTERM and SIGHUP stop after the entry in hand; the finished line is\n"
       "still printed.\n"
       "\n"
       "Every run but a dry run is journaled before each rename, in\n"
       "$XDG_STATE_HOME/tavrix/runs (~/.local/state/tavrix/runs when XDG_STATE_HOME is\n"
       "not set), so that it can be undone, also after a crash; the last 50 journals\n"
       "are kept. An undo is journaled too: undo it with --undo and its RUN_ID.\n"
       "\n"
       "Exit status:\n"
       "  0  every matching entry went through\n"
       "  1  the folder cannot be used; the help or the version could not be written\n"
       "  2  wrong arguments\n"
       "  3  some entries were skipped or folders could not be read\n"
       "  4  the list could not be written (the run stops after the entry in hand)\n"
       "  128 + N  stopped by signal N (130 Ctrl-C, 129 SIGHUP, 143 SIGTERM)\n"
       "With --undo: 0 every entry was restored; 1 nothing to undo, or no such run;\n"
       "3 some entries could not be restored.\n"
       "\n"
       "Example: tavrix-cli ~/Photos 'IMG*-*.JPG' 'IMG{$2}--{$1}.JPG'\n");

// Opens with a newline, as the later parts do, because each part ends with just one newline and
// the blank line between two parts has to come from the next. Its descriptions keep to column 20,
// like those of the main list.
const char* const kCliListHelp =
    N_("\n"
       "A list of entries instead of a FOLDER:\n"
       "  tavrix-cli [OPTION]... --from FILE OLD_PATTERN NEW_PATTERN\n"
       "      --from FILE   rename the entries listed in FILE, one path a line ('-':\n"
       "                    standard input): each one whose name matches\n"
       "                    OLD_PATTERN, in its own folder; an entry listed twice\n"
       "                    counts once, a listed folder is renamed but not entered,\n"
       "                    a path that cannot be reached is skipped\n"
       "      --from0 FILE  the same with paths separated by NUL bytes (find -print0)\n");

// Holds two layouts: options with their descriptions at column 20, and tokens, which begin with
// two blanks and a brace, with theirs at column 16. ContinuationIndent tells them apart by these
// first characters alone. The percent signs stand single because CliHelpText appends the text as
// it is and does not pass it through Format.
const char* const kCliExtendedHelp =
    N_("\n"
       "The extended mode (off unless asked for; without it every pattern means what it\n"
       "says above):\n"
       "  -x, --extended    tokens in NEW_PATTERN, below\n"
       "      --regex       OLD_PATTERN is a regular expression (PCRE2), matched\n"
       "                    against the name alone, ignoring case; every match is\n"
       "                    replaced (implies -x)\n"
       "      --case-sensitive  the regular expression matches letters in their case\n"
       "                    only\n"
       "      --start N     the number {#} gives the first entry (default 1; at most\n"
       "                    10^15 either way)\n"
       "      --step N      added for each following entry (default 1; at most 10^9\n"
       "                    either way)\n"
       "      --sort KEY    the order {#} numbers each folder's entries in: name\n"
       "                    (natural order, img2 before img10; the default), mtime,\n"
       "                    size, date (capture date) or any value below (tag:track,\n"
       "                    exif:Exif.Image.Model, pdf:title, ...); entries without it\n"
       "                    come last; folders in natural order\n"
       "      --descending  that order backwards\n"
       "      --counter-per-folder  {#} starts again in each folder\n"
       "Tokens in NEW_PATTERN, with an example each (OLD_PATTERN, NEW_PATTERN: old ->\n"
       "new):\n"
       "  {$1} .. {$N}  what the N-th '*' (group) matched '*-*' '{$2}-{$1}': a-b -> b-a\n"
       "  {$0}          the whole match '*.txt' 'old {$0}': a.txt -> old a.txt\n"
       "  {$name}       a named group of --regex '(?<n>\\d+)' 'no{$n}': a7 -> ano7\n"
       "  {$1:upper}, {$1:lower}, {$1:title}  the capture in other case (any letters;\n"
       "                bytes that are not UTF-8 stay) '*.JPG' '{$1:title}.jpg': MY\n"
       "                DOG.JPG -> My Dog.jpg\n"
       "  {#}, {#:3}    the entry's number, at least 3 digits 'img*' 'photo_{#:3}':\n"
       "                imgA -> photo_001 (a negative number's sign comes before its\n"
       "                digits: -005)\n"
       "  {mtime}, {mtime:FORMAT}  the modification time (strftime; default %Y-%m-%d)\n"
       "                '*.txt' '{mtime}_{$1}.txt': a.txt -> 2024-07-09_a.txt\n"
       "  {date}, {date:FORMAT}  a photo's or video's capture date (EXIF; MP4 and MOV:\n"
       "                the movie header) '*.jpg' '{date:%Y-%m-%d}_{#:3}.jpg' ->\n"
       "                2024-07-09_001.jpg\n"
       "  {size}        the file's size in bytes '*' '{size}_{$1}': a.txt -> 1234_a.txt\n"
       "  {ext}, {stem} the extension without its dot, and the name before it\n"
       "                '*' '{stem}-v2.{ext}': a.tar.gz -> a.tar-v2.gz\n"
       "  {parent}      the name of the entry's folder '*.jpg' '{parent}_{$1}.jpg':\n"
       "                a.jpg -> Rome_a.jpg\n"
       "  {uuid}        a random id (version 4) '*.txt' '{uuid}.txt' ->\n"
       "                0f8fad5b-d9cb-469f-...txt\n"
       "  {exif:KEY}    any Exif, IPTC or XMP value as Exiv2 prints it '*.jpg'\n"
       "                '{exif:Exif.Image.Model}_{$1}.jpg' -> Canon EOS 5D_a.jpg\n"
       "  {tag:artist}, {tag:album}, {tag:title}, {tag:track}, {tag:year}, {tag:genre}\n"
       "                a song's tags (MP3, FLAC, Ogg, Opus, M4A); {tag:track:2} at\n"
       "                least 2 digits '*.mp3' '{tag:track:2} {tag:title}.mp3' -> 07\n"
       "                Waterloo.mp3\n"
       "  {pdf:title}, {pdf:author}, {pdf:pages}  a PDF's title, author and page count\n"
       "                '*.pdf' '{pdf:author} - {pdf:title}.pdf' -> Jane Roe -\n"
       "                Report.pdf\n"
       "  {hash:sha256}, {hash:md5}, {hash:xxh64}  the content's hash in hex;\n"
       "                {hash:sha256:8} its first 8 digits '*' '{hash:md5:8}_{$1}' ->\n"
       "                5d41402a_a.txt\n"
       "  {{, }}        a literal brace\n"
       "Any other token is an error, shown with its place, before anything is renamed.\n"
       "An entry without the value a token needs is skipped with the reason (\"it has no\n"
       "artist tag\"), never half named; in values, \"/\" and control characters become\n"
       "\"_\".\n");

const char* const kCliTransformsHelp =
    N_("\n"
       "Several rules in a row: tavrix-cli -x FOLDER OLD1 NEW1 [OLD2 NEW2]... The first\n"
       "pair chooses the entries and names them; each following pair is applied to the\n"
       "name the one before made (a pair whose OLD does not match leaves it). --regex\n"
       "makes every OLD a regular expression; {#} and the other tokens of the entry\n"
       "mean the same in every step; only the last name is planned, shown and\n"
       "journaled.\n"
       "  tavrix-cli -x ~/Photos '*.JPG' '{$1}.jpg' 'IMG_*' 'holiday_{$1}'\n"
       "\n"
       "Modifiers of a capture change its text; they chain, left to right\n"
       "({$1:trim:lower:ascii}):\n"
       "  :upper, :lower, :title  the case, as above\n"
       "  :ascii        spelled in ASCII: accents go, ligatures and letters like\n"
       "                \u00df are spelled out, other scripts are written in Latin\n"
       "                letters\n"
       "                '*' '{$1:ascii}': Cr\u00e8me Br\u00fbl\u00e9e -> Creme Brulee\n"
       "  :trim         without blanks at both ends '*-*' '{$1:trim}-{$2}': a -b -> a-b\n"
       "  :nfc, :nfd    in Unicode's composed or decomposed form\n"
       "\n"
       "Presets keep the patterns and options of a run under a plain NAME, as text\n"
       "files in $XDG_CONFIG_HOME/tavrix/presets (~/.config/tavrix/presets); a damaged\n"
       "one is refused with its line, and nothing is renamed:\n"
       "      --save-preset NAME  save the patterns and options given (no FOLDER)\n"
       "      --preset NAME FOLDER  use them on FOLDER; options given too win\n"
       "      --presets     list the presets with their patterns\n"
       "      --delete-preset NAME  delete one\n"
       "      --again RUN_ID FOLDER  use the patterns and options of a journaled run\n"
       "  tavrix-cli -x --save-preset trip '*.JPG' '{$1}.jpg'\n"
       "  tavrix-cli --preset trip ~/Trip\n"
       "\n"
       "Choosing what is renamed (with and without -x):\n"
       "      --files-only  rename files only; --folders-only  rename folders only\n"
       "      --max-depth N  with -r, walk folders at most N levels below FOLDER\n"
       "                    (0: FOLDER alone)\n"
       "      --hidden      also walk folders whose names begin with '.'\n"
       "      --exclude GLOB  neither rename nor enter an entry whose name matches\n"
       "                    GLOB (like OLD_PATTERN; repeatable)\n"
       "      --replace-invalid CHAR  replace what the file system cannot hold\n"
       "                    in a name ('/' everywhere; : ? * etc. on exFAT, NTFS,\n"
       "                    FAT, SMB, where a trailing dot or space is dropped)\n"
       "                    instead of skipping the entry\n"
       "With -x:\n"
       "      --on-conflict skip|suffix  a new name that is taken is skipped\n"
       "                    (the default) or gets ' (2)', ' (3)', ... before its\n"
       "                    extension, as the dry run shows\n"
       "      --counter-per-name  {#} counts on its own for each new name without it\n"
       "  tavrix-cli -x --counter-per-name ~/P '*.jpg' '{date:%Y-%m-%d}_{#:3}.jpg'\n");

const char* const kCliEditHelp =
    N_("\n"
       "Names typed in a text editor: tavrix-cli --edit FOLDER [OLD_PATTERN]\n"
       "      --edit        write the entries OLD_PATTERN chooses (all without it; -r\n"
       "                    and the extended mode's options apply) to a private\n"
       "                    temporary file, one \"NUMBER<tab>PATH\" a line, and open it\n"
       "                    in $VISUAL, else $EDITOR, else sensible-editor; when the\n"
       "                    editor exits with 0, each changed name renames its entry\n"
       "                    (a line deleted or commented out with '#' changes\n"
       "                    nothing); names are escaped as above and \\ is \\\\; swaps\n"
       "                    and cycles are planned, -n shows the plan, the run is\n"
       "                    journaled; a number twice, one not given out or a line\n"
       "                    that cannot be read renames nothing; a '/' in a new name\n"
       "                    moves the entry into a folder below its own (below)\n"
       "      --yes         --edit on a terminal: rename without showing the plan and\n"
       "                    asking first\n");

// The option's name is too long for its description to start at column 20, so that starts at
// column 23, while the lines after it return to 20. ContinuationIndent gives 20 in such cases too,
// so a line that FitHelpLines breaks lines up with the ones written by hand.
const char* const kCliSidecarHelp =
    N_("\n"
       "Files that go with an entry (with -x):\n"
       "      --with-sidecars  the files beside an entry named after it, with one more\n"
       "                    extension after its name or in place of its extension\n"
       "                    (IMG_1.CR2, IMG_1.xmp, IMG_1.JPG.xmp beside IMG_1.JPG),\n"
       "                    take its new name with their own extensions: with\n"
       "                    2024_001.jpg they become 2024_001.CR2, 2024_001.xmp and\n"
       "                    2024_001.jpg.xmp; they move with it or not at all, and\n"
       "                    an entry that matches OLD_PATTERN but belongs with an\n"
       "                    earlier one moves in that one's group, with no number\n"
       "  tavrix-cli -x --with-sidecars ~/P '*.JPG' '{date:%Y-%m-%d}_{#:3}.jpg'\n");

// The last part; CliHelpText adds a blank line and the two contact lines after it. The rule that a
// new name leads only into folders below the entry's own is the one EditNames checks for the
// edited list.
const char* const kCliFoldersHelp =
    N_("\n"
       "New names with '/' (with -x, and in --edit's list) move each entry into that\n"
       "folder below its own folder, making the folders that are missing:\n"
       "  tavrix-cli -x ~/Photos '*.jpg' '{date:%Y}/{date:%m}/{$0}'\n"
       "A name that begins with '/' or holds '..' or an empty folder name, and a\n"
       "symbolic link on the way, are refused; nothing is ever replaced, and two\n"
       "entries given one name in the new folder are a clash like any other. The dry\n"
       "run lists the folders it would make; --undo moves the entries back and removes\n"
       "the folders the run made once they are empty again.\n");

namespace {

// Columns of Line: its characters (UTF-8 sequences), each of ours one column wide.
size_t Columns(std::string_view Line) {
    // Counts the bytes that begin a character and passes over the continuation bytes, which have
    // the form 10xxxxxx. "Crème" is six bytes but five columns. Characters that a terminal draws
    // two columns wide, or with no width, would be counted wrongly, so the help texts and their
    // translations must do without them.
    return static_cast<size_t>(std::count_if(Line.begin(), Line.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Where a help line that goes on in the next one continues: under the description of an option
// ("  -r, --subfolders  ...", column 20) or of a token ("  {#}, {#:3}    ...", column 16), else
// at the line's own indentation.
size_t ContinuationIndent(std::string_view Line) {
    // Looking backwards from place 0 can only find the text at the very start, so this is a test
    // for a prefix. Two blanks stand before a short option, six before one that has only a long
    // name.
    if (Line.rfind("  -", 0) == 0 || Line.rfind("      --", 0) == 0) return 20;
    if (Line.rfind("  {", 0) == 0 || Line.rfind("  :", 0) == 0) return 16;
    // An empty or blank line has no character to align with and gets 0. A line that already
    // continues a description, with 16 or 20 blanks in front, keeps that column through this case.
    return Line.find_first_not_of(' ') == std::string_view::npos ? 0 : Line.find_first_not_of(' ');
}

}  // namespace

// Goes through Text line by line: a line of at most Width columns passes unchanged, and a longer
// one is broken at blanks, its rest set under the column ContinuationIndent gives. Short lines are
// never joined, so a break made by hand stays where it is.
std::string FitHelpLines(std::string_view Text, size_t Width) {
    std::string out;
    size_t from = 0;
    while (from < Text.size()) {
        const size_t newline = Text.find('\n', from);
        const size_t end = newline == std::string_view::npos ? Text.size() : newline;
        std::string line(Text.substr(from, end - from));
        // A last line without a newline puts from at the end of the text, which ends the loop.
        from = newline == std::string_view::npos ? end : end + 1;
        // Taken once from the whole line, before any break. The pieces that follow begin with
        // blanks and no longer show that they belong to an option or token, so they must reuse
        // this value.
        const size_t indent = ContinuationIndent(line);
        // Each pass puts out one piece and goes on with the rest. It comes to an end because next
        // lies at least two bytes past indent, so the new line is shorter than the old one even
        // with its indentation. An option line of 90 ASCII characters with its last fitting blank
        // at 79 leaves ten characters, which become a line of 30 columns.
        while (Columns(line) > Width) {
            // The last blank after a word, past the indentation, with at most Width columns
            // before it.
            size_t cut = std::string::npos;
            size_t columns = 0;  // of line[0, i)
            // i counts bytes and columns counts characters, so the limit holds for accented text
            // too. A blank with exactly Width columns before it still counts: at Width 80 the
            // piece may fill all 80 columns, as the blank itself is not printed.
            for (size_t i = 0; i < line.size() && columns <= Width; ++i) {
                // Later finds overwrite earlier ones, so the last fitting blank wins. Only the
                // first blank of a run is taken, which leaves no blanks at the end of the piece.
                // Since i is greater than indent, i - 1 is never below 0, and an option's name is
                // not parted from its description by a break before column 20.
                if (line[i] == ' ' && i > indent && line[i - 1] != ' ') cut = i;
                if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++columns;
            }
            // Also reached when Width is not greater than indent: the scan then ends before any
            // blank can qualify, and each word gets a line of its own.
            if (cut == std::string::npos) {
                // A word longer than the line: it stands on a line of its own.
                const size_t word = line.find_first_not_of(' ', indent);
                // Cuts after the long word instead of inside it, so an address can still be copied
                // whole. When no blank follows, cut stays npos.
                cut = word == std::string::npos ? word : line.find(' ', word);
            }
            const size_t next = cut == std::string::npos ? cut : line.find_first_not_of(' ', cut);
            // Nothing but blanks, or nothing at all, comes after the cut. Breaking would give an
            // empty line, so the line stays as it is, even if it is too long.
            if (next == std::string::npos) break;
            // The blanks between cut and next are dropped; the newline and the new indentation
            // take their place. With Width 10, "aaaa bbbb cccc" is cut at 9 and gives "aaaa bbbb",
            // then "cccc".
            out.append(line, 0, cut) += '\n';
            line = std::string(indent, ' ') + line.substr(next);
        }
        out += line;
        // The newline is put back only where Text had one, so a text without a final newline does
        // not gain one.
        if (newline != std::string_view::npos) out += '\n';
    }
    return out;
}

// Joins the parts in the order they are shown, each looked up in the user's language on its own.
// The fitting comes last, over the finished text, because only then are the translated words and
// the filled-in addresses there to be measured.
std::string CliHelpText() {
    std::string text;
    for (const char* part : {kCliUsage, kCliHelp, kCliListHelp, kCliExtendedHelp,
                             kCliTransformsHelp, kCliEditHelp, kCliSidecarHelp, kCliFoldersHelp})
        text += _(part);
    // The last part ends its own line, so this newline makes a blank line before the contact
    // lines.
    text += "\n";
    // The address is filled in through %s and so stays out of the translated text: it can change
    // without touching a translation. The translation has to keep the %s.
    text += Format(_("Report bugs to: %s\n"), "<support@tavrix.example.org>");
    text += Format(_("Tavrix home page: %s\n"), "<https://tavrix.example.org/software/tavrix/>");
    // Lines longer than a terminal of 80 columns, in whichever language, go on in the next.
    return FitHelpLines(text, 80);
}

}  // namespace tavrix
