#include <sys/mount.h>
#include <unistd.h>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "platform/testing/GatedFileSystem.h"
#include "platform/testing/RecordingDesktop.h"
#include "platform/testing/ScriptedFileSystem.h"
#include "rename/Journal.h"
#include "support/TempTree.h"
#include "ui/Dialogs.h"
#include "ui/FileControls.h"
#include "ui/LinesMemo.h"
#include "ui/LinkLabel.h"
#include "ui/Preview.h"
#include "ui/RunPresenter.h"
#include "ui/uMain.h"

using namespace tavrix;
using test::TempTree;

namespace {

// Goes through c_str(), so the text ends at the first NUL, and bytes that are not valid UTF-8 turn
// into replacement characters. That is enough to compare displayed text; the tests with odd folder
// names compare DirectoryBytes() or the tree's own listing instead.
QString Q(const std::string& s) {
    return QString::fromUtf8(s.c_str());
}

// What the finished box showed, and the window's state at that moment.
struct FinishedBox {
    // Gains one entry for each box shown, with its caption at the same index, so a test can tell
    // how many boxes came up and in which order, such as a run's box followed by that of its undo.
    QStringList texts;
    QStringList captions;
    // This and the fields below are overwritten by each box, so they describe the last one. Their
    // starting values are ones the tests do not expect (button on, cursor busy, bar at -1), so a
    // box that never came up cannot pass for a correct one.
    bool executeEnabledWhileOpen = true;
    bool cursorBusyWhileOpen = true;
    int barPositionWhileOpen = -1;
    QString countWhileOpen;  // the count label
};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

  private:
    // The window is handed the desktop and the gate as references, so both have to outlive it.
    // Members are destroyed in reverse order of declaration, which would take the window last;
    // cleanup() therefore resets them by hand, window first.
    std::unique_ptr<TMain_Frm> form_;
    std::unique_ptr<RecordingDesktop> desktop_;
    // Null unless the test called UseGate(). The window that init() builds gets no file system
    // argument and works with its default one.
    std::unique_ptr<GatedFileSystem> gate_;
    FinishedBox box_;
    QStringList errors_;
    QByteArray state_;  // XDG_STATE_HOME as the test found it

    // Answers the path box without a dialog. The lambda is in place just for the click: mouseClick
    // delivers its events before it returns, so the box has been asked and answered by the time
    // the lambda is taken out. The listings are waited for at the end, so a caller can read both
    // lists at once.
    void ChooseFolder(const std::string& folder) {
        SetInputBox([folder](QWidget*, const QString&, const QString&, const QString&) {
            return std::optional<QString>(Q(folder));
        });
        QTest::mouseClick(Control<QToolButton>("OpenDir_Btn"), Qt::LeftButton);
        SetInputBox(nullptr);
        WaitListed();
    }

    // The folder tree and the file list are filled by worker threads.
    void WaitListed() {
        // Needed again after anything that starts a new listing, such as a mask typed or a run
        // ended, as the lists may still hold the former names when that action returns.
        Control<TDirectoryListBox>("DirectoryListBox")->WaitListed();
        Control<TFileListBox>("FileListBox")->WaitListed();
    }

    // Both fields are emptied first, because keyClicks adds to the text that is there. Each key is
    // an edit of its own, so the window passes through "*", "*." and "*.t" on the way to "*.txt";
    // a test that wants the preview of the full text calls WaitForPreview() afterwards.
    void TypePatterns(const QString& oldPattern, const QString& newPattern) {
        Control<QLineEdit>("SearchPattern_Edt")->clear();
        Control<QLineEdit>("NewText_Edt")->clear();
        QTest::keyClicks(Control<QLineEdit>("SearchPattern_Edt"), oldPattern);
        QTest::keyClicks(Control<QLineEdit>("NewText_Edt"), newPattern);
    }

    // Clicks "&Execute" (or "Undo") and waits until the job has ended and its box is answered.
    void Execute() {
        Start();
        WaitIdle();
    }
    void Undo() {
        QTest::mouseClick(Control<QPushButton>("Undo_Btn"), Qt::LeftButton);
        WaitIdle();
    }
    // Returns once the click is handled, with the job possibly still going. Tests with a shut gate
    // need this instead of Execute(), which would wait for an end that cannot come while a move is
    // held.
    void Start() { QTest::mouseClick(Control<QPushButton>("Execute_Btn"), Qt::LeftButton); }
    // The QTRY macros go on handling events while they wait, which the window needs in order to
    // take in the progress and the end of a job. The wait gives up after 30 seconds.
    void WaitIdle() { QTRY_VERIFY_WITH_TIMEOUT(!form_->Busy(), 30000); }

