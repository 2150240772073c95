#include "Messages.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace tavrix {

namespace {

// The loaded catalogue: English text -> translation, both kept in the file's bytes.
struct TCatalogue {
    // Must stay unchanged while Translations is in use: the map's values point into this buffer.
    // The keys are copies.
    std::string Bytes;
    std::unordered_map<std::string, const char*> Translations;
};

TCatalogue& Catalogue() {
    static TCatalogue catalogue;
    return catalogue;
}

// Reads a 32-bit number of the .mo file in its byte order.
bool Word(const std::string& Bytes, size_t At, bool Swap, uint32_t& Value) {
    if (At + 4 > Bytes.size()) return false;
    std::memcpy(&Value, Bytes.data() + At, 4);
    if (Swap) Value = __builtin_bswap32(Value);
    return true;
}

// Parses a .mo file (GNU gettext's format: a header, then two tables of length and offset).
bool Parse(TCatalogue& C) {
    const std::string& b = C.Bytes;
    uint32_t magic = 0;
    if (!Word(b, 0, false, magic)) return false;
    // The magic number read with its bytes reversed: the file was written in the other byte order,
    // so every later number is swapped.
    const bool swap = magic == 0xde120495u;
    if (magic != 0x950412deu && !swap) return false;
    uint32_t count = 0, originals = 0, translations = 0;
    if (!Word(b, 8, swap, count) || !Word(b, 12, swap, originals) ||
        !Word(b, 16, swap, translations))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t oLength = 0, oOffset = 0, tLength = 0, tOffset = 0;
        if (!Word(b, originals + 8u * i, swap, oLength) ||
            !Word(b, originals + 8u * i + 4, swap, oOffset) ||
            !Word(b, translations + 8u * i, swap, tLength) ||
            !Word(b, translations + 8u * i + 4, swap, tOffset))
            return false;
        // >= rather than >, so that the byte behind each text, its terminating zero, lies in the
        // file too: offset 100 with length 5 needs at least 106 bytes.
        if (static_cast<size_t>(oOffset) + oLength >= b.size() ||
            static_cast<size_t>(tOffset) + tLength >= b.size())
            return false;
        if (oLength == 0) continue;  // the header
        C.Translations.emplace(std::string(b.data() + oOffset, oLength), b.data() + tOffset);
    }
    return true;
}

}  // namespace

std::vector<std::string> MessageLanguages() {
    const char* locale = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            locale = value;
            break;
        }
    }
    // As gettext: the list in LANGUAGE counts unless the locale is exactly "C" or "POSIX" (or none
    // is set, which is "C"); "C.UTF-8" is a locale of its own, whose own language is English.
    if (locale == nullptr || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0)
        return {};
    std::string wanted = locale;
    if (const char* list = std::getenv("LANGUAGE"); list != nullptr && *list != '\0')
        wanted = std::string(list) + ":" + wanted;
    std::vector<std::string> languages;
    std::istringstream parts(wanted);
    for (std::string part; std::getline(parts, part, ':');) {
        part = part.substr(0, part.find_first_of(".@"));
        if (part.empty() || part == "C" || part == "POSIX") continue;
        languages.push_back(part);
        if (const size_t underscore = part.find('_'); underscore != std::string::npos)
            languages.push_back(part.substr(0, underscore));
    }
    return languages;
}

bool LoadMessages(const std::string& Domain, const std::string& Folders) {
    Catalogue() = TCatalogue();  // English, unless a catalogue is found
    for (const std::string& language : MessageLanguages()) {
        std::istringstream folders(Folders);
        for (std::string folder; std::getline(folders, folder, ':');) {
            std::ifstream file(folder + "/" + language + "/LC_MESSAGES/" + Domain + ".mo",
                               std::ios::binary);
            if (!file) continue;
            TCatalogue& c = Catalogue();
            c.Bytes.assign(std::istreambuf_iterator<char>(file), {});
            c.Translations.clear();
            if (Parse(c)) return true;
            c.Translations.clear();
        }
    }
    return false;
}

std::string VersionNotice() {
    return std::string(
               "Copyright (C) 2026 The Tavrix developers\n"
               "License MIT (Expat): <https://spdx.org/licenses/MIT.html>\n") +
           _("This is free software: you are free to change and redistribute it.\n"
             "There is NO WARRANTY, to the extent permitted by law.\n");
}

const char* _(const char* Text) {
    const TCatalogue& c = Catalogue();
    // Without a catalogue this returns before a std::string key is built for the look-up.
    if (c.Translations.empty()) return Text;
    const auto it = c.Translations.find(Text);
    // An empty translation counts as missing, so the English text is shown instead of nothing.
    return it == c.Translations.end() || *it->second == '\0' ? Text : it->second;
}

}  // namespace tavrix
