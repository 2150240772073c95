// Program start: the application titled "Tavrix", the main window, the event loop.
#include <QApplication>

#include "Dialogs.h"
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

}  // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);  // Qt's own options only; Tavrix reads no command line
    QApplication::setApplicationName(QStringLiteral("Tavrix"));
    QApplication::setDesktopFileName(QStringLiteral("tavrix"));
    tavrix::TMain_Frm Main_Frm;
    Main_Frm.show();
    return app.exec();
}
