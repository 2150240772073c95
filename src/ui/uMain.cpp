#include "uMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QScreen>
#include <exception>

#include "Dialogs.h"
#include "Icons.h"
#include "Layout.h"
#include "platform/MessagePump.h"
#include "shell/ShellLauncher.h"

namespace tavrix {

namespace {

constexpr qint64 kPaintIntervalMs = 25;

QString Display(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
std::string Bytes(const QString& text) {
    return text.toUtf8().toStdString();
}

// Restores the normal cursor however the run ends.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// Gives a new widget its name and, when one is given, its place.
template <typename W>
W* Named(W* widget, const char* name, const QRect& geometry = QRect()) {
    widget->setObjectName(QString::fromLatin1(name));
    if (!geometry.isNull()) widget->setGeometry(geometry);
    return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* l = Named(new QLabel(text, parent), name);
    l->ensurePolished();
    l->adjustSize();
    l->move(x, y);
    return l;
}

QToolButton* MakeSpeedButton(QWidget* parent, const char* name, const QString& hint, int x, int y,
                             int w, int h) {
    auto* b = Named(new QToolButton(parent), name, {x, y, w, h});
    b->setAutoRaise(true);  // flat
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolTip(hint);
    return b;
}

}  // namespace

TMain_Frm::TMain_Frm(QWidget* Parent) : QWidget(Parent) {
    setObjectName(QStringLiteral("Main_Frm"));
    // Fixed size, system menu, minimize and help, no maximize.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::WindowContextHelpButtonHint | Qt::CustomizeWindowHint);
    setWindowIcon(AppIcon());
    clock_.start();
    QFont font = this->font();
    font.setPixelSize(11);
    setFont(font);

    // The finder as the form stores it.
    FileFinder.SetFileAttr(faAnyFile);
    FileFinder.SetRoot("/");
    FileFinder.SetSubFolders(true);
    FileFinder.SetProcessMessages(true);
    FileFinder.SetFuzzySearch(true);
    FileFinder.SetIgnoreCase(true);
    FileFinder.SetReadDetails(false);  // the run uses only the name and the folder bit
    FileFinder.OnFileFound = [this](TFileFinder& sender, const std::string& dir,
                                    const TSearchRec& rec, bool& stop) {
        DoOnFileFinderFileFound(sender, dir, rec, stop);
    };

    CreateControls();
    qApp->installEventFilter(this);  // KeyPreview: F1 wherever the focus is
    SetMessagePump([this] { PumpMessages(); });
    FormCreate();
}

TMain_Frm::~TMain_Frm() {
    SetMessagePump(nullptr);
    if (qApp != nullptr) qApp->removeEventFilter(this);
}

void TMain_Frm::CreateControls() {
    ensurePolished();  // so that labels size themselves in their final font
    // Form children, in creation order.
    URL_Lab = Named(new QLabel(kWebAddress, this), "URL_Lab");
    URL_Lab->setToolTip(kWebHint);
    QFont urlFont(QStringLiteral("Verdana"));
    urlFont.setPixelSize(12);
    urlFont.setUnderline(true);
    URL_Lab->setFont(urlFont);
    URL_Lab->setStyleSheet(QStringLiteral("color: blue;"));
    URL_Lab->setCursor(Qt::PointingHandCursor);
    URL_Lab->ensurePolished();
    URL_Lab->adjustSize();
    URL_Lab->setGeometry(0, 547, URL_Lab->width(), 14);

    Note_Lab = Named(new QLabel(kTagline, this), "Note_Lab");
    Note_Lab->ensurePolished();
    Note_Lab->adjustSize();
    Note_Lab->setGeometry(0, 532, Note_Lab->width(), 14);

    Email_Btn =
        MakeSpeedButton(this, "Email_Btn", QStringLiteral("Email Support"), 462, 535, 26, 26);
    Email_Btn->setIcon(MailIcon());
    Email_Btn->setCursor(Qt::PointingHandCursor);
    HomePage_Btn =
        MakeSpeedButton(this, "HomePage_Btn", QStringLiteral("Homepage of Tavrix"), 7, 535, 26, 26);
    HomePage_Btn->setIcon(HomeIcon());
    HomePage_Btn->setCursor(Qt::PointingHandCursor);

    PC = Named(new QTabWidget(this), "PC", {7, 7, 481, 522});

    // Page "File".
    File_TS = Named(new QWidget(), "File_TS");
    PC->addTab(File_TS, QStringLiteral("File"));
    Dir_Pnl = Named(new QWidget(File_TS), "Dir_Pnl", {0, 0, 462, 494});

    OpenDir_Btn = MakeSpeedButton(Dir_Pnl, "OpenDir_Btn",
                                  QStringLiteral("Select Directory By Path"), 438, 8, 18, 18);
    OpenDir_Btn->setIcon(FolderIcon());
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(11);
    Label6 = MakeLabel(Dir_Pnl, "Label6", QStringLiteral("Old Filename Pattern "), 8, 290);
    Label6->setFont(bold);
    Label6->adjustSize();
    Label1 = MakeLabel(Dir_Pnl, "Label1", QStringLiteral(" (e.g.  *.txt, IMG*-*.JPG)"),
                       8 + Label6->width(), 290);
    Label7 = MakeLabel(Dir_Pnl, "Label7", QStringLiteral("New Filename Pattern"), 8, 335);
    Label7->setFont(bold);
    Label7->adjustSize();
    Hint_Lab =
        MakeLabel(Dir_Pnl, "Hint_Lab", QStringLiteral("(e.g.   {$1}.ini,  IMG{$2}--{$1}.JPG   )"),
                  14 + Label7->width(), 335);
    Hint_Lab->setToolTip(QStringLiteral(
        "You can also use {$1} to reference the text that the first '*' on behalf of. And use "
        "{$2} for the second and son."));
    Insert_Btn =
        MakeSpeedButton(Dir_Pnl, "Insert_Btn", QStringLiteral("Insert {$1}"), 431, 333, 25, 17);
    Insert_Btn->setText(QStringLiteral("{$1}"));
    Label2 = MakeLabel(Dir_Pnl, "Label2", QStringLiteral("Filename Mask"), 8, 170);

    DriveComboBox = Named(new TDriveComboBox(Dir_Pnl), "DriveComboBox", {8, 6, 424, 22});
    DirectoryListBox = Named(new TDirectoryListBox(Dir_Pnl), "DirectoryListBox", {8, 32, 448, 128});
    FileListBox = Named(new TFileListBox(Dir_Pnl), "FileListBox", {8, 192, 448, 92});
    FileListBox->setStyleSheet(QStringLiteral("QListWidget { background: #ffffe1; }"));
    DriveComboBox->SetDirList(DirectoryListBox);
    DirectoryListBox->SetFileList(FileListBox);
    DirectoryListBox->SetDriveBox(DriveComboBox);
    DriveComboBox->ShowVolumeOf(DirectoryListBox->Directory());
    FileListBox->SetDirectory(DirectoryListBox->Directory());

    SubFolders_Chk = Named(new QCheckBox(QStringLiteral("Include Sub Folders"), Dir_Pnl),
                           "SubFolders_Chk", {316, 166, 140, 22});
    SearchPattern_Edt = Named(new QLineEdit(Dir_Pnl), "SearchPattern_Edt", {8, 307, 448, 22});
    NewText_Edt = Named(new QLineEdit(Dir_Pnl), "NewText_Edt", {8, 352, 448, 22});
    Execute_Btn =
        Named(new QPushButton(ExecuteIcon(), QStringLiteral("&Execute"), Dir_Pnl), "Execute_Btn");
    Execute_Btn->setIconSize(QSize(24, 24));
    Execute_Btn->setStyleSheet(
        QStringLiteral("QPushButton { padding-left: 12px; padding-right: 16px; }"));
    Execute_Btn->setGeometry(0, 382, 137, 40);
    Mask_Edt = Named(new QLineEdit(QStringLiteral("*.*"), Dir_Pnl), "Mask_Edt",
                     {8 + Label2->width() + 8, 166, 150, 22});

    Progress_Pnl = Named(new QWidget(File_TS), "Progress_Pnl", {0, 428, 462, 46});
    Progress_Pnl->hide();
    Progress_Lab = MakeLabel(Progress_Pnl, "Progress_Lab", QStringLiteral("Progress"), 8, 2);
    Progress_Lab->resize(100, 16);
    CurFileName_Lab =
        Named(new QLabel(QStringLiteral("FileName"), Progress_Pnl), "CurFileName_Lab");
    CurFileName_Lab->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    CurFileName_Lab->setGeometry(462 - 8 - 345, 2, 345, 16);
    ProgressBar = Named(new TProgressBar(Progress_Pnl), "ProgressBar", {8, 22, 448, 16});

    // Page "Result".
    Result_TS = Named(new QWidget(), "Result_TS");
    PC->addTab(Result_TS, QStringLiteral("Result"));
    Label3 = MakeLabel(Result_TS, "Label3", QStringLiteral("File List "), 8, 8);
    ResultFileNames_Memo = Named(new QPlainTextEdit(Result_TS), "ResultFileNames_Memo");
    ResultFileNames_Memo->setReadOnly(true);
    ResultFileNames_Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    ResultFileNames_Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ResultFileNames_Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ResultFileNames_Memo->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: palette(window); }"));
    ResultFileNames_Memo->setGeometry(8, 28, 458, 462);
    Stop_Chk =
        Named(new QCheckBox(QStringLiteral("Stop"), Result_TS), "Stop_Chk", {410, 4, 56, 22});

