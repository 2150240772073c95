// The module that reads a document's title, author and page count with Poppler
// (tavrix-poppler.so), opened by Metadata.cpp the first time a run asks for a {pdf:...}.
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>

#include <cerrno>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include "MetadataModuleAbi.h"

namespace tavrix {

namespace {

std::string Utf8(const poppler::ustring& Text) {
    const poppler::byte_array bytes = Text.to_utf8();
    std::string out(bytes.begin(), bytes.end());
    // Without the blanks and NULs around it.
    const size_t first = out.find_first_not_of(std::string(" \t\r\n\0", 5));
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(std::string(" \t\r\n\0", 5)) - first + 1);
}

// Field ("title", "author", "pages") of the PDF open as Fd, or "".
std::string ReadField(int Fd, const std::string& Field) {
    // Poppler's complaints about a damaged file go nowhere: the run says what it could not read.
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
    });
    const std::unique_ptr<poppler::document> document(
        poppler::document::load_from_file("/proc/self/fd/" + std::to_string(Fd)));
    if (!document || document->is_locked()) return {};
    if (Field == "title") return Utf8(document->get_title());
    if (Field == "author") return Utf8(document->get_author());
    if (Field == "pages") {
        const int pages = document->pages();
        return pages > 0 ? std::to_string(pages) : std::string();
    }
    return {};
}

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
        const std::string value = tavrix::ReadField(Fd, key.substr(4));
        if (value.empty()) return ENODATA;
        Put(Sink, value.data(), value.size());
        return 0;
    } catch (const std::exception&) {
        return ENODATA;
    }
}
