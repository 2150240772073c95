// The window's texts go through Qt's translation system, all under one context, "Tavrix": the
// English text in the code is the source and the default; translations/tavrix_LANG.ts hold the
// other languages, built into the program and chosen by the desktop's locale (main.cpp).
// A test (tests/ui/translations_test.py) checks that every text given to Tr, or marked with
// QT_TRANSLATE_NOOP("Tavrix", ...) for later, has a translation in every catalogue.
#pragma once

#include <QCoreApplication>
#include <QString>

class QCoreApplication;

namespace tavrix {

// Installs the catalogue of the user's language (platform/Messages.h: LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG, as gettext reads them), when there is one, and Qt's own for its boxes and
// buttons; English, the source, needs none.
void InstallTranslations(QCoreApplication& App);

// N, when given, is the count of a text with "%n", which a catalogue can word by number ("1
// Datei", "2 Dateien"); the English source stays as it is for every count.
inline QString Tr(const char* Source, int N = -1) {
    return QCoreApplication::translate("Tavrix", Source, nullptr, N);
}

}  // namespace tavrix