    PopupMenu = Named(new QMenu(this), "PopupMenu");
    Open_MI = PopupMenu->addAction(QStringLiteral("Open"));
    Open_MI->setObjectName(QStringLiteral("Open_MI"));

    // Tab order of the page "File" and the page "Result".
    QWidget::setTabOrder(DriveComboBox, DirectoryListBox);
    QWidget::setTabOrder(DirectoryListBox, FileListBox);
    QWidget::setTabOrder(FileListBox, SubFolders_Chk);
    QWidget::setTabOrder(SubFolders_Chk, SearchPattern_Edt);
    QWidget::setTabOrder(SearchPattern_Edt, NewText_Edt);
    QWidget::setTabOrder(NewText_Edt, Execute_Btn);
    QWidget::setTabOrder(Execute_Btn, Mask_Edt);
    QWidget::setTabOrder(ResultFileNames_Memo, Stop_Chk);

    // Events.
    auto guard = [this](void (TMain_Frm::*handler)()) {
        return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(Email_Btn, &QToolButton::clicked, this, guard(&TMain_Frm::Email_BtnClick));
    connect(HomePage_Btn, &QToolButton::clicked, this, guard(&TMain_Frm::HomePage_BtnClick));
    connect(OpenDir_Btn, &QToolButton::clicked, this, guard(&TMain_Frm::OpenDir_BtnClick));
    connect(Insert_Btn, &QToolButton::clicked, this, guard(&TMain_Frm::Insert_BtnClick));
    connect(Mask_Edt, &QLineEdit::textChanged, this, guard(&TMain_Frm::Mask_EdtChange));
    connect(Open_MI, &QAction::triggered, this, guard(&TMain_Frm::Open_MIClick));
    connect(Execute_Btn, &QPushButton::clicked, this, guard(&TMain_Frm::Execute_BtnClick));
    connect(DirectoryListBox, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu->popup(DirectoryListBox->viewport()->mapToGlobal(at));
    });
}

void TMain_Frm::FormCreate() {
    FRenamed = 0;
    setWindowTitle(QStringLiteral("Tavrix 1.1"));
    CurFileName_Lab->clear();
    PC->setCurrentWidget(File_TS);
    Progress_Lab->clear();
    FitClientWithMargin(this, PC, URL_Lab, PC);
    setFixedSize(size());
    CentreLabels();
    Execute_Btn->move((Dir_Pnl->width() - Execute_Btn->width()) / 2, Execute_Btn->y());
    FileListBox->SetMask(Mask_Edt->text());
}

void TMain_Frm::CentreLabels() {
    // The form's outer width, frame included; labels sized to their text.
    for (QLabel* label : {Note_Lab, URL_Lab}) {
        label->adjustSize();
        label->setFixedHeight(14);
        label->move((frameGeometry().width() - label->width()) / 2, label->y());
    }
}

void TMain_Frm::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    if (centred_) return;
    centred_ = true;
    CentreLabels();  // again, now that the fonts and the frame are final
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
}

