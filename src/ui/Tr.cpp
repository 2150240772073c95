#include "Tr.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "platform/Messages.h"

namespace tavrix {

namespace {

// Installs the first catalogue Name_LANGUAGE in Folder for the user's languages, most wanted
// first.
void InstallFirst(QCoreApplication& App, const QString& Name, const QString& Folder) {
    auto* translator = new QTranslator(&App);
    for (const std::string& language : MessageLanguages()) {
        if (translator->load(Name + QLatin1Char('_') + QString::fromStdString(language), Folder)) {
            QCoreApplication::installTranslator(translator);
            return;
        }
    }
    delete translator;
}

}  // namespace

void InstallTranslations(QCoreApplication& App) {
    // The languages as the command line and gettext's programs choose them (LANGUAGE counts
    // unless the locale is C or POSIX), not Qt's own choice, which reads LANGUAGE under C too.
    InstallFirst(App, QStringLiteral("tavrix"), QStringLiteral(":/i18n"));
    InstallFirst(App, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

}  // namespace tavrix
