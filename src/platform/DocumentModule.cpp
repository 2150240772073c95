// The module that reads a document's title, author and page count with Poppler
// (tavrix-poppler.so), opened by Metadata.cpp the first time a run asks for a {pdf:...}.
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "MetadataModuleAbi.h"
#include "ModuleFileCache.h"

namespace tavrix {

namespace {

// What PDFDocEncoding has at 0x18..0x1f and 0x80..0x9e: breves and carons, bullets, dashes,
// curly quotes, ligatures. Poppler gives a text without a byte-order mark byte for byte as
// Latin-1, where these places are control characters.
constexpr char16_t kDocEncodingLow[8] = {0x02d8, 0x02c7, 0x02c6, 0x02d9,
                                         0x02dd, 0x02db, 0x02da, 0x02dc};
constexpr char16_t kDocEncodingHigh[31] = {
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203a, 0x2212,
    0x2030, 0x201e, 0x201c, 0x201d, 0x2018, 0x2019, 0x201a, 0x2122, 0xfb01, 0xfb02, 0x0141,
    0x0152, 0x0160, 0x0178, 0x017d, 0x0131, 0x0142, 0x0153, 0x0161, 0x017e};

// Text with PDFDocEncoding's own characters where Poppler left their bytes. A text in UTF-16
// has none of these control characters to be taken for them; one that holds any character past
// U+00FF was UTF-16 and is left as it is.
poppler::ustring FromDocEncoding(poppler::ustring Text) {
    for (const auto unit : Text)
        if (unit > 0xff) return Text;
    for (auto& unit : Text) {
        if (unit >= 0x18 && unit <= 0x1f)
            unit = kDocEncodingLow[unit - 0x18];
        else if (unit >= 0x80 && unit <= 0x9e)
            unit = kDocEncodingHigh[unit - 0x80];
    }
    return Text;
}

std::string Utf8(const poppler::ustring& Original) {
    const poppler::byte_array bytes = FromDocEncoding(Original).to_utf8();
    std::string out(bytes.begin(), bytes.end());
    // Without the blanks and NULs around it.
    const size_t first = out.find_first_not_of(std::string(" \t\r\n\0", 5));
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(std::string(" \t\r\n\0", 5)) - first + 1);
}

// The smallest document: one empty page.
constexpr char kEmptyDocument[] =
    "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type /Pages "
    "/Kids [3 0 R] /Count 1 >>\nendobj\n3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 1] "
    ">>\nendobj\nxref\n0 4\n0000000000 65535 f \n0000000009 00000 n \n0000000058 00000 n "
    "\n0000000115 00000 n \ntrailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n182\n%%EOF\n";

// A small document is read whole, at once: Poppler reads a file in pieces of 256 bytes, each a
// system call, through a path of its own (here /proc/self/fd/N, a look-up in /proc each time),
// which cost more than a small document's parsing. A larger one is read as Poppler reads it,
// only the parts it needs.
constexpr off_t kReadWhole = 64 * 1024;

// The document open as Fd (St: its fstat); Bytes holds it when it is read whole, and must outlive
// it.
poppler::document* Load(int Fd, const struct stat& St, std::string& Bytes) {
    if (S_ISREG(St.st_mode) && St.st_size > 0 && St.st_size <= kReadWhole) {
        Bytes.resize(static_cast<size_t>(St.st_size));
        size_t have = 0;
        while (have < Bytes.size()) {
            const ssize_t got =
                pread(Fd, Bytes.data() + have, Bytes.size() - have, static_cast<off_t>(have));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;  // shorter than it was a moment ago: what is there
            have += static_cast<size_t>(got);
        }
        if (have == 0) return nullptr;
        return poppler::document::load_from_raw_data(Bytes.data(), static_cast<int>(have));
    }
    return poppler::document::load_from_file("/proc/self/fd/" + std::to_string(Fd));
}

// Every field ("title", "author", "pages") of the PDF open as Fd that it has.
void ReadFields(int Fd, const struct stat& St, std::map<std::string, std::string>& Values) {
    static std::once_flag ready;
    std::call_once(ready, [] {
        // Poppler's complaints about a damaged file go nowhere: the run says what it could not
        // read.
        poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
        // Poppler sets up its global state with the first open document and tears it down with
        // the last (three quarters of a millisecond each time): one that stays open keeps it.
        static const std::unique_ptr<poppler::document> keep(poppler::document::load_from_raw_data(
            kEmptyDocument, static_cast<int>(sizeof kEmptyDocument - 1)));
    });
    std::string bytes;
    const std::unique_ptr<poppler::document> document(Load(Fd, St, bytes));
    if (!document) return;
    if (document->is_locked()) {
        Values["locked"] = "yes";  // no field a pattern can name
        return;
    }
    Values["title"] = Utf8(document->get_title());
    Values["author"] = Utf8(document->get_author());
    if (const int pages = document->pages(); pages > 0) Values["pages"] = std::to_string(pages);
}

TModuleFileCache gLast;

}  // namespace

}  // namespace tavrix

// The module's one entry ("pdf:FIELD"; MetadataModuleAbi.h).
extern "C" __attribute__((visibility("default"))) int tavrix_read_value(int Fd, const char* Key,
                                                                        TavrixPutValue Put,
                                                                        void* Sink, TavrixStopped,
                                                                        void*) {
    const std::string key(Key);
    if (!key.starts_with("pdf:")) return EINVAL;
    try {
        std::string value;
        const auto read = [Fd](auto& Values, const struct stat& St) {
            tavrix::ReadFields(Fd, St, Values);
        };
        if (!tavrix::gLast.Get(Fd, key.substr(4), value, read)) {
            // A locked document: EKEYREJECTED, which nothing else answers, so that the run can
            // say why (the file may well have a title).
            std::string locked;
            return tavrix::gLast.Get(Fd, "locked", locked, read) ? EKEYREJECTED : ENODATA;
        }
        Put(Sink, value.data(), value.size());
        return 0;
    } catch (const std::exception&) {
        return ENODATA;
    }
}