void TMain_Frm::Guarded(const std::function<void()>& Handler) {
    try {
        Handler();
    } catch (const std::exception& e) {
        ShowError(this, QString::fromUtf8(e.what()));
    } catch (...) {
        ShowError(this, QStringLiteral("An unknown error occurred."));
    }
}

bool TMain_Frm::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == URL_Lab && Event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(Event);
        if (mouse->button() == Qt::LeftButton &&
            URL_Lab->rect().contains(mouse->position().toPoint()))
            Guarded([this] { URL_LabClick(); });
        return false;
    }
    if (Event->type() == QEvent::KeyRelease) {
        // Key preview: the form sees the key first, once, whichever control has the focus; the
        // control still receives it. A release travels up the parents, so only its first
        // delivery (to the focus widget, or the window itself) counts.
        auto* w = qobject_cast<QWidget*>(Watched);
        const auto* key = static_cast<QKeyEvent*>(Event);
        QWidget* target =
            QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : this;
        if (w != nullptr && w == target && w->window() == this && !key->isAutoRepeat())
            Guarded([this, key] { FormKeyUp(key->key(), key->modifiers()); });
    }
    return false;
}

void TMain_Frm::FormKeyUp(int Key, Qt::KeyboardModifiers) {
    if (Key == Qt::Key_F1) HomePage_BtnClick();
}

