// Program start: the application titled "Tavrix", the main window, the event loop.
//
//   tavrix [FOLDER]      opens on FOLDER (any bytes), or on the current folder
//   tavrix ENTRY...      opens on exactly those entries (files, or more than one path)
//   tavrix --help | --version
#include <QApplication>
#include <QCommandLineParser>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// The FOLDER or ENTRY arguments as the bytes the shell gave (Qt's own arguments are gone from
// argv by now): every argument that is no option, and every one after "--".
std::vector<std::string> PathArguments(int argc, char** argv) {
    std::vector<std::string> paths;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        if (options && std::strcmp(argv[i], "--") == 0)
            options = false;
        else if (!options || argv[i][0] != '-')
            paths.emplace_back(argv[i]);
    }
    return paths;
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

// Whether the window can have a screen: a display of X or Wayland, or a platform Qt was told to
// use (offscreen, vnc, ...). Qt itself would abort without one.
bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') return true;
    return false;
}

// While the application connects to the display: Qt's messages are held back, and a fatal one
// (the display cannot be reached, no platform plugin works) ends the program with a plain
// message instead of an abort.
QtMessageHandler g_qtHandler = nullptr;
QList<std::pair<QtMsgType, QString>>* g_heldMessages = nullptr;
void WhileConnecting(QtMsgType Type, const QMessageLogContext&, const QString& Message) {
    if (Type != QtFatalMsg) {
        if (g_heldMessages != nullptr) g_heldMessages->append({Type, Message});
        return;
    }
    // What Qt said before it gave up names the display ("could not connect to display :1");
    // its last word only says that no platform plugin could be started.
    QString why = Message.section(QLatin1Char('\n'), 0, 0);
    if (g_heldMessages != nullptr && !g_heldMessages->isEmpty())
        why = g_heldMessages->first().second;
    std::fprintf(stderr, "tavrix: %s\n",
                 qPrintable(tavrix::Tr("cannot connect to a display: %1").arg(why)));
    std::fflush(stderr);
    std::_Exit(1);
}

// --help and --version on stdout; output that cannot be written is an error.
int Answer(const std::string& Text) {
    if (std::fputs(Text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    std::fprintf(stderr, "tavrix: write error: %s\n", std::strerror(errno != 0 ? errno : EIO));
    return 1;
}

// Sets App up (name, languages) and reads the command line: --help, --version and wrong options
// end the program here. Returns the exit status to end with, or -1 to go on.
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
    parser.addPositionalArgument(QStringLiteral("ENTRY"),
                                 tavrix::Tr("Or the files and folders to rename, and no others: "
                                            "one file, or more than one path."),
                                 QStringLiteral("| ENTRY..."));
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "tavrix: %s\n%s\n", qPrintable(parser.errorText()),
                     qPrintable(tavrix::Tr("Try 'tavrix --help' for more information.")));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        return Answer(parser.helpText().toStdString());
    if (parser.isSet(version))
        return Answer("tavrix " TAVRIX_VERSION "\n" + tavrix::VersionNotice());
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (OnlyAsks(argc, argv) || !HasDisplay()) {
        // No window: no display needed (over ssh, in a script, in a package's build). Without
        // one, the options are still read, so that a wrong one is told as such.
        QCoreApplication app(argc, argv);
        if (const int status = ReadCommandLine(app); status >= 0) return status;
        std::fprintf(stderr, "tavrix: %s\n",
                     qPrintable(tavrix::Tr("cannot connect to a display (neither DISPLAY nor "
                                           "WAYLAND_DISPLAY is set)")));
        return 1;
    }
    QList<std::pair<QtMsgType, QString>> held;
    g_heldMessages = &held;
    g_qtHandler = qInstallMessageHandler(WhileConnecting);
    TApplication app(argc, argv);
    qInstallMessageHandler(g_qtHandler);
    g_heldMessages = nullptr;
    for (const auto& [type, message] : held) qt_message_output(type, {}, message);
    QApplication::setDesktopFileName(QStringLiteral("org.example.tavrix"));
    if (const int status = ReadCommandLine(app); status >= 0) return status;

    tavrix::TMain_Frm Main_Frm;
    if (const std::vector<std::string> paths = PathArguments(argc, argv); !paths.empty()) {
        try {
            Main_Frm.OpenPaths(paths);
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
