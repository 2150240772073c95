// What the window's tests share: a window with a recording desktop, its controls by name, and
// the steps a user takes (choose a folder, type the patterns, wait for the preview, run), with
// the boxes answered by the test.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <optional>
#include <string>

#include "platform/testing/RecordingDesktop.h"
#include "support/TempTree.h"
#include "ui/Dialogs.h"
#include "ui/FileControls.h"
#include "ui/Preview.h"
#include "ui/uMain.h"

namespace tavrix::test {

inline QString Q(const std::string& s) {
    return QString::fromUtf8(s.c_str());
}

class TWindowFixture {
  public:
    // A new window, shown; the finished boxes and errors are recorded, the questions answered
    // with Answer (and recorded). Files: what the window renames on (the real file system
    // unless given), which must outlive the window.
    void Open(FileSystem* Files = nullptr) {
        Close();
        texts.clear();
        errors.clear();
        questions.clear();
        SetInformationBox([this](QWidget*, const QString& Text, const QString&) { texts << Text; });
        SetErrorBox([this](QWidget*, const QString& Text) { errors << Text; });
        SetQuestionBox([this](QWidget*, const QString& Text, const QString&) {
            questions << Text;
            return answer;
        });
        desktop = std::make_unique<RecordingDesktop>();
        form = Files != nullptr ? std::make_unique<TMain_Frm>(nullptr, *desktop, *Files)
                                : std::make_unique<TMain_Frm>(nullptr, *desktop);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void Close() {
        form.reset();
        desktop.reset();
        SetInformationBox(nullptr);
        SetErrorBox(nullptr);
        SetQuestionBox(nullptr);
        SetInputBox(nullptr);
    }

    // The journals of the window's runs go into a folder of the test's own, until RestoreState.
    void UseOwnState() {
        state_ = qgetenv("XDG_STATE_HOME");
        stateFolder = std::make_unique<TempTree>();
        qputenv("XDG_STATE_HOME", stateFolder->Folder().c_str());
    }
    void RestoreState() {
        stateFolder.reset();
        qputenv("XDG_STATE_HOME", state_);
    }

    // A control of the window (or of a window it opened), by its object name.
    template <typename W>
    W* Control(const char* Name) const {
        W* w = form->findChild<W*>(QString::fromLatin1(Name));
        if (w == nullptr) qFatal("no control %s", Name);
        return w;
    }

    void ChooseFolder(const std::string& Folder) {
        form->OpenFolder(Folder);
        Control<TDirectoryListBox>("DirectoryListBox")->WaitListed();
        Control<TFileListBox>("FileListBox")->WaitListed();
    }
    void TypePatterns(const QString& Old, const QString& New) {
        Control<QLineEdit>("SearchPattern_Edt")->setText(Old);
        Control<QLineEdit>("NewText_Edt")->setText(New);
    }
    void WaitForPreview() {
        auto* delay = form->findChild<QTimer*>(QStringLiteral("PreviewDelay"));
        auto* previewer = form->findChild<TPreviewer*>(QStringLiteral("Previewer"));
        QTRY_VERIFY_WITH_TIMEOUT(!delay->isActive() && !previewer->Busy(), 20000);
    }
    void Execute() {
        QTest::mouseClick(Control<QPushButton>("Execute_Btn"), Qt::LeftButton);
        WaitIdle();
    }
    void WaitIdle() { QTRY_VERIFY_WITH_TIMEOUT(!form->Busy(), 30000); }
    QString Focused() const {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }

    std::unique_ptr<RecordingDesktop> desktop;
    std::unique_ptr<TMain_Frm> form;
    QStringList texts;                      // the finished boxes
    QStringList errors;                     // the error boxes
    QStringList questions;                  // the questions asked
    bool answer = false;                    // the answer to every question
    std::unique_ptr<TempTree> stateFolder;  // XDG_STATE_HOME, with UseOwnState

  private:
    QByteArray state_;
};

// The keyboard letters ("&Execute": E) of Window's buttons and of its labels that lead to a
// field, each with the controls that have it, where two or more share one: "E: A, B".
inline QStringList SharedAccessKeys(QWidget* Window) {
    QMap<QChar, QStringList> owners;
    for (QWidget* w : Window->findChildren<QWidget*>()) {
        if (w->window() != Window) continue;  // a window of its own has keys of its own
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
        if (auto* l = qobject_cast<QLabel*>(w); l != nullptr && l->buddy() != nullptr)
            text = l->text();
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        if (at < 0 || at + 1 >= text.size()) continue;
        owners[text[at + 1].toUpper()] << w->objectName();
    }
    QStringList shared;
    for (auto i = owners.cbegin(); i != owners.cend(); ++i)
        if (i.value().size() > 1) shared << QString(i.key()) + ": " + i.value().join(", ");
    return shared;
}

// The captions and buttons of Window whose text does not fit their place, as "Name: needs W x H,
// has W x H": a label or button narrower than its text, a wrapped label too low for its lines.
inline QStringList CutTexts(QWidget* Window) {
    QStringList cut;
    for (QWidget* w : Window->findChildren<QWidget*>()) {
        if (w->window() != Window || w->objectName().isEmpty() ||
            w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        QSize needs;
        auto* label = qobject_cast<QLabel*>(w);
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (label != nullptr && !label->text().isEmpty()) {
            needs = label->wordWrap() ? QSize(w->width(), label->heightForWidth(w->width()))
                                      : label->sizeHint();
        } else if (qobject_cast<QCheckBox*>(w) != nullptr) {
            needs = w->sizeHint();
        } else if (button != nullptr && !button->text().isEmpty()) {
            // The text and the picture, inside the frame: a push button's hint asks for a
            // width of its style's liking besides.
            const QString text = QString(button->text()).remove(QLatin1Char('&'));
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            needs = QSize(button->fontMetrics().horizontalAdvance(text) + icon + 8,
                          button->fontMetrics().height());
        } else {
            continue;
        }
        if (needs.width() > w->width() || needs.height() > w->height() + 2)
            cut << QStringLiteral("%1: needs %2 x %3, has %4 x %5")
                       .arg(w->objectName())
                       .arg(needs.width())
                       .arg(needs.height())
                       .arg(w->width())
                       .arg(w->height());
    }
    return cut;
}

}  // namespace tavrix::test
