// The program's messages in the user's language, outside the window (which uses Qt's own
// system): the command line's texts and the engine's words. The catalogues are gettext's
// (po/LANG.po, compiled by msgfmt into LANG/LC_MESSAGES/tavrix.mo); they are read here, not
// through the C library's gettext, so that a language works whether or not the system has
// generated its locale. The language is the first of $LANGUAGE (a list, when a locale is set at
// all), $LC_ALL, $LC_MESSAGES and $LANG; "C" and "POSIX" mean English, the source.
//
// The catalogue is loaded once, at the start of a program, before any thread is started, and only
// read afterwards.
#pragma once

#include <string>

namespace tavrix {

// Loads the catalogue of the user's language for Domain from the first of Folders (each holding
// LANG/LC_MESSAGES/DOMAIN.mo) that has one. False when there is none: English.
bool LoadMessages(const std::string& Domain, const std::string& Folders);

// Text in the user's language, or Text itself (English) when the catalogue lacks it.
const char* _(const char* Text);

// Marks Text for the catalogue where it is defined; _ translates it where it is used.
constexpr const char* N_(const char* Text) {
    return Text;
}

}  // namespace tavrix