    // A new window whose moves pass a gate, shut: a job waits at an exact entry while the test
    // acts on the window.
    void UseGate() {
        // The gate has to exist before the window that is built on it, and the new window replaces
        // the one from init(). Call this before ChooseFolder() and TypePatterns(): what was
        // entered into the former window is gone with it.
        gate_ = std::make_unique<GatedFileSystem>();
        form_ = std::make_unique<TMain_Frm>(nullptr, *desktop_, *gate_);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }
    // Waits until Made moves went through the gate and the next is held, and the window has
    // shown the count.
    void WaitHeld(int Made, int Shown) {
        // The two counts differ once a gate has served more than one job. The gate goes on
        // counting while the label starts again, so after a run of 10 files the third move of the
        // undo is WaitHeld(10 + 3, 3).
        WaitGate(Made);
        QTRY_COMPARE(Control<QLabel>("Progress_Lab")->text(), QString::number(Shown));
    }
    // The same without the count: the window's thread goes on handling events meanwhile.
    void WaitGate(int Made) { QTRY_VERIFY_WITH_TIMEOUT(gate_->WaitHeld(Made, 5), 10000); }
    // Opens the gate from another thread a little later: a close waits for the entry in hand.
    void OpenGateSoon() {
        // The opening has to be set off before close() is called, since the calling thread is then
        // stuck until the held move is through. The 50 milliseconds give close() time to ask for
        // the stop first; otherwise further entries could slip past. The thread keeps a plain
        // pointer, so the gate must stay alive until it has been opened.
        std::thread([gate = gate_.get()] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            gate->Open();
        }).detach();
    }

    // A control of the window, by its object name.
    template <typename W>
    W* Control(const char* name) const {
        // The type counts as well as the name: a child of that name which is not a W is not found.
        // A miss ends the whole test program through qFatal, so callers use the result without
        // checking it.
        W* w = form_->findChild<W*>(QString::fromLatin1(name));
        if (w == nullptr) qFatal("no control %s", name);
        return w;
    }

    QStringList MemoLines() const {
        // Splitting an empty text would give a list with one empty string, so an empty memo is
        // turned into an empty list. Tests that expect no result lines rely on this.
        const QString text = Control<TLinesMemo>("ResultFileNames_Memo")->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }

  private slots:
    void init() {
        state_ = qgetenv("XDG_STATE_HOME");
        desktop_ = std::make_unique<RecordingDesktop>();
        box_ = FinishedBox();
        errors_.clear();
        // Stands in for the finished box, and returning from it counts as the user's answer. The
        // window is examined at this point because it is the moment between the end of the job and
        // the reset of its progress display: fullRun finds the bar filled here and at 0
        // afterwards.
        SetInformationBox([this](QWidget*, const QString& text, const QString& caption) {
            box_.texts << text;
            box_.captions << caption;
            box_.executeEnabledWhileOpen = Control<QPushButton>("Execute_Btn")->isEnabled();
            box_.cursorBusyWhileOpen = QApplication::overrideCursor() != nullptr;
            box_.barPositionWhileOpen = Control<TProgressBar>("ProgressBar")->Position();
            box_.countWhileOpen = Control<QLabel>("Progress_Lab")->text();
        });
        // A real error box would wait for a click that no test gives, so the texts are collected
        // instead. Tests check the list for the expected message or for being empty.
        SetErrorBox([this](QWidget*, const QString& text) { errors_ << text; });
        // The boxes are replaced before the window is built, so a message shown during
        // construction would be noted too.
        form_ = std::make_unique<TMain_Frm>(nullptr, *desktop_);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }

    void cleanup() {
        // A test that stopped at a failed check may leave a move held at the gate. It is opened
        // before the window is destroyed, because a window with a job in hand waits for that
        // entry. The window then goes before the gate and the desktop that it uses.
        if (gate_) gate_->Open();
        form_.reset();
        gate_.reset();
        desktop_.reset();
        SetInformationBox(nullptr);
        SetErrorBox(nullptr);
        // A failed check returns from a test at once, past the line in which it clears its own
        // input or question box. Clearing both here keeps such a lambda out of the next test.
        SetInputBox(nullptr);
        SetQuestionBox(nullptr);
        qputenv("XDG_STATE_HOME", state_);
    }

    // The blanks count: "Old Filename Pattern " and "File List " end in one, and the text of
    // Label1 starts with one. Trimming them here would make the rows fail.
    void texts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("Label6") << "Label6"
                                << "Old Filename Pattern ";
        QTest::newRow("Label1") << "Label1"
                                << " (e.g.  *.txt, IMG*-*.JPG)";
        QTest::newRow("Label7") << "Label7"
                                << "New Filename Pattern";
        QTest::newRow("Hint_Lab") << "Hint_Lab"
                                  << "(e.g.   {$1}.ini,  IMG{$2}--{$1}.JPG   )";
        QTest::newRow("Label2") << "Label2"
                                << "Filename Mask";
        QTest::newRow("Label3") << "Label3"
                                << "File List ";
        QTest::newRow("Insert_Btn") << "Insert_Btn"
                                    << "{$1}";
        QTest::newRow("SubFolders_Chk") << "SubFolders_Chk"
                                        << "Include Sub Folders";
        QTest::newRow("Stop_Chk") << "Stop_Chk"
                                  << "Stop";
        QTest::newRow("Execute_Btn") << "Execute_Btn"
                                     << "&Execute";
        QTest::newRow("Mask_Edt") << "Mask_Edt"
                                  << "*.*";
        QTest::newRow("SearchPattern_Edt") << "SearchPattern_Edt"
                                           << "";
        QTest::newRow("NewText_Edt") << "NewText_Edt"
                                     << "";
        QTest::newRow("Progress_Lab") << "Progress_Lab"
                                      << "";
        QTest::newRow("CurFileName_Lab") << "CurFileName_Lab"
                                         << "";
        QTest::newRow("URL_Lab") << "URL_Lab"
                                 << "http://tavrix.example.org";
    }
    void texts() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        // Labels, buttons, check boxes and line edits share a "text" property but no base class
        // that declares it, so the control is found as a plain QObject and read by property name.
        QObject* o = form_->findChild<QObject*>(name);
        QVERIFY2(o != nullptr, qPrintable(name));
        QCOMPARE(o->property("text").toString(), text);
    }

    void hints_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hint");
        QTest::newRow("URL_Lab") << "URL_Lab" << kWebHint;
        QTest::newRow("Email_Btn") << "Email_Btn"
                                   << "Email Support";
        QTest::newRow("HomePage_Btn") << "HomePage_Btn"
                                      << "Homepage of Tavrix";
        QTest::newRow("OpenDir_Btn") << "OpenDir_Btn"
                                     << "Select Directory By Path";
        QTest::newRow("Insert_Btn") << "Insert_Btn"
                                    << "Insert {$1}";
        QTest::newRow("Hint_Lab") << "Hint_Lab"
                                  << "You can also use {$1} to reference the text that the first "
                                     "'*' on behalf of. And use {$2} for the second and son.";
        // An empty hint is a requirement and not a gap: these controls must show no tooltip at
        // all.
        for (const char* none : {"Note_Lab", "PC", "Label6", "SearchPattern_Edt", "NewText_Edt",
                                 "Execute_Btn", "Mask_Edt", "Stop_Chk", "DirectoryListBox"})
            QTest::newRow(none) << none << "";
    }
    void hints() {
        QFETCH(QString, name);
        QFETCH(QString, hint);
        auto* w = form_->findChild<QWidget*>(name);
        QVERIFY2(w != nullptr, qPrintable(name));
        QCOMPARE(w->toolTip(), hint);
    }

    void windowAtStart() {
        QCOMPARE(form_->objectName(), QStringLiteral("Main_Frm"));
        QCOMPARE(form_->windowTitle(), QStringLiteral("Tavrix 1.1"));
        QCOMPARE(form_->size(), QSize(495, 568));
        QCOMPARE(form_->minimumSize(), form_->maximumSize());
        QVERIFY(!(form_->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(Control<QPushButton>("Execute_Btn")->x(), 162);
        QCOMPARE(Control<QTabWidget>("PC")->currentWidget(), Control<QWidget>("File_TS"));
        QVERIFY(!Control<QWidget>("Progress_Pnl")->isVisible());
        QVERIFY(!Control<QCheckBox>("SubFolders_Chk")->isChecked());
        QVERIFY(!Control<QCheckBox>("Stop_Chk")->isChecked());
        QCOMPARE(Control<TDirectoryListBox>("DirectoryListBox")->Directory(),
                 QDir::cleanPath(QDir::currentPath()));
        // The file list's pale yellow in a light theme.
        auto* files = Control<TFileListBox>("FileListBox");
        const QImage list = files->viewport()->grab().toImage();
        QCOMPARE(list.pixelColor(list.width() - 2, list.height() - 2), QColor(0xff, 0xff, 0xe1));
        // Centred labels: (outer width - label width) div 2.
        QCOMPARE(Control<QLabel>("Note_Lab")->x(),
                 (form_->frameGeometry().width() - Control<QLabel>("Note_Lab")->width()) / 2);
        // Tab order of the page "File".
        QWidget* w = Control<TDriveComboBox>("DriveComboBox");
        const QList<QWidget*> order{Control<TDirectoryListBox>("DirectoryListBox"),
                                    Control<TFileListBox>("FileListBox"),
                                    Control<QCheckBox>("SubFolders_Chk"),
                                    Control<QLineEdit>("SearchPattern_Edt"),
                                    Control<QLineEdit>("NewText_Edt"),
                                    Control<QToolButton>("Insert_Btn"),
                                    Control<QPushButton>("Execute_Btn"),
                                    Control<QLineEdit>("Mask_Edt")};
        for (QWidget* next : order) {
            // The next widget that Tab reaches: skip inner parts that take no focus.
            QWidget* n = w->nextInFocusChain();
            while (!(n->focusPolicy() & Qt::TabFocus) || !n->isEnabled()) n = n->nextInFocusChain();
            QCOMPARE(n->objectName(), next->objectName());
            w = next;
        }
    }

    void fullRun() {
        // One file for each case of a run without subfolders: a plain match, a match that differs
        // in case ("notes.TXT" against "*.txt"), a file of another type, and a match in a
        // subfolder, which has to stay as it is.
        TempTree tree{"readme.txt", "notes.TXT", "keep.doc", "sub/deep.txt"};
        // Root() ends in a slash and Directory() does not, so the slash is cut off to make the two
        // comparable below.
        const std::string folder = tree.Root().substr(0, tree.Root().size() - 1);
        ChooseFolder(folder);
        QCOMPARE(Control<TDirectoryListBox>("DirectoryListBox")->Directory(), Q(folder));
        TypePatterns("*.txt", "{$1}.ini");
        Execute();

        QCOMPARE(box_.texts, QStringList{"Finished! Found and Renamed 2 files."});
        QCOMPARE(box_.captions, QStringList{"Tavrix"});
        QVERIFY(!box_.executeEnabledWhileOpen);
        QVERIFY(!box_.cursorBusyWhileOpen);
        // No preview was waited for, and the bar ends at the number of names in the file list,
        // keep.doc included: 3, although 2 files were renamed.
        QCOMPARE(box_.barPositionWhileOpen, Control<TFileListBox>("FileListBox")->count());
        QCOMPARE(tree.List(), (std::vector<std::string>{"keep.doc", "notes.ini", "readme.ini",
                                                        "sub/", "sub/deep.txt"}));
        QStringList lines = MemoLines();
        // Sorted so that the check does not depend on which of the two files was renamed first.
        lines.sort();
        QCOMPARE(lines, (QStringList{Q(tree.Path("notes.TXT")), Q(tree.Path("readme.txt"))}));
        QCOMPARE(form_->Renamed(), 2);
        QVERIFY(Control<QLabel>("CurFileName_Lab")->text().isEmpty());
        QVERIFY(Control<QLabel>("Progress_Lab")->text().isEmpty());
        // The bar and the labels are reset once the box has been answered, so the values of the
        // finished run can be read only from box_ by now.
        QCOMPARE(Control<TProgressBar>("ProgressBar")->Max(), 0);
        QCOMPARE(Control<TProgressBar>("ProgressBar")->Position(), 0);
        QCOMPARE(Control<TProgressBar>("ProgressBar")->value(), 0);
        QVERIFY(Control<QWidget>("Progress_Pnl")->isVisible());
        QVERIFY(Control<QPushButton>("Execute_Btn")->isEnabled());
        QVERIFY(errors_.isEmpty());
        // The file list shows the folder as the run left it.
        WaitListed();
        auto* files = Control<TFileListBox>("FileListBox");
        QStringList shown;
        for (int i = 0; i < files->count(); ++i) shown << files->Text(i);
        QCOMPARE(shown, (QStringList{"keep.doc", "notes.ini", "readme.ini"}));
    }

    // "&Execute" while the file list is still being read (a folder just chosen, or read again
    // after an undo) does not wait for it: the bar goes up to the files shown meanwhile, then to
    // those listed once they are.
    void executeDoesNotWaitForTheFileList_data() {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("read again") << false;
        QTest::newRow("just chosen") << true;
    }
    void executeDoesNotWaitForTheFileList() {
        QFETCH(bool, chosen);
        UseGate();  // the run waits at its first rename
        TempTree state;
        UseStateFolder(state.Folder());
        constexpr int kFiles = 20000;  // some milliseconds to list and sort
        TempTree tree{"keep.doc"};
        for (int i = 0; i < kFiles; ++i) tree.Add("f" + std::to_string(i) + ".txt");
        ChooseFolder(tree.Folder());
        auto* files = Control<TFileListBox>("FileListBox");
        auto* bar = Control<TProgressBar>("ProgressBar");
        QCOMPARE(files->count(), kFiles + 1);
        if (chosen)
            Control<TDirectoryListBox>("DirectoryListBox")->SetDirectoryBytes(tree.Folder());
        else
            Control<TDirectoryListBox>("DirectoryListBox")->Refresh();
        TypePatterns("*.txt", "{$1}.ini");
        Start();
        QVERIFY(files->Listing());  // the click came back before the list was read
        QCOMPARE(bar->Max(), chosen ? 0 : kFiles + 1);
        QTRY_VERIFY(!files->Listing());
        QCOMPARE(bar->Max(), kFiles + 1);
        gate_->Open();
        WaitIdle();
        QCOMPARE(box_.texts, QStringList{"Finished! Found and Renamed 20000 files."});
        QCOMPARE(box_.barPositionWhileOpen, kFiles + 1);
        WaitListed();  // the list read after the run leaves the bar as the run's end left it
        QCOMPARE(bar->Max(), 0);
        QVERIFY(errors_.isEmpty());
    }

    // Waits until the preview of the present inputs is shown.
    void WaitForPreview() {
        // An edit starts the delay timer, and the preview begins when that timer fires. Both have
        // to be idle: a check of Busy() alone would pass in the gap between the two, with the rows
        // of the former inputs still in the table.
        auto* delay = form_->findChild<QTimer*>(QStringLiteral("PreviewDelay"));
        auto* previewer = form_->findChild<TPreviewer*>(QStringLiteral("Previewer"));
        QVERIFY(delay != nullptr && previewer != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!delay->isActive() && !previewer->Busy(), 20000);
    }

    TPreviewModel* Model() const {
        return form_->findChild<TPreviewModel*>(QStringLiteral("PreviewModel"));
    }

    // The rows as "path -> new name: outcome", sorted.
    QStringList RowTexts() const {
        // A row becomes a line such as "a.txt -> 15_a.txt: 0 ", in which 0 is the number of the
        // outcome kind for a rename and the blank at the end stands before an empty reason.
        // Sorting makes two tables with the same rows equal, whatever order the rows came in.
        QStringList out;
        for (const TPreviewRow& r : Model()->Rows())
            out << Q(r.Path) + " -> " + Q(r.NewName) + ": " +
                       QString::number(static_cast<int>(r.Kind)) + " " + Q(r.Reason);
        out.sort();
        return out;
    }

    void previewForeseesTheRun_data() {
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<QString>("oldPattern");
        QTest::addColumn<QString>("newPattern");
        QTest::addColumn<bool>("subFolders");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QString>("mode");  // "", or the page Options: "extended", "regex"
        QTest::newRow("collision") << QStringList{"a.txt", "a.ini", "b.txt"} << "*.txt"
                                   << "{$1}.ini" << false << 1 << "";
        QTest::newRow("manyAimAtOneName") << QStringList{"x1.txt", "x2.txt", "x3.txt"} << "*.txt"
                                          << "same.txt" << false << 2 << "";
        QTest::newRow("namesVacatedEarlier") << QStringList{"xa", "xxa", "xxxa"} << "x*"
                                             << "{$1}" << false << 0 << "";
        QTest::newRow("renamedFoldersWithSubfolders")
            << QStringList{"d1/x.txt", "d1/sub/y.txt", "d2/z.txt", "e/d3/w.txt"} << "d*"
            << "folder{$1}" << true << 0 << "";
        QTest::newRow("refusedNames") << QStringList{"a.txt", "b.txt"} << "*.txt"
                                      << "dir/{$1}" << false << 2 << "";
        QTest::newRow("oddBytes") << QStringList{"new\nline.txt", "bad\xff.txt", "ok.txt"}
                                  << "*.txt"
                                  << "{$1}.ini" << false << 0 << "";
        // The extended mode: the same numbers in the preview and the run, whatever the listing.
        QTest::newRow("extendedCounter")
            << QStringList{"img10.jpg", "img2.jpg", "IMG1.jpg", "d10/img3.jpg", "d9/img4.jpg"}
            << "img*.jpg"
            << "{#:3}_{$1:upper}.jpg" << true << 0 << "extended";
        QTest::newRow("extendedRegex")
            << QStringList{"IMG_0042-beach.JPG", "x.jpg"} << "^img_(\\d+)-(?<what>\\w+)"
            << "{$what:title}-{$1}" << false << 0 << "regex";
        // A regular expression that gives up on a name: skipped alike, never half replaced.
        QTest::newRow("regexGivesUp")
            << QStringList{QString(240, 'a') + "!", "z" + QString(200, 'x') + "z", "aaaa", "zz"}
            << "z|(a+)+$|(x+x+)+y"
            << "Q" << false << 2 << "regex";
    }

    // The preview is exactly what "&Execute" then does, entry by entry.
    void previewForeseesTheRun() {
        QFETCH(QStringList, tree);
        QFETCH(QString, oldPattern);
        QFETCH(QString, newPattern);
        QFETCH(bool, subFolders);
        QFETCH(int, skipped);
        QFETCH(QString, mode);
        // An empty mode leaves both boxes off, "extended" ticks the first, and "regex" ticks both,
        // since regular expressions are part of the extended mode.
        Control<QCheckBox>("Extended_Chk")->setChecked(!mode.isEmpty());
        Control<QCheckBox>("Regex_Chk")->setChecked(mode == "regex");
        TempTree state;
        UseStateFolder(state.Folder());
        TempTree files;
        for (const QString& p : tree) files.Add(p.toStdString());
        ChooseFolder(files.Folder());
        Control<QCheckBox>("SubFolders_Chk")->setChecked(subFolders);
        TypePatterns(oldPattern, newPattern);
        WaitForPreview();
        // After() tells the two tables apart: false while the rows are a forecast, true once they
        // are the outcomes of a run. Without the second check below, a run that left the preview's
        // rows standing would compare equal to them.
        QVERIFY(!Model()->After());
        const QStringList planned = RowTexts();
        // Two empty tables would agree as well, so the comparison means something only if rows
        // were planned.
        QVERIFY(!planned.isEmpty());
        QCOMPARE(CountRows(Model()->Rows()).Skipped, skipped);
        Execute();
        QVERIFY(Model()->After());
        QCOMPARE(RowTexts(), planned);
    }

    // The preview tells why a name is left alone when its regular expression gives up on it,
    // in the words of the command line.
    void previewSaysTheRegexGivesUp() {
        TempTree state;
        UseStateFolder(state.Folder());
        TempTree files;
        files.Add(std::string(240, 'a') + "!");
        ChooseFolder(files.Folder());
        Control<QCheckBox>("Extended_Chk")->setChecked(true);
        Control<QCheckBox>("Regex_Chk")->setChecked(true);
        TypePatterns("(a+)+$", "x");
        WaitForPreview();
        QCOMPARE(RowTexts(), QStringList{QString(240, 'a') + "! -> : 2 " +
                                         "the regular expression gives up on this name"});
        QCOMPARE(TPreviewModel::OutcomeText(Model()->Rows().front(), false),
                 QStringLiteral("skipped: the regular expression gives up on this name"));
    }

    // Two entries that would get one name: the preview's reason for each names the other, in a
    // folder and below it, and the run then says the same and moves neither.
    void previewNamesTheOtherEntry() {
        TempTree state;
        UseStateFolder(state.Folder());
        TempTree files{"a1.txt", "b1.txt", "sub/c1.txt", "sub/d1.txt", "sub/e2.txt"};
        ChooseFolder(files.Folder());
        Control<QCheckBox>("Extended_Chk")->setChecked(true);
        Control<QCheckBox>("SubFolders_Chk")->setChecked(true);
        TypePatterns("*1.txt", "same.txt");
        const QStringList expected{
            "a1.txt: skipped: another entry gets the same name (" + Q(files.Path("b1.txt")) + ")",
            "b1.txt: skipped: another entry gets the same name (" + Q(files.Path("a1.txt")) + ")",
            "sub/c1.txt: skipped: another entry gets the same name (" +
                Q(files.Path("sub/d1.txt")) + ")",
            "sub/d1.txt: skipped: another entry gets the same name (" +
                Q(files.Path("sub/c1.txt")) + ")"};
        const auto outcomes = [this] {
            QStringList out;
            for (int row = 0; row < Model()->rowCount(); ++row)
                out << Model()->data(Model()->index(row, 0), Qt::DisplayRole).toString() + ": " +
                           Model()->data(Model()->index(row, 2), Qt::DisplayRole).toString();
            out.sort();
            return out;
        };
        WaitForPreview();
        QCOMPARE(outcomes(), expected);
        Execute();
        QVERIFY(Model()->After());
        QCOMPARE(outcomes(), expected);
        QCOMPARE(files.List(), (std::vector<std::string>{"a1.txt", "b1.txt", "sub/", "sub/c1.txt",
                                                         "sub/d1.txt", "sub/e2.txt"}));
    }

    // A swap (a cycle of two, by the counter backwards) whose last move finds its name taken by
    // someone else, and whose entry cannot go back either: its row says where the entry was
    // left, under the temporary name, which holds its content.
    void aCycleLeftHalfWaySaysWhereItsEntryIs() {
        UseGate();
        TempTree state;
        UseStateFolder(state.Folder());
        TempTree files;
        files.Write("1", "one");
        files.Write("2", "two");
        ChooseFolder(files.Folder());
        Control<QCheckBox>("Extended_Chk")->setChecked(true);
        Control<QCheckBox>("Regex_Chk")->setChecked(true);
        Control<QCheckBox>("Descending_Chk")->setChecked(true);
        TypePatterns("^[12]$", "{#}");
        WaitForPreview();
        QCOMPARE(RowTexts(), (QStringList{"1 -> 2: 0 ", "2 -> 1: 0 "}));
        Start();
        gate_->Let(2);  // the step aside, then the other entry into the freed name
        WaitGate(2);
        std::string parked, free;
        for (const std::string& name : files.List()) {
            if (name.starts_with(".tavrix-cycle-")) parked = name;
        }
        for (const char* name : {"1", "2"})
            if (!files.Exists(name)) free = name;
        QVERIFY2(!parked.empty() && !free.empty(), "a temporary name and a free one");
        const std::string content = files.Read(parked);
        files.Write(free, "someone else's");
        gate_->Open();
        WaitIdle();
        QVERIFY(Model()->After());
        const std::string old = content == "one" ? "1" : "2";
        QStringList expected{Q(old) + " -> " + Q(free) + ": 2 " +
                             "an entry with the new name already exists (left as " +
                             Q(files.Path(parked)) + ")"};
        const std::string other = old == "1" ? "2" : "1";
        expected << Q(other) + " -> " + Q(old) + ": 0 ";
        expected.sort();
        QCOMPARE(RowTexts(), expected);
        QCOMPARE(files.Read(parked), content);
        QCOMPARE(files.Read(free), std::string("someone else's"));
    }

    // The extended mode's numbers as the preview shows them, then on disk; a pattern it cannot
    // use is shown in the summary and refused by Execute with its place, renaming nothing.
    void extendedModeFromTheOptionsPage() {
        TempTree state;
        UseStateFolder(state.Folder());
        TempTree files{"b10.txt", "b9.txt", "a.txt"};
        ChooseFolder(files.Folder());
        Control<QCheckBox>("Extended_Chk")->setChecked(true);
        // Names are ordered by the value of their numbers and, with "Descending" ticked, from the
        // top: b10, b9, a. Counting from 5 in steps of 5 with two digits gives 05, 10 and 15.
        // Ordered as plain text, b9 would have come before b10.
        Control<QSpinBox>("Start_Spn")->setValue(5);
        Control<QSpinBox>("Step_Spn")->setValue(5);
        Control<QCheckBox>("Descending_Chk")->setChecked(true);
        TypePatterns("*.txt", "{#:2}_{$1}.txt");
        WaitForPreview();
        QCOMPARE(RowTexts(), (QStringList{"a.txt -> 15_a.txt: 0 ", "b10.txt -> 05_b10.txt: 0 ",
                                          "b9.txt -> 10_b9.txt: 0 "}));
        Execute();
        QCOMPARE(files.List(), (std::vector<std::string>{"05_b10.txt", "10_b9.txt", "15_a.txt"}));

        TypePatterns("*", "x{nope}");
        WaitForPreview();
        // Places are counted from 1: in "x{nope}" the brace is the second character.
        QCOMPARE(Control<TLinkLabel>("PreviewSummary_Lab")->text(),
                 QStringLiteral("New pattern: {nope} is no token, at character 2."));
        // Emptied so that the list then holds just what the refused run reports.
        errors_.clear();
        Start();
        WaitIdle();
        QCOMPARE(errors_, QStringList{"New pattern: {nope} is no token, at character 2."});
        QCOMPARE(files.List(), (std::vector<std::string>{"05_b10.txt", "10_b9.txt", "15_a.txt"}));
        // Off again: the same pattern means what it always meant, braces and all.
        Control<QCheckBox>("Extended_Chk")->setChecked(false);
        WaitForPreview();
        QCOMPARE(RowTexts().size(), 3);
        // The three files now aim at the single name "x{nope}", so not more than one can get it.
        // The row looked at is the first in sorted order.
        QVERIFY(RowTexts()[0].endsWith(" -> x{nope}: 0 "));
    }

    // Typing fast: each change cancels the preview in flight, and only the last state's rows
    // are ever shown.
    void onlyTheLastStatesPreviewShows() {
        TempTree files;
        // 3000 files give the preview of ".a" some length, so that the edits below have a good
        // chance of catching it in flight.
        for (int i = 0; i < 3000; ++i) files.Write("f" + std::to_string(i) + ".txt", "");
        ChooseFolder(files.Folder());
        QStringList shown;  // the first new name of every table shown
        connect(Model(), &QAbstractItemModel::modelReset, this, [&] {
            // A reset that leaves the table empty shows no names, so it is not noted.
            if (!Model()->Rows().empty()) shown << Q(Model()->Rows().front().NewName);
        });
        TypePatterns("*.txt", "{$1}.a");
        // The preview of ".a" starts (and may be done already on a fast machine); then two
        // changes come at once, so ".b" is never asked for, and ".a" is cancelled if in flight.
        auto* previewer = form_->findChild<TPreviewer*>(QStringLiteral("Previewer"));
        QTRY_VERIFY(previewer->Busy() || !Model()->Rows().empty());
        Control<QLineEdit>("NewText_Edt")->setText("{$1}.b");
        Control<QLineEdit>("NewText_Edt")->setText("{$1}.c");
        // No event loop runs between the two edits and this line. A late result of ".a" would
        // therefore arrive after the list is emptied and be caught by the last comparison, which
        // allows exactly one filled table.
        shown.clear();  // from here on, only the rows of ".c" may ever show
        WaitForPreview();
        QCOMPARE(static_cast<int>(Model()->Rows().size()), 3000);
        for (const TPreviewRow& r : Model()->Rows()) QVERIFY(Q(r.NewName).endsWith(".c"));
        QCOMPARE(shown, QStringList{Q(Model()->Rows().front().NewName)});
    }

    // The folder tree and the file list are filled in worker threads: choosing folders quickly
    // one after another shows only the last one's names, never an earlier folder's.
    void onlyTheLastChosenFolderIsListed() {
        // The first folder is large so that its listing is likely to be still in progress when the
        // second is opened. Its names all start with "first", so any that are shown can be told by
        // sight.
        TempTree first, second;
        for (int i = 0; i < 3000; ++i) first.Write("first" + std::to_string(i) + ".txt", "");
        first.Write("firstsub/x", "");
        second.Write("second.txt", "");
        second.Write("secondsub/x", "");
        auto* files = Control<TFileListBox>("FileListBox");
        auto* tree = Control<TDirectoryListBox>("DirectoryListBox");
        QStringList shown;  // the first name of every file list shown, and every subfolder line
        connect(files, &TFileListBox::Listed, this, [&] {
            if (files->count() > 0) shown << files->Text(0);
        });
        connect(tree, &TDirectoryListBox::Listed, this, [&] {
            // The tree also has lines for other folders, such as the chosen one itself. Looking
            // for the ending "sub" picks out firstsub and secondsub, the lines that tell which
            // folder was listed.
            for (int i = 0; i < tree->count(); ++i)
                if (tree->item(i)->text().endsWith(QStringLiteral("sub")))
                    shown << tree->item(i)->text();
        });
        // Nothing is waited for between the two calls, since the second folder has to be opened
        // while the first is still being listed.
        form_->OpenFolder(first.Folder());
        form_->OpenFolder(second.Folder());
        // Two entries are due, one from each list: second.txt and secondsub. They are sorted below
        // because either list may be ready first.
        QTRY_COMPARE(shown.size(), 2);
        QTest::qWait(50);  // an earlier listing that was not stopped would show by now
        shown.sort();
        QCOMPARE(shown, (QStringList{"second.txt", "secondsub"}));
        QCOMPARE(files->count(), 1);
    }

    void summaryCountsAndOpensThePreview() {
        TempTree state;
        UseStateFolder(state.Folder());
        TempTree files{"a.txt", "b.txt", "c.txt", "d.txt", "d.ini", "e.ini"};
        ChooseFolder(files.Folder());
        TypePatterns("*.*", "{$1}.ini");
        WaitForPreview();
        auto* summary = Control<TLinkLabel>("PreviewSummary_Lab");
        QCOMPARE(summary->text(),
                 QStringLiteral("3 to rename \u00b7 1 skipped \u00b7 2 unchanged"));
        // Never over the progress panel.
        QVERIFY(!summary->geometry().intersects(Control<QWidget>("Progress_Pnl")->geometry()));
        // A click shows the preview in a window of its own.
        QTest::mouseClick(summary, Qt::LeftButton);
        QVERIFY(Control<QWidget>("Preview_Frm")->isVisible());
        Execute();
        QCOMPARE(summary->text(),
                 QStringLiteral("Last run: 3 renamed \u00b7 1 skipped \u00b7 2 unchanged"));
        const auto& rows = Model()->Rows();
        const auto skippedRow = std::find_if(rows.begin(), rows.end(), [](const TPreviewRow& r) {
            return r.Kind == TOutcomeKind::Skipped;
        });
        QVERIFY(skippedRow != rows.end());
        QCOMPARE(Q(skippedRow->Path), QStringLiteral("d.txt"));
        const int row = static_cast<int>(skippedRow - rows.begin());
        QCOMPARE(Model()->data(Model()->index(row, 2), Qt::DisplayRole).toString(),
                 QStringLiteral("skipped: an entry with the new name already exists"));
        QVERIFY(Model()->data(Model()->index(row, 2), Qt::BackgroundRole).isValid());
    }

    // The journals of these runs go into State, a folder of the test's own.
    void UseStateFolder(const std::string& State) { qputenv("XDG_STATE_HOME", State.c_str()); }

    void undoTakesTheLastRunBack() {
        TempTree state;
        UseStateFolder(state.Folder());
        TempTree tree{"a.txt", "b.TXT", "keep.doc", "sub/c.txt"};
        const std::vector<std::string> before = tree.Contents();
        ChooseFolder(tree.Folder());
        Control<QCheckBox>("SubFolders_Chk")->setChecked(true);
        // The state folder is empty, so there is no journal of a run that could be undone.
        QVERIFY(!Control<QPushButton>("Undo_Btn")->isEnabled());
        TypePatterns("*.txt", "{$1}.ini");
        Execute();
        QCOMPARE(box_.texts, QStringList{"Finished! Found and Renamed 3 files."});
        QVERIFY(Control<QPushButton>("Undo_Btn")->isEnabled());

        QStringList questions;
        // Answers yes and notes the question. The lambda refers to a list local to this test, so
        // it is taken out right after the undo.
        SetQuestionBox([&](QWidget*, const QString& text, const QString&) {
            questions << text;
            return true;
        });
        Undo();
        SetQuestionBox(nullptr);
        QCOMPARE(questions, QStringList{"Undo the last run? 3 files in " + Q(tree.Folder()) +
                                        " get their old names back."});
        QCOMPARE(box_.texts, (QStringList{"Finished! Found and Renamed 3 files.",
                                          "Undone! Restored 3 files."}));
        QVERIFY(!box_.executeEnabledWhileOpen);
        QCOMPARE(tree.Contents(), before);
        QStringList lines = MemoLines();
        lines.sort();
        // Three lines and not six: the undo starts the result list anew instead of adding to the
        // lines of the run.
        QCOMPARE(lines, (QStringList{Q(tree.Path("a.txt")), Q(tree.Path("b.TXT")),
                                     Q(tree.Path("sub/c.txt"))}));
        // The only run is fully undone, so nothing is left for another undo.
        QVERIFY(!Control<QPushButton>("Undo_Btn")->isEnabled());
        QVERIFY(Control<QPushButton>("Execute_Btn")->isEnabled());
        QVERIFY(errors_.isEmpty());
    }

    // A stop left ticked by an earlier run does not stop the undo; a stop during the undo leaves
    // the run partly undone, and Undo goes on with the rest.
    void undoStoppedIsFinishedByTheNextUndo() {
        UseGate();
        // The first run goes through an open gate. It is shut again before the undo is clicked, so
        // that the undo's first move already has to wait.
        gate_->Open();
        TempTree state;
        UseStateFolder(state.Folder());
        TempTree tree;
        for (int i = 0; i < 10; ++i) tree.Add("f" + std::to_string(i) + ".txt");
        const std::vector<std::string> before = tree.Contents();
        ChooseFolder(tree.Folder());
        TypePatterns("*.txt", "{$1}.ini");
        Execute();
        QCOMPARE(box_.texts, QStringList{"Finished! Found and Renamed 10 files."});
        // Counts on the disk and not in the window: a file is restored when its name ends in .txt
        // again.
        const auto restored = [&] {
            int n = 0;
            for (const std::string& name : tree.List()) n += name.ends_with(".txt");
            return n;
        };
        SetQuestionBox([](QWidget*, const QString&, const QString&) { return true; });
        auto* stop = Control<QCheckBox>("Stop_Chk");
        stop->setChecked(true);  // as an earlier stopped run left it
        gate_->Shut();
        QTest::mouseClick(Control<QPushButton>("Undo_Btn"), Qt::LeftButton);
        gate_->Let(3);
        WaitHeld(10 + 3, 3);  // three restored, the fourth in hand
        // setChecked(true) on a box that is still ticked changes nothing, so this stop can
        // register only if the undo has taken away the tick set above.
        stop->setChecked(true);
        gate_->Open();
        WaitIdle();
        QCOMPARE(restored(), 4);  // the entry in hand, then the undo ends
        QCOMPARE(box_.texts.last(),
                 QStringLiteral("Stopped! Restored 4 files.\nThe run is partly undone (4 of 10); "
                                "Undo goes on with the rest."));
        QVERIFY(Control<QPushButton>("Undo_Btn")->isEnabled());

        Undo();
        SetQuestionBox(nullptr);
        QCOMPARE(tree.Contents(), before);
        // The second undo reports its own share, 10 - 4 = 6, and not the total of the run. After
        // it the tree has to equal the one from before the run.
        QCOMPARE(box_.texts.last(), QStringLiteral("Undone! Restored 6 files."));
        QVERIFY(!Control<QPushButton>("Undo_Btn")->isEnabled());
        QVERIFY(errors_.isEmpty());
    }

    void undoAnsweredNoChangesNothing() {
        TempTree state;
        UseStateFolder(state.Folder());
        TempTree tree{"a.txt"};
        ChooseFolder(tree.Folder());
        TypePatterns("*.txt", "{$1}.ini");
        Execute();
        SetQuestionBox([](QWidget*, const QString&, const QString&) { return false; });
        Undo();
        SetQuestionBox(nullptr);
        QCOMPARE(tree.List(), std::vector<std::string>{"a.ini"});
        // Still just the box of the run: an undo that is answered with no ends without a box of
        // its own and leaves the button on for later.
        QCOMPARE(box_.texts.size(), 1);
        QVERIFY(Control<QPushButton>("Undo_Btn")->isEnabled());
    }

    void runThatRenamedNothingHasNoUndo() {
        TempTree state;
        UseStateFolder(state.Folder());
        // No name matches "*.txt", so the run renames nothing and there is nothing to take back.
        TempTree tree{"a.doc"};
        ChooseFolder(tree.Folder());
        TypePatterns("*.txt", "{$1}.ini");
        Execute();
        QVERIFY(!Control<QPushButton>("Undo_Btn")->isEnabled());
    }

    void runWithoutAJournalSaysSoInItsReport() {
        // "blocked" is a file, so no folder can be made below it and creating the journal fails.
        // The run must go on all the same and say that it cannot be undone.
        TempTree state{"blocked"};
        UseStateFolder(state.Path("blocked"));
        TempTree tree{"a.txt"};
        ChooseFolder(tree.Folder());
        TypePatterns("*.txt", "{$1}.ini");
        Execute();
        QCOMPARE(box_.texts, QStringList{"Finished! Found and Renamed 1 files.\n"
                                         "This run cannot be undone: it has no journal."});
        const QStringList lines = MemoLines();
        QCOMPARE(lines.size(), 2);
        // Just the beginning is compared, because the rest of the line depends on the path of the
        // temporary folder. The warning comes first, then the one file renamed.
        QVERIFY2(lines[0].startsWith("This run cannot be undone: no journal: cannot create "),
                 qPrintable(lines[0]));
        QCOMPARE(lines[1], Q(tree.Path("a.txt")));
        QVERIFY(!Control<QPushButton>("Undo_Btn")->isEnabled());
        QCOMPARE(tree.List(), std::vector<std::string>{"a.ini"});
    }

    void subFoldersAndOrderOfLines() {
        TempTree tree{"a.txt", "sub/b.txt", "sub/deeper/c.txt"};
        ChooseFolder(tree.Root());
        Control<QCheckBox>("SubFolders_Chk")->setChecked(true);
        // The pattern is in capitals and the files are not, so the three matches also show that
        // case is ignored.
        TypePatterns("*.TXT", "{$1}.md");
        Execute();
        QCOMPARE(box_.texts, QStringList{"Finished! Found and Renamed 3 files."});
        // A folder's entries come before its subfolders', so this order is fixed.
        QCOMPARE(MemoLines(), (QStringList{Q(tree.Path("a.txt")), Q(tree.Path("sub/b.txt")),
                                           Q(tree.Path("sub/deeper/c.txt"))}));
    }

    void stopTickedBeforeRun() {
        TempTree tree{"a.txt", "b.txt", "c.txt"};
        ChooseFolder(tree.Root());
        // The stop is looked at after a move and not before it, so a run started with the box
        // ticked renames one file of the three and then ends.
        Control<QCheckBox>("Stop_Chk")->setChecked(true);
        TypePatterns("*.txt", "{$1}.ini");
        Execute();
        QCOMPARE(box_.texts, QStringList{"Stopped! Found and Renamed 1 files."});
        QVERIFY(Control<QCheckBox>("Stop_Chk")->isChecked());  // the run never clears it
    }

    void stopTickedDuringRun() {
        UseGate();
        TempTree tree;
        for (int i = 0; i < 10; ++i) tree.Add("f" + std::to_string(i) + ".txt");
        ChooseFolder(tree.Root());
        TypePatterns("*.txt", "{$1}.ini");
        Start();
        // Two moves pass and the third is held. The stop is ticked while that one is in hand,
        // which makes 3 renamed in the end: the two, and the held one that is still finished.
        gate_->Let(2);
        WaitHeld(2, 2);
        QVERIFY(form_->Busy());
        QVERIFY(!Control<QPushButton>("Execute_Btn")->isEnabled());
        Control<QCheckBox>("Stop_Chk")->setChecked(true);
        gate_->Open();
        WaitIdle();
        // The box is read after the move: the entry in hand is still renamed, then the walk ends.
        QCOMPARE(box_.texts, QStringList{"Stopped! Found and Renamed 3 files."});
        QCOMPARE(MemoLines().size(), 3);
        QCOMPARE(form_->Renamed(), 3);
    }

    // Closing the window mid-run stops the run after the entry in hand, shows the finished box
    // and closes; the journal undoes everything the run did.
    void closeDuringRun() {
        TempTree state;
        UseStateFolder(state.Folder());
        UseGate();
        TempTree tree;
        for (int i = 0; i < 10; ++i) tree.Add("f" + std::to_string(i) + ".txt");
        const std::vector<std::string> before = tree.Contents();
        ChooseFolder(tree.Root());
        TypePatterns("*.txt", "{$1}.ini");
        Start();
        gate_->Let(2);
        WaitHeld(2, 2);
        OpenGateSoon();
        form_->close();
        // Checked without a wait: when close() returns, the run has stopped and its box has been
        // answered. The 3 are the two moves let through and the one held at the time.
        QCOMPARE(box_.texts, QStringList{"Stopped! Found and Renamed 3 files."});
        QVERIFY(!form_->isVisible());  // then the window is closed, which ends the program
        QVERIFY(!form_->Busy());

        // The window is closed by now, so the test undoes the run from its journal alone, which
        // shows that the journal was complete at the moment of the stop.
        const std::vector<TJournal> journals = ReadJournals(JournalFolder());
        QCOMPARE(journals.size(), size_t(1));
        QCOMPARE(journals[0].Made(), 3);
        TJournal whole;
        // The error text is compared instead of a flag, so a failure prints what went wrong. An
        // empty text means that the journal was read.
        QCOMPARE(QString::fromStdString(ReadJournal(journals[0].Path, whole).Words), QString());
        TUndoJob undo;
        undo.PrepareFrom(whole);
        // Run() needs an observer to report to; a plain one will do, as the test looks only at the
        // result that Run() returns.
        TJobObserver quiet;
        const TJobResult undone = undo.Run(quiet);
        QCOMPARE(QString::fromStdString(undone.Refused.Words), QString());
        QCOMPARE(undone.Tally.Renamed, 3);
        QCOMPARE(tree.Contents(), before);
    }

    // Closing the window mid-undo stops it after the entry in hand; the run is partly undone.
    void closeDuringUndo() {
        TempTree state;
        UseStateFolder(state.Folder());
        UseGate();
        // Open for the run, which has to finish so that there is something to undo, then shut
        // before the undo starts.
        gate_->Open();
        TempTree tree;
        for (int i = 0; i < 10; ++i) tree.Add("f" + std::to_string(i) + ".txt");
        ChooseFolder(tree.Root());
        TypePatterns("*.txt", "{$1}.ini");
        Execute();
        gate_->Shut();
        SetQuestionBox([](QWidget*, const QString&, const QString&) { return true; });
        QTest::mouseClick(Control<QPushButton>("Undo_Btn"), Qt::LeftButton);
        gate_->Let(2);
        // The gate has counted the 10 moves of the run already, so two moves of the undo make 12.
        WaitGate(10 + 2);
        OpenGateSoon();
        form_->close();
        SetQuestionBox(nullptr);
        QVERIFY(!form_->isVisible());
        // Two moves let through and the one in hand give 3 of 10. The journals read below have to
        // tell the same number.
        QCOMPARE(box_.texts.last(),
                 QStringLiteral("Stopped! Restored 3 files.\nThe run is partly undone (3 of 10); "
                                "Undo goes on with the rest."));
        const std::vector<TJournal> journals = ReadJournals(JournalFolder());
        const TJournal& run = journals.back();  // newest first: the run is the oldest
        QCOMPARE(UndoStateOf(journals, run.Header.Id).Restored, 3);
    }

    // Without a count foreseen, the bar fills at every hundredth renamed entry and starts again
    // at 1, on the screen.
    void progressBarFillsAtEveryHundredth() {
        UseGate();
        TempTree tree;
        for (int i = 0; i < 200; ++i) tree.Add("f" + std::to_string(1000 + i) + ".txt");
        ChooseFolder(tree.Root());
        Control<QCheckBox>("SubFolders_Chk")->setChecked(true);  // the fallback maximum: 100
        TypePatterns("*.txt", "{$1}.ini");
        // Started without waiting for the preview, so there is no finished count of what the run
        // will rename and the maximum stays at 100.
        Start();
        auto* bar = Control<TProgressBar>("ProgressBar");
        QCOMPARE(bar->Max(), 100);
        gate_->Let(100);
        WaitHeld(100, 100);
        QCOMPARE(bar->Position(), 100);
        gate_->Let(1);
        WaitHeld(101, 101);
        QCOMPARE(bar->Position(), 1);
        gate_->Open();
        WaitIdle();
        QCOMPARE(box_.texts, QStringList{"Finished! Found and Renamed 200 files."});
        // The bar has started again on the way, but the label goes on to the full count of the
        // run.
        QCOMPARE(box_.countWhileOpen, QStringLiteral("200"));
    }

    // When the preview has counted what the run will rename, the bar goes from 0 to that count.
    void progressBarGoesUpToThePreviewsCount() {
        UseGate();
        TempTree tree;
        for (int i = 0; i < 8; ++i) tree.Add("f" + std::to_string(i) + ".txt");
        // Nine names are listed but eight match. The maximum of 8 expected below can therefore
        // only come from the preview's count and not from the length of the file list.
        tree.Add("other.doc");
        ChooseFolder(tree.Root());
        TypePatterns("*.txt", "{$1}.ini");
        WaitForPreview();
        Start();
        auto* bar = Control<TProgressBar>("ProgressBar");
        QCOMPARE(bar->Max(), 8);
        gate_->Let(3);
        WaitHeld(3, 3);
        QCOMPARE(bar->Position(), 3);
        gate_->Open();
        WaitIdle();
        QCOMPARE(box_.barPositionWhileOpen, 8);
    }

    // A preview made for other inputs gives the bar no maximum: ticking "Include Sub Folders"
    // after the preview, and running at once, falls back to the bar that fills every hundredth.
    void progressBarIgnoresAPreviewOfOtherInputs() {
        UseGate();
        TempTree tree{"a.txt", "b.txt", "sub/c.txt"};
        ChooseFolder(tree.Root());
        TypePatterns("*.txt", "{$1}.ini");
        WaitForPreview();
        // The preview has counted 2 files, while the run with subfolders renames 3, so a bar of 2
        // would be full too early. The run is started without a wait in between, before a new
        // preview could be finished.
        Control<QCheckBox>("SubFolders_Chk")->setChecked(true);
        Start();
        QCOMPARE(Control<TProgressBar>("ProgressBar")->Max(), 100);
        gate_->Open();
        WaitIdle();
        QCOMPARE(box_.texts, QStringList{"Finished! Found and Renamed 3 files."});
    }

    // The file list sorts ignoring case, also past the steps in which its sort goes (4,096 names).
    void fileListSortsManyNamesIgnoringCase() {
        TempTree tree;
        QStringList expected;
        // Counts down from 9999, so the files are made in the reverse of the expected order, and
        // each prepend puts the smaller number in front. "expected" is thus sorted without calling
        // a sort of its own.
        for (int i = 9999; i >= 1; i -= 1) {
            // Every third name gets a capital: F10003 stands between f10002 and f10004. A sort
            // that minded case would put the capitals in a block of their own. Adding 10000 gives
            // the numbers five digits each, so their order as text is also their order as numbers.
            const std::string name = (i % 3 == 0 ? "F" : "f") + std::to_string(10000 + i);
            tree.Add(name);
            expected.prepend(Q(name));
        }
        ChooseFolder(tree.Root());
        auto* files = Control<TFileListBox>("FileListBox");
        QCOMPARE(files->count(), expected.size());
        QStringList shown;
        for (int i = 0; i < files->count(); ++i) shown << files->Text(i);
        QCOMPARE(shown, expected);
    }

    // Every control a user can reach or press has a name a screen reader says; the result list
    // gives its lines through a text interface; a preview row reads as one line.
    void screenReadersFindANameForEveryControl() {
        QStringList unnamed;
        for (QWidget* w : form_->findChildren<QWidget*>()) {
            const bool reachable = (w->focusPolicy() & Qt::TabFocus) != 0;
            const bool button = qobject_cast<QAbstractButton*>(w) != nullptr;
            if ((!reachable && !button) || w->objectName().startsWith(QLatin1String("qt_")) ||
                w->objectName().isEmpty())
                continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            if (a == nullptr || a->text(QAccessible::Name).trimmed().isEmpty())
                unnamed << w->objectName();
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
        QCOMPARE(QAccessible::queryAccessibleInterface(Control<QLineEdit>("SearchPattern_Edt"))
                     ->text(QAccessible::Name),
                 QStringLiteral("Old Filename Pattern"));

        TempTree tree{"a.txt", "b.txt"};
        ChooseFolder(tree.Root());
        TypePatterns("*.txt", "{$1}.md");
        Execute();
        QAccessibleInterface* list =
            QAccessible::queryAccessibleInterface(Control<TLinesMemo>("ResultFileNames_Memo"));
        QVERIFY(list != nullptr);
        QCOMPARE(list->role(), QAccessible::EditableText);
        QVERIFY(list->state().readOnly);
        QAccessibleTextInterface* text = list->textInterface();
        QVERIFY(text != nullptr);
        QStringList lines = MemoLines();
        QCOMPARE(text->text(0, text->characterCount()), lines.join(QLatin1Char('\n')));
        int start = -1, end = -1;
        const QString second = text->textAtOffset(static_cast<int>(lines[0].size()) + 2,
                                                  QAccessible::LineBoundary, &start, &end);
        QCOMPARE(second.trimmed(), lines[1]);
        QCOMPARE(start, static_cast<int>(lines[0].size()) + 1);
        text->setSelection(0, start, end);
        QCOMPARE(Control<TLinesMemo>("ResultFileNames_Memo")->SelectedText(), lines[1]);

        // Each cell of the preview reads its own text, not the whole row.
        auto* model = Model();
        QVERIFY(model->rowCount() > 0);
        QAccessibleTableInterface* table =
            QAccessible::queryAccessibleInterface(Control<QTableView>("Preview_Grid"))
                ->tableInterface();
        QVERIFY(table != nullptr);
        for (int column = 0; column < model->columnCount(); ++column) {
            const QString cell = table->cellAt(0, column)->text(QAccessible::Name);
            QCOMPARE(cell, model->data(model->index(0, column), Qt::DisplayRole).toString());
            QVERIFY2(!cell.contains(QStringLiteral(", ")), qPrintable(cell));
        }
    }

    // The window warns, on the summary line, of what the command line warns about.
    void summaryWarnsOfAPlaceholderNothingFills_data() {
        QTest::addColumn<QString>("oldPattern");
        QTest::addColumn<QString>("newPattern");
        QTest::addColumn<QString>("warning");
        QTest::newRow("filled") << "*.txt"
                                << "{$1}.md"
                                << "";
        QTest::newRow("second of one")
            << "*.txt"
            << "{$2}.md"
            << "\u26a0 {$2} stays as typed: the old pattern has only 1 '*'";
        // Each placeholder without a '*' of its own gets its own warning, in the order of the new
        // pattern, and they are joined by a semicolon.
        QTest::newRow("no star") << "a.txt"
                                 << "{$1}{$3}.md"
                                 << "\u26a0 {$1} stays as typed: the old pattern has no '*'; "
                                    "{$3} stays as typed: the old pattern has no '*'";
    }
    void summaryWarnsOfAPlaceholderNothingFills() {
        QFETCH(QString, oldPattern);
        QFETCH(QString, newPattern);
        QFETCH(QString, warning);
        TempTree tree{"a.txt"};
        ChooseFolder(tree.Root());
        TypePatterns(oldPattern, newPattern);
        auto* summary = Control<TLinkLabel>("PreviewSummary_Lab");
        // At once, before the preview.
        if (warning.isEmpty())
            QVERIFY2(!summary->text().contains(QStringLiteral("\u26a0")),
                     qPrintable(summary->text()));
        else
            QVERIFY2(summary->text().startsWith(warning), qPrintable(summary->text()));
        WaitForPreview();
        const QString counts = QStringLiteral("1 to rename");
        // a.txt matches each of the old patterns, and a placeholder that nothing fills just stays
        // in the new name, so the count is 1 in each row. A warning goes in front of the count and
        // does not replace it.
        QCOMPARE(summary->text(),
                 warning.isEmpty() ? counts : warning + QStringLiteral(" \u00b7 ") + counts);
        QCOMPARE(summary->accessibleName(), summary->text());
    }

    // Keys to whichever control has the focus.
    void Keys(const QString& Text) { QTest::keyClicks(QApplication::focusWidget(), Text); }
    // Keys go to the widget that has the focus and not to a named control, so a wrong tab order
    // shows up as keys that land in the wrong place.
    void Key(Qt::Key K, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), K, Modifiers);
    }
    // Gives an empty string when nothing has the focus, so a comparison then fails with a readable
    // message.
    QString Focused() const {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }

    // The whole job by keys alone: the folder, both patterns, the subfolders, the run, the
    // Preview page and out again, the undo.
    void wholeJobByKeyboard() {
        TempTree state;
        UseStateFolder(state.Folder());
        TempTree tree{"a.txt", "b.txt", "sub/c.txt", "keep.doc"};
        const std::vector<std::string> before = tree.Contents();
        QApplication::setActiveWindow(form_.get());
        QTRY_VERIFY(form_->isActiveWindow());
        QCOMPARE(Focused(), QStringLiteral("qt_tabwidget_tabbar"));  // the window starts here
        // Ctrl+L: the path box, answered by typing the path.
        SetInputBox([&](QWidget*, const QString&, const QString&, const QString&) {
            return std::optional<QString>(Q(tree.Folder()));
        });
        Key(Qt::Key_L, Qt::ControlModifier);
        SetInputBox(nullptr);
        WaitListed();
        QCOMPARE(Control<TDirectoryListBox>("DirectoryListBox")->DirectoryBytes(), tree.Folder());
        // The folder chosen, the keyboard is at the old pattern: a stray Enter renames nothing.
        QCOMPARE(Focused(), QStringLiteral("SearchPattern_Edt"));
        for (const char* back :
             {"SubFolders_Chk", "FileListBox", "DirectoryListBox", "DriveComboBox"}) {
            Key(Qt::Key_Backtab);
            QCOMPARE(Focused(), QString::fromLatin1(back));
        }
        for (const char* next : {"DirectoryListBox", "FileListBox", "SubFolders_Chk"}) {
            Key(Qt::Key_Tab);
            QCOMPARE(Focused(), QString::fromLatin1(next));
        }
        Key(Qt::Key_Space);
        QVERIFY(Control<QCheckBox>("SubFolders_Chk")->isChecked());
        Key(Qt::Key_Tab);
        Keys("*.txt");
        Key(Qt::Key_Tab);
        Keys("{$1}");
        // "{$1}" comes after the new pattern; Space on it adds one more, at the caret.
        Key(Qt::Key_Tab);
        QCOMPARE(Focused(), QStringLiteral("Insert_Btn"));
        Key(Qt::Key_Space);
        QCOMPARE(Control<QLineEdit>("NewText_Edt")->text(), QStringLiteral("{$1}{$1}"));
        Control<QLineEdit>("NewText_Edt")->setText(QStringLiteral("{$1}.md"));
        Key(Qt::Key_Tab);
        QCOMPARE(Focused(), QStringLiteral("Execute_Btn"));
        WaitForPreview();
        Key(Qt::Key_Space);
        WaitIdle();
        QCOMPARE(box_.texts, QStringList{"Finished! Found and Renamed 3 files."});
        QCOMPARE(tree.List(),
                 (std::vector<std::string>{"a.md", "b.md", "keep.doc", "sub/", "sub/c.md"}));
        // Back at "&Execute", not in the mask, whose text the next key would replace.
        QCOMPARE(Focused(), QStringLiteral("Execute_Btn"));
        // The summary line opens the preview window; Escape closes it again.
        Key(Qt::Key_Tab);
        QCOMPARE(Focused(), QStringLiteral("Mask_Edt"));
        Key(Qt::Key_Tab);
        QCOMPARE(Focused(), QStringLiteral("PreviewSummary_Lab"));
        Key(Qt::Key_Return);
        auto* preview = Control<QWidget>("Preview_Frm");
        QVERIFY(preview->isVisible());
        QApplication::setActiveWindow(preview);
        QTRY_VERIFY(preview->isActiveWindow());
        QPointer<QWidget> closed = preview;
        QTest::keyClick(preview, Qt::Key_Escape);
        QTRY_VERIFY(closed == nullptr);  // gone: it remembers nothing
        QApplication::setActiveWindow(form_.get());
        QTRY_VERIFY(form_->isActiveWindow());
        QCOMPARE(Focused(), QStringLiteral("PreviewSummary_Lab"));
        // The Preview page: Tab goes from its table to its button, then to the tabs.
        Control<QTabWidget>("PC")->setCurrentWidget(Control<QWidget>("Preview_TS"));
        Control<QTableView>("Preview_Grid")->setFocus();
        Key(Qt::Key_Tab);
        QCOMPARE(Focused(), QStringLiteral("PreviewWindow_Btn"));
        Key(Qt::Key_Tab);
        QCOMPARE(Focused(), QStringLiteral("qt_tabwidget_tabbar"));
        // To the page "Result" and its Undo.
        Key(Qt::Key_Left);
        QCOMPARE(Control<QTabWidget>("PC")->currentWidget(), Control<QWidget>("Result_TS"));
        Key(Qt::Key_Tab);
        QCOMPARE(Focused(), QStringLiteral("ResultFileNames_Memo"));
        Key(Qt::Key_Tab);
        QCOMPARE(Focused(), QStringLiteral("Undo_Btn"));
        SetQuestionBox([](QWidget*, const QString&, const QString&) { return true; });
        Key(Qt::Key_Space);
        WaitIdle();
        SetQuestionBox(nullptr);
        QCOMPARE(tree.Contents(), before);
        QCOMPARE(Focused(), QStringLiteral("ResultFileNames_Memo"));
    }

    // Any change of the inputs stops the preview in flight at once: its rows and summary never
    // show after the edit; the new preview's do.
    void anEditCancelsThePreviewInFlight() {
        UseGate();
        gate_->Open();
        gate_->CheckDelayMs = 2;  // 400 entries: a preview of about a second
        TempTree tree;
        for (int i = 0; i < 400; ++i) tree.Add("f" + std::to_string(1000 + i) + ".txt");
        ChooseFolder(tree.Root());
        TypePatterns("*.txt", "{$1}.md");
        auto* previewer = form_->findChild<TPreviewer*>(QStringLiteral("Previewer"));
        // The timer is stopped and the preview started by hand, so that one is surely in flight
        // when the key is pressed, instead of the test having to hit the moment after the delay.
        Control<QTimer>("PreviewDelay")->stop();
        form_->StartPreview();
        QVERIFY(previewer->Busy());
        QTest::keyClick(Control<QLineEdit>("NewText_Edt"), Qt::Key_X);  // "{$1}.mdx"
        // Has to hold as soon as the key has been handled. The next preview waits for the delay,
        // so a busy previewer at this point would still be working on the former text.
        QVERIFY2(!previewer->Busy(), "the edit stopped the preview in flight at once");
        QVERIFY(!Control<TLinkLabel>("PreviewSummary_Lab")->text().contains("400 to rename"));
        WaitForPreview();
        QCOMPARE(Model()->rowCount(), 400);
        for (const TPreviewRow& row : Model()->Rows())
            QVERIFY2(row.NewName.ends_with(".mdx"), row.NewName.c_str());
    }

    // The finished box keeps its first line and adds one with what the run left out.
    void finishedBoxTellsWhatWasLeftOut_data() {
        QTest::addColumn<bool>("scripted");
        QTest::addColumn<QString>("text");
        // a.txt becomes a.ini, and b.txt finds b.ini taken. The two rows also cover both forms of
        // the wording: "1 entry was" and "2 entries were".
        QTest::newRow("one skipped") << false
                                     << "Finished! Found and Renamed 1 files.\n"
                                        "1 entry was skipped.";
        QTest::newRow("skipped and unreadable")
            << true
            << "Finished! Found and Renamed 1 files.\n"
               "2 entries were skipped, 1 folder could not be read.";
    }
    void finishedBoxTellsWhatWasLeftOut() {
        QFETCH(bool, scripted);
        QFETCH(QString, text);
        TempTree tree{"a.txt", "b.txt", "b.ini"};
        ScriptedFileSystem fs;
        if (scripted) {
            // The run sees this tree instead of the disk: a.txt goes through, b.txt and c.txt
            // find their new names taken, and "locked" cannot be listed.
            for (const char* name : {"a.txt", "b.txt", "b.ini", "c.txt", "c.ini"})
                fs.AddEntry(tree.Root(), name, 0);
            fs.AddEntry(tree.Root(), "locked", faDirectory);
            fs.Folders[tree.Root() + "locked/"].OpenError = EACCES;
            form_ = std::make_unique<TMain_Frm>(nullptr, *desktop_, fs);
            form_->show();
            // Without subfolders the walk has no reason to list "locked", and there would be no
            // unreadable folder to report.
            Control<QCheckBox>("SubFolders_Chk")->setChecked(true);
        }
        ChooseFolder(tree.Root());
        TypePatterns("*.txt", "{$1}.ini");
        Execute();
        QCOMPARE(box_.texts, QStringList{text});
    }

    // The summary's and the finished box's counts at the edges of their forms: 99, 100 and
    // 1,000 entries (the first with three and with four digits), one and two folders not read.
    void summaryCountsAtTheirEdges_data() {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("locked");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("finished");
        QTest::newRow("99, one folder")
            << 99 << 1 << "99 to rename \u00b7 1 folder not read"
            << "Finished! Found and Renamed 99 files.\n1 folder could not be read.";
        QTest::newRow("100, two folders")
            << 100 << 2 << "100 to rename \u00b7 2 folders not read"
            << "Finished! Found and Renamed 100 files.\n2 folders could not be read.";
        QTest::newRow("1000, none") << 1000 << 0 << "1,000 to rename"
                                    << "Finished! Found and Renamed 1000 files.";
    }
    void summaryCountsAtTheirEdges() {
        QFETCH(int, files);
        QFETCH(int, locked);
        QFETCH(QString, summary);
        QFETCH(QString, finished);
        TempTree tree;
        ScriptedFileSystem fs;
        fs.AddFolder(tree.Root());
        for (int i = 0; i < files; ++i)
            fs.AddEntry(tree.Root(), "f" + std::to_string(i) + ".txt", 0);
        for (int i = 0; i < locked; ++i) {
            const std::string name = "locked" + std::to_string(i);
            fs.AddEntry(tree.Root(), name, faDirectory);
            fs.Folders[tree.Root() + name + "/"].OpenError = EACCES;
        }
        form_ = std::make_unique<TMain_Frm>(nullptr, *desktop_, fs);
        form_->show();
        Control<QCheckBox>("SubFolders_Chk")->setChecked(true);
        ChooseFolder(tree.Root());
        TypePatterns("*.txt", "{$1}.ini");
        WaitForPreview();
        auto* label = Control<TLinkLabel>("PreviewSummary_Lab");
        QCOMPARE(label->text(), summary);
        Execute();
        QCOMPARE(label->text(), "Last run: " + QString(summary).replace("to rename", "renamed"));
        QCOMPARE(box_.texts, QStringList{finished});
    }

    void entriesThatKeepTheirNameAreNotCounted() {
        TempTree tree{"a.txt", "IMG_0001-edit.JPG"};
        ChooseFolder(tree.Root());
        TypePatterns("*.txt", "{$1}.txt");
        Execute();
        TypePatterns("IMG_000?-edit.JPG", "X{$1}.JPG");
        QStringList questions;  // the summary warns of "{$1}": Execute asks first
        SetQuestionBox([&](QWidget*, const QString& text, const QString&) {
            questions << text;
            return true;
        });
        Execute();
        SetQuestionBox(nullptr);
        QCOMPARE(questions.size(), 1);
        QCOMPARE(box_.texts, (QStringList{"Finished! Found and Renamed 0 files.",
                                          "Finished! Found and Renamed 0 files."}));
        QVERIFY(MemoLines().isEmpty());
    }

    // Holding F1 down makes X send a release and a press again and again. Qt marks the presses
    // as repeats, but not always the releases (seen under Xvfb: holding F1 two seconds opened
    // the home page three times). The home page opens once a press.
    void f1HeldDownActsOnce() {
        QWidget* edit = Control<QLineEdit>("SearchPattern_Edt");
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        // The events are built by hand because the key functions of QTest have no way to set the
        // repeat mark.
        const auto send = [edit](QEvent::Type type, bool autoRepeat) {
            QKeyEvent event(type, Qt::Key_F1, Qt::NoModifier, QString(), autoRepeat);
            QApplication::sendEvent(edit, &event);
        };
        send(QEvent::KeyPress, false);
        // Releases come both with and without the mark, each followed by a press that is marked.
        // An unmarked release in this loop looks just like the real one at the end, so the window
        // cannot go by the release alone; the repeated presses show that the key is still down.
        for (const bool releaseMarked : {true, false, true, true, false}) {
            send(QEvent::KeyRelease, releaseMarked);
            send(QEvent::KeyPress, true);
        }
        send(QEvent::KeyRelease, false);
        QCOMPARE(desktop_->Calls.size(), size_t(1));
    }

    // The highlighted folder is always the one a run uses and "Open" opens: a click or a
    // right-click on another line moves only the focus.
    void treeHighlightStaysOnTheChosenFolder() {
        TempTree tree{"one/", "two/"};
        ChooseFolder(tree.Folder());
        auto* list = Control<TDirectoryListBox>("DirectoryListBox");
        // Gives null when no line has exactly this text, which is checked before the result is
        // used.
        const auto line = [list](const QString& text) {
            const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
            return found.isEmpty() ? nullptr : found.first();
        };
        QListWidgetItem* one = line("one");
        QListWidgetItem* two = line("two");
        QVERIFY(one != nullptr && two != nullptr);
        // The rectangle of a line is given in coordinates of the viewport, so the click has to go
        // there and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(one).center());
        QTest::mouseClick(list->viewport(), Qt::RightButton, {},
                          list->visualItemRect(two).center());
        QCOMPARE(list->Directory(), Q(tree.Folder()));
        const QList<QListWidgetItem*> highlighted = list->selectedItems();
        QCOMPARE(highlighted.size(), 1);
        // The line shows just the last part of the path, so everything up to the last slash is cut
        // off: "/tmp/abc" becomes "abc".
        QCOMPARE(highlighted[0]->text(), Q(tree.Folder().substr(tree.Folder().rfind('/') + 1)));
        Control<QAction>("Open_MI")->trigger();
        QCOMPARE(desktop_->Calls.size(), size_t(1));
        // The path is passed on in double quotes, and it is that of the chosen folder, although
        // the right-click was on "two".
        QCOMPARE(Q(desktop_->Calls[0].File), "\"" + Q(tree.Folder()) + "\"");
    }

    void enteringAFolderThatCannotBeReadSaysSo() {
        TempTree tree{"gone/"};
        ChooseFolder(tree.Folder());
        auto* list = Control<TDirectoryListBox>("DirectoryListBox");
        const QList<QListWidgetItem*> found = list->findItems("gone", Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        rmdir(tree.Path("gone").c_str());  // after the tree listed it
        // Sent directly in place of the double click or the Enter key with which a user enters a
        // folder.
        emit list->itemActivated(found.first());
        QCOMPARE(errors_.size(), 1);
        // The path of the temporary folder stands in the middle of the message, so its beginning
        // and its end are checked separately. The tree must stay where it was.
        QVERIFY(errors_[0].startsWith(QStringLiteral("Cannot open the folder")));
        QVERIFY(errors_[0].endsWith(QStringLiteral(": there is no such folder.")));
        QCOMPARE(list->Directory(), Q(tree.Folder()));
    }

    // The result list keeps its newest line in view, unless the user has scrolled up to read.
    void resultListFollowsTheNewestLine_data() {
        QTest::addColumn<bool>("scrolledUp");
        QTest::newRow("follows") << false;
        QTest::newRow("user scrolled up") << true;
    }
    void resultListFollowsTheNewestLine() {
        QFETCH(bool, scrolledUp);
        UseGate();
        TempTree tree;
        // 400 lines do not fit into the list at once, so there is something to scroll.
        for (int i = 0; i < 400; ++i) tree.Add("f" + std::to_string(1000 + i) + ".txt");
        ChooseFolder(tree.Root());
        TypePatterns("*.txt", "{$1}.ini");
        QScrollBar* bar = Control<TLinesMemo>("ResultFileNames_Memo")->verticalScrollBar();
        // The run starts on the page "File". After the 100th entry, the user turns to the page
        // "Result" (and may scroll to the top) while the run goes on.
        Start();
        gate_->Let(100);
        WaitHeld(100, 100);
        Control<QTabWidget>("PC")->setCurrentIndex(1);
        // Scrolling to the top means nothing until the list has more lines than it can show, so
        // the test waits for a scroll range first.
        QTRY_VERIFY(bar->maximum() > 0);
        if (scrolledUp) bar->setValue(0);
        gate_->Open();
        WaitIdle();
        QVERIFY(bar->maximum() > 0);
        // At the end the bar is either still at the top, where the user left it, or at its
        // maximum, with the newest line in view.
        QCOMPARE(bar->value(), scrolledUp ? 0 : bar->maximum());
    }

    // Volumes mounted after the window started show up when the drive box opens.
    void driveBoxListsVolumesMountedLater() {
        TempTree tree{"mnt/"};
        const std::string point = tree.Path("mnt");
        // Mounting needs rights that an ordinary user lacks, so the test is skipped and not failed
        // when the call is refused.
        if (mount("tavrix-test", point.c_str(), "tmpfs", 0, "size=1m") != 0)
            QSKIP("cannot mount a tmpfs here (needs root)");
        auto* box = Control<TDriveComboBox>("DriveComboBox");
        // Looked up with the volume already mounted, which shows that the box does not know it
        // until it is opened. Both lookups are kept in variables, because a failed check would
        // return before umount() and leave the volume mounted.
        const bool before = box->findData(Q(point)) >= 0;
        box->showPopup();
        const bool after = box->findData(Q(point)) >= 0;
        box->hidePopup();
        umount(point.c_str());
        QVERIFY(!before);
        QVERIFY(after);
    }

    void pathBoxUnderstandsHome_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("below");  // the folder below the home folder expected
        QTest::newRow("home") << "~"
                              << "";
        QTest::newRow("below home") << "~/Photos"
                                    << "/Photos";
    }
    void pathBoxUnderstandsHome() {
        QFETCH(QString, typed);
        QFETCH(QString, below);
        TempTree home{"Photos/"};
        // HOME is changed just for the click and put back before the first check, since a failed
        // check returns at once and would leave the changed value to later tests.
        const QByteArray saved = qgetenv("HOME");
        qputenv("HOME", QByteArray::fromStdString(home.Folder()));
        SetInputBox([typed](QWidget*, const QString&, const QString&, const QString&) {
            return std::optional<QString>(typed);
        });
        QTest::mouseClick(Control<QToolButton>("OpenDir_Btn"), Qt::LeftButton);
        qputenv("HOME", saved);
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join('\n')));
        // Read without waiting for the listings: the chosen folder changes at once, while the
        // names in it are filled in later.
        QCOMPARE(Control<TDirectoryListBox>("DirectoryListBox")->Directory(),
                 Q(home.Folder()) + below);
    }

    // A folder whose name is not valid UTF-8 can be chosen in the tree and renamed in.
    void folderNameThatIsNotUtf8() {
        const std::string odd = "\xFF\xFE-photos";
        TempTree tree{odd + "/IMG_1.JPG"};
        ChooseFolder(tree.Folder());
        auto* list = Control<TDirectoryListBox>("DirectoryListBox");
        QListWidgetItem* line = nullptr;
        // The line is found by the bytes stored with it and not by its text, as a text cannot
        // carry bytes that are not valid UTF-8.
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toByteArray().endsWith("-photos"))
                line = list->item(i);
        QVERIFY(line != nullptr);
        emit list->itemActivated(line);
        // Compared byte for byte. Two different broken names could look the same once their bytes
        // had become replacement characters.
        QCOMPARE(list->DirectoryBytes(), tree.Path(odd));
        TypePatterns("*.JPG", "{$1}.jpeg");
        Execute();
        QCOMPARE(box_.texts, QStringList{"Finished! Found and Renamed 1 files."});
        QCOMPARE(tree.List(), (std::vector<std::string>{odd + "/", odd + "/IMG_1.jpeg"}));
    }

    // In a dark theme every text stays readable: where the window fixes a background it fixes the
    // text colour too, and the link takes the theme's link colour (its tooltip does not).
    void darkThemeKeepsTextReadable() {
        const QPalette saved = QApplication::palette();
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
        dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::Text, QColor(0xff, 0xff, 0xff));
        dark.setColor(QPalette::Link, QColor(0x8a, 0xb4, 0xf8));
        dark.setColor(QPalette::ToolTipBase, QColor(0x40, 0x40, 0x40));
        dark.setColor(QPalette::ToolTipText, QColor(0xff, 0xff, 0xff));
        QApplication::setPalette(dark);
        // Built again after the palette has been set, so that the window takes its colours from
        // the dark theme from the start.
        form_ = std::make_unique<TMain_Frm>(nullptr, *desktop_);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        TempTree tree{"readme.txt"};
        ChooseFolder(tree.Root());

        // The file list takes a dark tint of its yellow, with light names.
        auto* files = Control<TFileListBox>("FileListBox");
        QCOMPARE(files->count(), 1);
        const QImage list =
            files->viewport()->grab(files->visualRect(files->model()->index(0, 0))).toImage();
        int darkest = 255, lightest = 0;
        for (int y = 0; y < list.height(); ++y) {
            for (int x = 0; x < list.width(); ++x) {
                darkest = std::min(darkest, qGray(list.pixel(x, y)));
                lightest = std::max(lightest, qGray(list.pixel(x, y)));
            }
        }
        // Taken at the right end of the line, halfway down, where a short name such as readme.txt
        // is not expected to reach.
        const QColor background = list.pixelColor(list.width() - 1, list.height() / 2);
        QVERIFY2(qGray(background.rgb()) < 80, "a dark background in a dark theme");
        // Yellow has little blue in it, so a dark tint of it keeps more red than blue. In a
        // neutral grey the two would be equal.
        QVERIFY2(background.red() > background.blue(), "a tint of the list's yellow");
        QVERIFY2(lightest > 200, "light names on it");

        auto* link = Control<QLabel>("URL_Lab");
        QCOMPARE(link->palette().color(QPalette::WindowText), dark.color(QPalette::Link));
        QToolTip::showText(link->mapToGlobal(QPoint(2, 2)), link->toolTip(), link);
        QWidget* tip = nullptr;
        // Qt offers no access to the tooltip's widget, so it is looked for among the top-level
        // windows by the name of its class. The lookup is repeated because the tooltip may take a
        // moment to appear.
        QTRY_VERIFY((tip = [] {
                        for (QWidget* w : QApplication::topLevelWidgets())
                            if (w->inherits("QTipLabel") && w->isVisible()) return w;
                        return static_cast<QWidget*>(nullptr);
                    }()) != nullptr);
        // A style sheet or style sets its colours when a widget is polished, so this is done
        // before the palette is read.
        tip->ensurePolished();
        QVERIFY(tip->palette().color(QPalette::WindowText) != dark.color(QPalette::Link));
        QToolTip::hideText();
        // The window goes before the old palette returns, and the next test builds its own under
        // the usual colours.
        form_.reset();
        QApplication::setPalette(saved);
    }

    // The "{$1}" button can be seen without hovering it, and the tree's icons indent with their
    // names.
    void insertButtonAndTreeIconsCanBeSeen() {
        auto* insert = Control<QToolButton>("Insert_Btn");
        const QImage shown = insert->grab().toImage();
        const bool wasFlat = insert->autoRaise();
        // The button drawn flat is the reference. If both pictures were alike, the usual state
        // would have no frame to be seen either.
        insert->setAutoRaise(true);  // flat: a frame only under the mouse
        const QImage flat = insert->grab().toImage();
        insert->setAutoRaise(wasFlat);
        QVERIFY2(shown != flat, "the button draws a frame without the mouse over it");

        TempTree tree{"sub/"};
        ChooseFolder(tree.Folder());
        auto* list = Control<TDirectoryListBox>("DirectoryListBox");
        const QImage image = list->viewport()->grab().toImage();
        // The background colour is taken from the right end of the top line, and whatever differs
        // from it counts as drawn.
        const QColor background = image.pixelColor(image.width() - 2, 1);
        // The first drawn column of a line: its icon.
        const auto firstInk = [&](int row) {
            // Goes through the columns from the left and returns the first that has a drawn pixel,
            // or -1 for a blank line. The line below the first one is a folder deeper, so its icon
            // has to begin further to the right.
            const QRect r = list->visualItemRect(list->item(row));
            for (int x = 0; x < r.right(); ++x)
                for (int y = r.top(); y <= r.bottom(); ++y)
                    if (image.pixelColor(x, y) != background) return x;
            return -1;
        };
        QVERIFY(firstInk(0) >= 0);
        QVERIFY(firstInk(1) > firstInk(0));
    }

    // The program's FOLDER argument: any bytes name a folder.
    void openFolderTakesAnyBytes() {
        const std::string odd = "\xFF\xFE-photos";
        TempTree tree{odd + "/"};
        form_->OpenFolder(tree.Path(odd));
        QCOMPARE(Control<TDirectoryListBox>("DirectoryListBox")->DirectoryBytes(), tree.Path(odd));
        // A folder that does not exist is reported to the caller by an exception, unlike in the
        // path box, which shows an error and goes on.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, form_->OpenFolder(tree.Path("missing")));
    }

    void noMatchAndEmptyPattern_data() {
        QTest::addColumn<QString>("oldPattern");
        QTest::newRow("no match") << "*.doc";
        // An empty old pattern must match nothing. If it matched everything, a.txt would be
        // renamed to "x".
        QTest::newRow("empty old pattern") << "";
    }
    void noMatchAndEmptyPattern() {
        QFETCH(QString, oldPattern);
        TempTree tree{"a.txt"};
        ChooseFolder(tree.Root());
        TypePatterns(oldPattern, "x");
        Execute();
        QCOMPARE(box_.texts, QStringList{"Finished! Found and Renamed 0 files."});
        QVERIFY(MemoLines().isEmpty());
        QCOMPARE(tree.List(), std::vector<std::string>{"a.txt"});
    }

    void f1OpensHomePage_data() {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("plain") << int(Qt::NoModifier);
        QTest::newRow("shift") << int(Qt::ShiftModifier);
        QTest::newRow("ctrl") << int(Qt::ControlModifier);
    }
    void f1OpensHomePage() {
        QFETCH(int, modifiers);
        Control<QLineEdit>("SearchPattern_Edt")->setFocus();
        QTRY_VERIFY(Control<QLineEdit>("SearchPattern_Edt")->hasFocus());
        int releasesSeenByEdit = 0;
        struct Counter : QObject {
            int* n;
            explicit Counter(int* c) : n(c) {}
            // Only counts. Returning false lets the event go on to the edit, so the test does not
            // change what it observes.
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::KeyRelease &&
                    static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1)
                    ++*n;
                return false;
            }
        } counter(&releasesSeenByEdit);
        Control<QLineEdit>("SearchPattern_Edt")->installEventFilter(&counter);
        QTest::keyPress(Control<QLineEdit>("SearchPattern_Edt"), Qt::Key_F1,
                        Qt::KeyboardModifiers(modifiers));
        QVERIFY(desktop_->Calls.empty());  // on release, not on press
        QTest::keyRelease(Control<QLineEdit>("SearchPattern_Edt"), Qt::Key_F1,
                          Qt::KeyboardModifiers(modifiers));
        // The counter lives on this function's stack, so it is taken out before the function ends.
        Control<QLineEdit>("SearchPattern_Edt")->removeEventFilter(&counter);
        QCOMPARE(desktop_->Calls.size(), size_t(1));
        QCOMPARE(Q(desktop_->Calls[0].File), QStringLiteral("/usr/bin/xdg-open"));
        QCOMPARE(Q(desktop_->Calls[0].Params), Q(kHomePage));
        QCOMPARE(releasesSeenByEdit, 1);  // the focused control still gets the key
    }

    void linkHandlers_data() {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("params");
        QTest::newRow("URL_Lab") << "URL_Lab"
                                 << "/usr/bin/xdg-open"
                                 << "http://tavrix.example.org";
        // The mail link is handed over whole and in quotes as the file, without parameters. For
        // the web pages the file is the opener program and the address is the parameter.
        QTest::newRow("Email_Btn") << "Email_Btn"
                                   << "\"mailto:support@tavrix.example.org?subject=About Tavrix\""
                                   << "";
        QTest::newRow("HomePage_Btn") << "HomePage_Btn"
                                      << "/usr/bin/xdg-open" << Q(kHomePage);
        QTest::newRow("Open_MI") << "Open_MI"
                                 << "\"%DIR%\""
                                 << "";
    }
    void linkHandlers() {
        QFETCH(QString, handler);
        QFETCH(QString, file);
        QFETCH(QString, params);
        // The name holds blanks, a semicolon, "$(x)" and parts that look like a web address and a
        // program. It has to arrive unchanged and in quotes, as the path of one folder.
        TempTree tree{"my folder; $(x) www.site.exe/"};
        ChooseFolder(tree.Path("my folder; $(x) www.site.exe"));
        if (handler == "URL_Lab") {
            QTest::mouseClick(Control<QLabel>("URL_Lab"), Qt::LeftButton);
        } else if (handler == "Email_Btn") {
            QTest::mouseClick(Control<QToolButton>("Email_Btn"), Qt::LeftButton);
        } else if (handler == "HomePage_Btn") {
            QTest::mouseClick(Control<QToolButton>("HomePage_Btn"), Qt::LeftButton);
        } else {
            Control<QAction>("Open_MI")->trigger();
        }
        // The table of rows is made before the temporary folder exists, so the row for "Open_MI"
        // carries a mark that is replaced by the real path at this point.
        file.replace(QLatin1String("%DIR%"),
                     Control<TDirectoryListBox>("DirectoryListBox")->Directory());
        QCOMPARE(desktop_->Calls.size(), size_t(1));
        QCOMPARE(Q(desktop_->Calls[0].Kind), QStringLiteral("shell"));
        QCOMPARE(Q(desktop_->Calls[0].Verb), QStringLiteral("open"));
        QCOMPARE(Q(desktop_->Calls[0].File), file);
        QCOMPARE(Q(desktop_->Calls[0].Params), params);
    }

    void handlerErrorIsShownAndWindowGoesOn() {
        desktop_->ProcessFails = true;
        // The click opens whatever text the label has at that moment, so a new text is enough to
        // change the target.
        Control<QLabel>("URL_Lab")->setText(QStringLiteral("http://dl.example.org/setup.exe"));
        QTest::mouseClick(Control<QLabel>("URL_Lab"), Qt::LeftButton);
        QCOMPARE(errors_, QStringList{"Unable to run http://dl.example.org/setup.exe "});
        QVERIFY(form_->isVisible());
    }

    void insertReplacesSelection() {
        Control<QLineEdit>("SearchPattern_Edt")->setFocus();
        Control<QLineEdit>("NewText_Edt")->setText(QStringLiteral("abcdef"));
        Control<QLineEdit>("NewText_Edt")->setSelection(2, 2);
        QTest::mouseClick(Control<QToolButton>("Insert_Btn"), Qt::LeftButton);
        QCOMPARE(Control<QLineEdit>("NewText_Edt")->text(), QStringLiteral("ab{$1}ef"));
        QTest::mouseClick(Control<QToolButton>("Insert_Btn"), Qt::LeftButton);
        QCOMPARE(Control<QLineEdit>("NewText_Edt")->text(), QStringLiteral("ab{$1}{$1}ef"));
        // A click takes no focus (Tab reaches the button, after the new pattern).
        QCOMPARE(Control<QToolButton>("Insert_Btn")->focusPolicy(), Qt::TabFocus);
        QVERIFY(!Control<QToolButton>("Insert_Btn")->hasFocus());
    }

    void maskFiltersFileList_data() {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QStringList>("files");
        // "*.*" also lists README, which has no dot. The names are in order without regard to
        // case, so B.jpg comes between a.txt and c.JPG.
        QTest::newRow("all") << "*.*" << QStringList{"a.txt", "B.jpg", "c.JPG", "README"};
        QTest::newRow("jpg any case") << "*.jpg" << QStringList{"B.jpg", "c.JPG"};
        QTest::newRow("two patterns") << "*.txt;*.jpg" << QStringList{"a.txt", "B.jpg", "c.JPG"};
        QTest::newRow("question mark") << "?.txt" << QStringList{"a.txt"};
        QTest::newRow("nothing") << "*.doc" << QStringList{};
    }
    void maskFiltersFileList() {
        QFETCH(QString, mask);
        QFETCH(QStringList, files);
        // The hidden file and the folder named like a text file are there to be left out: both
        // would fit "*.txt" but appear in none of the rows.
        TempTree tree{"a.txt", "B.jpg", "c.JPG", "README", ".hidden.txt", "folder.txt/"};
        ChooseFolder(tree.Root());
        Control<QLineEdit>("Mask_Edt")->clear();
        QTest::keyClicks(Control<QLineEdit>("Mask_Edt"), mask);
        WaitListed();
        QStringList shown;
        for (int i = 0; i < Control<TFileListBox>("FileListBox")->count(); ++i)
            shown << Control<TFileListBox>("FileListBox")->Text(i);
        QCOMPARE(shown, files);
        QCOMPARE(Control<TFileListBox>("FileListBox")->Mask(), mask);
    }

    void inputBoxAnswers_data() {
        QTest::addColumn<int>("kind");  // 0 cancel, 1 empty, 2 missing folder, 3 a file
        QTest::newRow("cancel") << 0;
        QTest::newRow("empty answer") << 1;
        QTest::newRow("missing folder") << 2;
        QTest::newRow("a file") << 3;
    }
    void inputBoxAnswers() {
        QFETCH(int, kind);
        TempTree tree{"file"};
        const QString before = Control<TDirectoryListBox>("DirectoryListBox")->Directory();
        QString askedCaption;
        QString askedPrompt;
        QString preset;
        // No value stands for a cancelled box and an empty string for an empty answer. Both leave
        // the folder as it is without a word, while a missing folder and a plain file each give
        // one error.
        SetInputBox([&](QWidget*, const QString& caption, const QString& prompt,
                        const QString& def) -> std::optional<QString> {
            askedCaption = caption;
            askedPrompt = prompt;
            preset = def;
            if (kind == 0) return std::nullopt;
            if (kind == 1) return QString();
            if (kind == 2) return Q(tree.Path("missing"));
            return Q(tree.Path("file"));
        });
        QTest::mouseClick(Control<QToolButton>("OpenDir_Btn"), Qt::LeftButton);
        QCOMPARE(askedCaption, QStringLiteral("Directry Path"));
        QCOMPARE(askedPrompt, QStringLiteral("Directory:"));
        // The box offers the present folder as its text, so a user can change the path instead of
        // typing all of it.
        QCOMPARE(preset, before);
        QCOMPARE(Control<TDirectoryListBox>("DirectoryListBox")->Directory(), before);
        QCOMPARE(errors_.size(), kind >= 2 ? 1 : 0);
        // The box says why.
        if (kind == 2)
            QCOMPARE(errors_[0], "Cannot open the folder \"" + Q(tree.Path("missing")) +
                                     "\": there is no such folder.");
        if (kind == 3)
            QCOMPARE(errors_[0], "Cannot open the folder \"" + Q(tree.Path("file")) +
                                     "\": it is not a folder.");
        QVERIFY(form_->isVisible());
    }
};

// Makes a main() that sets up a QApplication and runs the class. The moc output is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
