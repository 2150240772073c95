// Program start: the application titled "Tavrix", the main window, the event loop.
//
//   tavrix [FOLDER]      opens on FOLDER (any bytes), or on the current folder
//   tavrix --help | --version
#include <QApplication>
#include <QCommandLineParser>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Dialogs.h"
#include "Tr.h"
#include "platform/Messages.h"
#include "uMain.h"

namespace {

// The last line of defence: an exception that escapes a handler is shown, and the program goes on.
class TApplication : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* Receiver, QEvent* Event) override {
        try {
            return QApplication::notify(Receiver, Event);
        } catch (...) {
            tavrix::ShowCurrentException(activeWindow());
        }
        return false;
    }
};

// The FOLDER argument as the bytes the shell gave (Qt's own arguments are gone from argv by
// now): the first argument that is no option, or the one after "--". Empty when there is none.
std::string FolderArgument(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return i + 1 < argc ? argv[i + 1] : "";
        if (argv[i][0] != '-') return argv[i];
    }
    return {};
}

// Whether the command line only asks for the help or the version: answered without a display.
bool OnlyAsks(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return false;
        for (const char* option : {"-h", "--help", "--help-all", "--version"})
            if (std::strcmp(argv[i], option) == 0) return true;
    }
    return false;
}

// Sets App up (name, languages) and reads the command line: --help, --version and unknown
// options end the program here. Returns the exit status to end with, or -1 to go on.
int ReadCommandLine(QCoreApplication& App) {
    QCoreApplication::setApplicationName(QStringLiteral("Tavrix"));
    tavrix::InstallTranslations(App);  // the desktop's language, when Tavrix speaks it
    // The engine's words (the reasons of skipped entries) from the command line's catalogues.
    const QString bin = QCoreApplication::applicationDirPath();
    tavrix::LoadMessages("tavrix", (bin + QStringLiteral("/../share/locale:") + bin +
                                    QStringLiteral("/../../locale"))
                                       .toStdString());
    QCommandLineParser parser;
    parser.setApplicationDescription(tavrix::Tr("Renames many files at once by pattern."));
    parser.addHelpOption();
    const QCommandLineOption version(QStringLiteral("version"),
                                     tavrix::Tr("Shows the version and ends."));
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("FOLDER"),
                                 tavrix::Tr("The folder to open; the current folder when none "
                                            "is given."),
                                 QStringLiteral("[FOLDER]"));
    parser.process(App);  // --help, and unknown options, end here
    if (parser.isSet(version)) {
        std::fputs("tavrix " TAVRIX_VERSION "\n", stdout);
        return 0;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (OnlyAsks(argc, argv)) {
        // No window: no display needed (over ssh, in a script, in a package's build).
        QCoreApplication app(argc, argv);
        return std::max(0, ReadCommandLine(app));
    }
    TApplication app(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("tavrix"));
    if (const int status = ReadCommandLine(app); status >= 0) return status;

    tavrix::TMain_Frm Main_Frm;
    if (const std::string folder = FolderArgument(argc, argv); !folder.empty()) {
        try {
            Main_Frm.OpenFolder(folder);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tavrix: %s\n", e.what());  // for a start from a terminal
            tavrix::ShowCurrentException(nullptr);           // and open on the current folder
        } catch (...) {
            tavrix::ShowCurrentException(nullptr);
        }
    }
    Main_Frm.show();
    return app.exec();
}
