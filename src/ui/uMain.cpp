// The main window: made and wired (its controls are made in MainControls.cpp), its events,
// buttons and menus; its jobs are in MainJobs.cpp, its preview in MainPreview.cpp.
#include "uMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <cstring>
#include <stdexcept>

#include "Bytes.h"
#include "Dialogs.h"
#include "FileControls.h"
#include "Icons.h"
#include "KeyPreview.h"
#include "Layout.h"
#include "LinesMemo.h"
#include "LinkLabel.h"
#include "MainWords.h"
#include "PatternWarnings.h"
#include "Preview.h"
#include "PreviewInputs.h"
#include "PreviewWindow.h"
#include "RunPresenter.h"
#include "RunsWindow.h"
#include "Tr.h"
#include "platform/Path.h"
#include "rename/Journal.h"
#include "shell/ShellLauncher.h"

namespace tavrix {

namespace {

// "~" and "~/..." as a shell reads them: the home folder.
QString ExpandHome(const QString& Path) {
    if (Path == QStringLiteral("~")) return QDir::homePath();
    if (Path.startsWith(QStringLiteral("~/"))) return QDir::homePath() + Path.mid(1);
    return Path;
}

}  // namespace

TMain_Frm::TMain_Frm(QWidget* Parent, Desktop& Shell, FileSystem& Files)
    : QWidget(Parent), shell_(Shell), files_(Files), presenter_(new TRunPresenter(this)) {
    setObjectName(QStringLiteral("Main_Frm"));
    // Fixed size, system menu, minimize and help, no maximize.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::WindowContextHelpButtonHint | Qt::CustomizeWindowHint);
    // The icon theme's, as installed with the program; drawn here when it is not installed.
    setWindowIcon(QIcon::fromTheme(QStringLiteral("tavrix"), AppIcon()));
    QFont font = this->font();
    font.setPixelSize(11);
    setFont(font);

    CreateControls();
    ConnectHandlers();
    FormCreate();
}

TMain_Frm::~TMain_Frm() {
    // The preview and runs windows go first: they show the window's model and ask for its undos.
    delete previewWindow_;
    delete runsWindow_;
    if (previewer_ != nullptr) previewer_->Cancel();  // its worker ends before the window
}

void TMain_Frm::ConnectHandlers() {
    auto guard = [this](void (TMain_Frm::*handler)()) {
        return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(URL_Lab, &TLinkLabel::Clicked, this, guard(&TMain_Frm::URL_LabClick));
    connect(Email_Btn, &QToolButton::clicked, this, guard(&TMain_Frm::Email_BtnClick));
    connect(HomePage_Btn, &QToolButton::clicked, this, guard(&TMain_Frm::HomePage_BtnClick));
    connect(OpenDir_Btn, &QToolButton::clicked, this, guard(&TMain_Frm::OpenDir_BtnClick));
    connect(Insert_Btn, &QToolButton::clicked, this, guard(&TMain_Frm::Insert_BtnClick));
    connect(Mask_Edt, &QLineEdit::textChanged, this, guard(&TMain_Frm::Mask_EdtChange));
    connect(Open_MI, &QAction::triggered, this, guard(&TMain_Frm::Open_MIClick));
    connect(Execute_Btn, &QPushButton::clicked, this, guard(&TMain_Frm::Execute_BtnClick));
    connect(Undo_Btn, &QPushButton::clicked, this, guard(&TMain_Frm::Undo_BtnClick));
    connect(WholeFolder_Btn, &QPushButton::clicked, this, guard(&TMain_Frm::WholeFolder_BtnClick));

    // The preview follows the folder, both patterns and the subfolder choice.
    previewer_ = new TPreviewer(files_, this);
    previewDelay_ = new QTimer(this);
    previewDelay_->setObjectName(QStringLiteral("PreviewDelay"));
    previewDelay_->setSingleShot(true);
    previewDelay_->setInterval(200);
    previewProgress_ = new QTimer(this);
    previewProgress_->setInterval(100);
    connect(previewDelay_, &QTimer::timeout, this, guard(&TMain_Frm::StartPreview));
    connect(previewProgress_, &QTimer::timeout, this, [this] {
        const auto checked = previewer_->Checked();
        SetSummary(Tr("Previewing\u2026 %1 checked", Numerus(checked)).arg(Thousands(checked)));
    });
    connect(previewer_, &TPreviewer::Ready, this, [this](std::shared_ptr<TPreviewRows> Rows) {
        previewFor_ = previewAsked_;
        ShowPreviewRows(std::move(*Rows), false);
    });
    connect(DirectoryListBox, &TDirectoryListBox::DirectoryChanged, this,
            &TMain_Frm::PreviewInputsChanged);
    // A folder chosen (in the tree, by its path, on the drive box) ends a pick, after the
    // question that may put the pick's folder back.
    connect(DirectoryListBox, &TDirectoryListBox::DirectoryChanged, this, &TMain_Frm::FolderChosen);
    connect(SearchPattern_Edt, &QLineEdit::textChanged, this, &TMain_Frm::PreviewInputsChanged);
    connect(NewText_Edt, &QLineEdit::textChanged, this, &TMain_Frm::PreviewInputsChanged);
    connect(SubFolders_Chk, &QCheckBox::toggled, this, &TMain_Frm::PreviewInputsChanged);
    for (QCheckBox* box :
         {Extended_Chk, Regex_Chk, CaseSensitive_Chk, Descending_Chk, PerFolder_Chk, Hidden_Chk})
        connect(box, &QCheckBox::toggled, this, &TMain_Frm::PreviewInputsChanged);
    connect(Kinds_Cmb, &QComboBox::currentIndexChanged, this, &TMain_Frm::PreviewInputsChanged);
    connect(Exclude_Edt, &QLineEdit::textChanged, this, &TMain_Frm::PreviewInputsChanged);
    for (QSpinBox* spin : {Start_Spn, Step_Spn, MaxDepth_Spn})
        connect(spin, &QSpinBox::valueChanged, this, &TMain_Frm::PreviewInputsChanged);
    connect(Sort_Cmb, &QComboBox::currentIndexChanged, this, &TMain_Frm::PreviewInputsChanged);
    connect(PreviewSummary_Lab, &TLinkLabel::Clicked, this, guard(&TMain_Frm::ShowPreviewWindow));
    connect(PreviewWindow_Btn, &QPushButton::clicked, this, guard(&TMain_Frm::ShowPreviewWindow));
    connect(Runs_Btn, &QPushButton::clicked, this, guard(&TMain_Frm::ShowRunsWindow));
    ConnectTypedNames();
    connect(FileListBox, &TFileListBox::Listed, this, [this] {
        if (barFollowsList_) ProgressBar->SetMax(FileListBox->count());
        barFollowsList_ = false;
    });
    connect(DirectoryListBox, &TDirectoryListBox::EnterFailed, this,
            [this](const QString& Message) { ShowError(this, Message); });
    connect(DirectoryListBox, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu->popup(DirectoryListBox->viewport()->mapToGlobal(at));
    });
    // Ctrl+L types a folder's path, as in file managers.
    auto* typePath = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    connect(typePath, &QShortcut::activated, this, guard(&TMain_Frm::OpenDir_BtnClick));
    // F1 wherever the focus is.
    keyPreview_ = new TKeyPreview(this, [this](int Key, Qt::KeyboardModifiers Modifiers) {
        Guarded([&] { FormKeyUp(Key, Modifiers); });
    });
}

void TMain_Frm::FormCreate() {
    setWindowTitle(QStringLiteral("Tavrix " TAVRIX_SHORT_VERSION));
    CurFileName_Lab->clear();
    PC->setCurrentWidget(File_TS);
    Progress_Lab->clear();
    // Designed at 96 dots per inch; drawn larger at a larger font resolution.
    ScaleLayout(this, FontScale(this));
    FitClientWithMargin(this, PC, URL_Lab, PC);
    setFixedSize(size());
    CentreLabels();
    Execute_Btn->move((Dir_Pnl->width() - Execute_Btn->width()) / 2, Execute_Btn->y());
    FileListBox->SetMask(Mask_Edt->text());
}

void TMain_Frm::CentreLabels() {
    // The form's outer width, frame included; labels sized to their text.
    for (QLabel* label : {Note_Lab, static_cast<QLabel*>(URL_Lab)}) {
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
    // Too large for the screen (a large scale on a small screen): the page scrolls inside a
    // window that fits, frame included; the summary line stays in view below it.
    FitOnScreen(this, PreviewSummary_Lab);
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        const QMargins frame = FrameMargins(this);
        const QSize outer =
            size() + QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
        // Never above or left of the available area: the tabs and the title stay on screen. (A
        // window's position is its frame's.)
        // Without a known frame the position is taken for the window's own, so the guessed
        // frame is left above and beside it.
        const bool known = frameGeometry() != geometry();
        move(std::max(area.center().x() - outer.width() / 2, area.left()) +
                 (known ? 0 : frame.left()),
             std::max(area.center().y() - outer.height() / 2, area.top()) +
                 (known ? 0 : frame.top()));
    }
    // The window manager frames the window after it is shown, without a word to the window: it
    // is looked at until its frame is known (for ten seconds at most), then kept on the screen.
    auto* framed = new QTimer(this);
    framed->setInterval(50);
    auto tries = std::make_shared<int>(0);
    connect(framed, &QTimer::timeout, this, [this, framed, tries] {
        const bool known = testAttribute(Qt::WA_Mapped) && frameGeometry() != geometry();
        if (!known && ++*tries < 200) return;
        framed->stop();
        framed->deleteLater();
        keeping_ = true;
        KeepOnScreen(this, PreviewSummary_Lab);
        keeping_ = false;
    });
    framed->start();
}

void TMain_Frm::moveEvent(QMoveEvent* Event) {
    QWidget::moveEvent(Event);
    // The window manager has framed the window, or moved it: the frame stays on the screen.
    if (!centred_ || keeping_) return;
    keeping_ = true;
    KeepOnScreen(this, PreviewSummary_Lab);
    keeping_ = false;
}

void TMain_Frm::Guarded(const std::function<void()>& Handler) {
    try {
        Handler();
    } catch (...) {
        ShowCurrentException(this);
    }
}

void TMain_Frm::FormKeyUp(int Key, Qt::KeyboardModifiers) {
    if (Key == Qt::Key_F1) HomePage_BtnClick();
}

void TMain_Frm::URL_LabClick() {
    OpenLink(shell_, Bytes(URL_Lab->text()), "");
}

void TMain_Frm::Email_BtnClick() {
    OpenLink(shell_, "\"mailto:" + kSupportMail + "?subject=About Tavrix\"", "");
}

void TMain_Frm::HomePage_BtnClick() {
    OpenLink(shell_, kHomePage, "");
}

void TMain_Frm::OpenDir_BtnClick() {
    const std::optional<QString> answer =
        InputBox(this, Tr("Directry Path"), Tr("Directory:"), DirectoryListBox->Directory());
    if (!answer || answer->isEmpty()) return;
    DirectoryListBox->SetDirectory(ExpandHome(*answer));
    // The folder is chosen: the next step is the old pattern, never "&Execute" (where a stray
    // Enter would rename).
    PC->setCurrentWidget(File_TS);
    SearchPattern_Edt->setFocus(Qt::OtherFocusReason);
}

void TMain_Frm::OpenFolder(const std::string& Folder) {
    DirectoryListBox->SetDirectoryBytes(Folder);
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
    ShellOpen(shell_, "\"" + DirectoryListBox->DirectoryBytes() + "\"", "");
}

void TMain_Frm::closeEvent(QCloseEvent* Event) {
    previewer_->Cancel();
    if (previewWindow_ != nullptr) previewWindow_->close();
    if (runsWindow_ != nullptr) runsWindow_->close();
    if (jobs_.Busy()) {
        // The job ends after the entry in hand; its finished box is shown, then the window closes.
        closing_ = true;
        jobs_.RequestStop();
        jobs_.Finish();
    }
    Event->accept();
}

}  // namespace tavrix
