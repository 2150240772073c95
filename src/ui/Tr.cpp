/*
 * Installs up to two catalogues for the default locale, the program's from its resources and Qt's
 * own; one that fails to load is skipped.
 */
#include "Tr.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tavrix {

void InstallTranslations(QCoreApplication& App) {
    const QLocale locale;
    // Owned by App: installing takes no ownership, and lookups need it after this returns.
    auto* own = new QTranslator(&App);
    if (own->load(locale, QStringLiteral("tavrix"), QStringLiteral("_"), QStringLiteral(":/i18n")))
        QCoreApplication::installTranslator(own);
    auto* qt = new QTranslator(&App);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
}

}  // namespace tavrix