void TMain_Frm::URL_LabClick() {
    OpenLink(Bytes(URL_Lab->text()), "");
}

void TMain_Frm::Email_BtnClick() {
    OpenLink("\"mailto:" + kSupportMail + "?subject=About Tavrix\"", "");
}

void TMain_Frm::HomePage_BtnClick() {
    OpenLink(kHomePage, "");
}

void TMain_Frm::OpenDir_BtnClick() {
    const std::optional<QString> answer =
        InputBox(this, QStringLiteral("Directry Path"), QStringLiteral("Directory:"),
                 DirectoryListBox->Directory());
    if (!answer || answer->isEmpty()) return;
    DirectoryListBox->SetDirectory(*answer);
}

void TMain_Frm::Insert_BtnClick() {
    NewText_Edt->insert(QStringLiteral("{$1}"));
}

void TMain_Frm::Mask_EdtChange() {
    FileListBox->SetMask(Mask_Edt->text());
}

void TMain_Frm::Open_MIClick() {
    // The chosen folder itself, whole: quoted, so it is neither split at a blank nor taken for a
    // program or a web address (every path here holds a "/").
    ShellOpen("\"" + QFile::encodeName(DirectoryListBox->Directory()).toStdString() + "\"", "");
}

void TMain_Frm::Execute_BtnClick() {
    ResultFileNames_Memo->clear();
    FOldPattern = Bytes(SearchPattern_Edt->text());
    FNewPattern = Bytes(NewText_Edt->text());
    Execute_Btn->setEnabled(false);
    Progress_Pnl->setVisible(true);
    running_ = true;
    struct Finally {
        TMain_Frm* f;
        ~Finally() {
            f->running_ = false;
            f->Execute_Btn->setEnabled(true);
        }
    } finally{this};
    RunRename();
    ShowFinished();
    if (closeRequested_) {
        // The window was closed during the run: now that the finished box is answered, end.
        running_ = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

int TMain_Frm::RunRename() {
    const std::string folder = QFile::encodeName(DirectoryListBox->Directory()).toStdString();
    PrepareRun(folder, FOldPattern, FNewPattern);  // FRootLen, FShortRoot, FRenamed := 0
    ResultFileNames_Memo->clear();
    CurFileName_Lab->clear();
    Progress_Lab->clear();
    ProgressBar->SetPosition(0);
    entryPending_ = countPending_ = false;
    pendingLines_.clear();

    BusyCursor busy;
    FileFinder.SetFuzzySearch(true);
    FileFinder.SetRoot(folder.empty() || folder.back() != '/' ? folder + "/" : folder);
    FileFinder.SetSubFolders(SubFolders_Chk->isChecked());
    FileFinder.SetFilename(Bytes(SearchPattern_Edt->text()));
    ProgressBar->SetMax(FileFinder.SubFolders() ? 100 : FileListBox->count());
    try {
        FileFinder.Start();
    } catch (...) {
        PaintRunState(true);  // the controls keep what the run had written
        throw;
    }
    PaintRunState(true);
    return FRenamed;
}

void TMain_Frm::ShowFinished() {
    ProgressBar->SetPosition(ProgressBar->Max());
    QCoreApplication::processEvents();
    ShowInformation(this, QStringLiteral("Finished! Found and Renamed %1 files.").arg(FRenamed),
                    QStringLiteral("Tavrix"));
    CurFileName_Lab->clear();
    Progress_Lab->clear();
    ProgressBar->SetMax(0);
    ProgressBar->SetPosition(0);
}

void TMain_Frm::DoOnFileFinderFileFound(TFileFinder&, const std::string& Directory,
                                        const TSearchRec& SearchRec, bool& Stop) {
    HandleFoundEntry(Directory, SearchRec, Stop, *this);
}

void TMain_Frm::ShowEntry(const std::string& Directory, const std::string& Name) {
    pendingDirectory_ = Directory;
    pendingName_ = Name;
    entryPending_ = true;
}

void TMain_Frm::EntryRenamed(const std::string& OldPath, const std::string&) {
    countPending_ = true;
    pendingLines_.append(Display(OldPath));
}

bool TMain_Frm::StopRequested() {
    return Stop_Chk->isChecked();
}

void TMain_Frm::PaintRunState(bool Force) {
    const qint64 now = clock_.elapsed();
    if (!Force && now - lastPaint_ < kPaintIntervalMs) return;
    lastPaint_ = now;
    if (entryPending_) {
        CurFileName_Lab->setText(Display(EntryLabel(pendingDirectory_, pendingName_)));
        entryPending_ = false;
    }
    if (countPending_) {
        Progress_Lab->setText(QString::number(FRenamed));
        ProgressBar->SetPosition(ProgressPosition(FRenamed));
        countPending_ = false;
    }
    if (!pendingLines_.isEmpty()) {
        ResultFileNames_Memo->appendPlainText(pendingLines_.join(QLatin1Char('\n')));
        pendingLines_.clear();
    }
}

void TMain_Frm::PumpMessages() {
    if (running_) {
        // During a run the walk pumps twice an entry. Asking the system for events costs a
        // system call each time, several times the work of a rename, so a run asks at most
        // every millisecond: clicks, the Stop box and closing still act within a millisecond,
        // and the screen is repainted every 25 ms.
        const qint64 now = clock_.elapsed();
        if (now == lastPump_) return;
        lastPump_ = now;
        PaintRunState(false);
    }
    QCoreApplication::processEvents();
}

void TMain_Frm::closeEvent(QCloseEvent* Event) {
    FileFinder.Stop();  // FormClose
    if (running_) {
        // The walk ends after the entry in hand; the finished box is shown, then the program ends.
        closeRequested_ = true;
        Event->ignore();
        return;
    }
    Event->accept();
}

}  // namespace tavrix
