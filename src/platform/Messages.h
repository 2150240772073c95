// The program's messages in the user's language, outside the window (which uses Qt's own
// system): the command line's texts and the engine's words. The catalogues are gettext's
// (po/LANG.po, compiled by msgfmt into LANG/LC_MESSAGES/tavrix.mo); they are read here, not
// through the C library's gettext, so that a language works whether or not the system has
// generated its locale. The language is chosen as gettext chooses it: the first of $LANGUAGE (a
// list, which counts unless the locale is exactly "C" or "POSIX"), $LC_ALL, $LC_MESSAGES and
// $LANG; "C" and "POSIX" mean English, the source. The window chooses its own catalogue by the
// same rule (MessageLanguages).
//
// The catalogue is loaded once, at the start of a program, before any thread is started, and only
// read afterwards.
#pragma once

#include <string>
#include <vector>

namespace tavrix {

// The user's languages, most wanted first ("de_DE.UTF-8" gives "de_DE", then "de"); none for
// English.
std::vector<std::string> MessageLanguages();

// Loads the catalogue of the user's language for Domain from the first of Folders (each holding
// LANG/LC_MESSAGES/DOMAIN.mo) that has one. False when there is none: English.
bool LoadMessages(const std::string& Domain, const std::string& Folders);

// Text in the user's language, or Text itself (English) when the catalogue lacks it.
const char* _(const char* Text);

// What --version prints after the line "PROGRAM VERSION": the copyright, the licence and the
// lines that say it comes without warranty (the last two in the user's language).
std::string VersionNotice();

// Marks Text for the catalogue where it is defined; _ translates it where it is used.
constexpr const char* N_(const char* Text) {
    return Text;
}

}  // namespace tavrix
