// The window at another scale than designed, in a process of its own (Qt reads the scale when it
// starts): TAVRIX_TEST_SCALE=desktop runs it with QT_SCALE_FACTOR=2 (a desktop scale, applied
// by Qt) on the offscreen screen, too small for it; TAVRIX_TEST_SCALE=fonts with a font
// resolution of 168 dots per inch and no scale of Qt's (QT_ENABLE_HIGHDPI_SCALING=0), which the
// window applies itself; TAVRIX_TEST_SCALE=fontsize with a desktop font of 12 points instead of
// Qt's default 9, which the window follows too.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include "platform/testing/RecordingDesktop.h"
#include "support/TempTree.h"
#include "ui/Dialogs.h"
#include "ui/FileControls.h"
#include "ui/uMain.h"

using namespace tavrix;

class ScalingTest : public QObject {
    Q_OBJECT

  private slots:
    // The window fits the screen's available area; everything it shows is in a page that
    // scrolls, of the designed size times the scale, and a run still works.
    void windowFitsTheScreenAndItsPageScrolls() {
        const QByteArray mode = qgetenv("TAVRIX_TEST_SCALE");
        RecordingDesktop desktop;
        TMain_Frm form(nullptr, desktop);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect area = form.screen()->availableGeometry();
        QVERIFY2(area.contains(form.frameGeometry()),
                 qPrintable(QStringLiteral("%1x%2 at %3,%4 in %5x%6")
                                .arg(form.width())
                                .arg(form.height())
                                .arg(form.x())
                                .arg(form.y())
                                .arg(area.width())
                                .arg(area.height())));
        // A desktop scale is Qt's own; the font resolution and size are the window's.
        const double factor = mode == "fonts"      ? 168.0 / 96.0
                              : mode == "fontsize" ? 12.0 / 9.0
                                                   : 1.0;
        auto* scroller = form.findChild<QScrollArea*>(QStringLiteral("Scroller"));
        const bool fits =
            495 * factor <= area.width() && 568 * factor <= area.height() && mode != "desktop";
        QCOMPARE(scroller == nullptr, fits);
        const QSize page = fits ? form.size() : scroller->widget()->size();
        QVERIFY2(std::abs(page.width() - 495 * factor) <= 2 &&
                     std::abs(page.height() - 568 * factor) <= 2,
                 qPrintable(QStringLiteral("%1x%2").arg(page.width()).arg(page.height())));
        auto* label = form.findChild<QLabel*>(QStringLiteral("Label2"));
        QCOMPARE(label->font().pixelSize(), static_cast<int>(std::lround(11 * factor)));
        // Every control is on the page, and one scrolled into view can be used.
        auto* execute = form.findChild<QPushButton*>(QStringLiteral("Execute_Btn"));
        if (scroller != nullptr) {
            QVERIFY(scroller->widget()->isAncestorOf(execute));
            scroller->ensureWidgetVisible(execute);
            // The summary line stays in view below the page, wherever it scrolls.
            auto* summary = form.findChild<QWidget*>(QStringLiteral("PreviewSummary_Lab"));
            QCOMPARE(summary->parentWidget(), &form);
            QVERIFY(form.rect().contains(summary->geometry()));
            QVERIFY(!summary->geometry().intersects(scroller->geometry()));
            QVERIFY(scroller->viewport()->rect().intersects(
                QRect(execute->mapTo(scroller->viewport(), QPoint(0, 0)), execute->size())));
        }

        test::TempTree tree{"a.txt"};
        form.OpenFolder(tree.Folder());
        form.findChild<QLineEdit*>(QStringLiteral("SearchPattern_Edt"))->setText("*.txt");
        form.findChild<QLineEdit*>(QStringLiteral("NewText_Edt"))->setText("{$1}.md");
        QStringList boxes;
        SetInformationBox([&](QWidget*, const QString& text, const QString&) { boxes << text; });
        QTest::mouseClick(execute, Qt::LeftButton);
        QTRY_VERIFY(!form.Busy());
        SetInformationBox(nullptr);
        QCOMPARE(boxes, QStringList{"Finished! Found and Renamed 1 files."});
    }
};

int main(int argc, char** argv) {
    const QByteArray scale = qgetenv("TAVRIX_TEST_SCALE");
    if (scale == "desktop") {
        qputenv("QT_SCALE_FACTOR", "2");
    } else if (scale == "fonts") {
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        qputenv("QT_FONT_DPI", "168");
    } else if (scale != "fontsize") {
        qFatal("set TAVRIX_TEST_SCALE to desktop, fonts or fontsize");
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (scale == "fontsize") {
        QFont desktop = QApplication::font();
        desktop.setPointSizeF(12.0);
        QApplication::setFont(desktop);
    }
    ScalingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ScalingTest.moc"
