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
#include "PatternWarnings.h"
#include "Preview.h"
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

// "New pattern: {foo} is no token (see --help), at character 3." for the extended mode.
QString PatternProblem(const TPatternError& Error) {
    return (Error.InNewPattern ? Tr("New pattern: %1, at character %2.")
                               : Tr("Old pattern: %1, at character %2."))
        .arg(Display(Error.Message))
        .arg(Error.Position);
}

// 1234567 as "1,234,567".
QString Thousands(int64_t Value) {
    QString digits = QString::number(Value);
    for (int at = digits.size() - 3; at > (digits.startsWith('-') ? 1 : 0); at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

// "1,234 to rename · 3 skipped · 12 unchanged · 1 folder not read" (the parts that are not 0,
// and always the first).
QString SummaryOf(const TPreviewCounts& c, bool After) {
    QStringList parts;
    parts << (After ? Tr("%1 renamed") : Tr("%1 to rename")).arg(Thousands(c.Renamed));
    if (c.Skipped > 0) parts << Tr("%1 skipped").arg(Thousands(c.Skipped));
    if (c.Unchanged > 0) parts << Tr("%1 unchanged").arg(Thousands(c.Unchanged));
    if (c.Unreadable == 1) parts << Tr("1 folder not read");
    if (c.Unreadable > 1) parts << Tr("%1 folders not read").arg(Thousands(c.Unreadable));
    const QString counts = parts.join(QStringLiteral(" \u00b7 "));
    return After ? Tr("Last run: %1").arg(counts) : counts;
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
        SetSummary(Tr("Previewing\u2026 %1 checked").arg(Thousands(previewer_->Checked())));
    });
    connect(previewer_, &TPreviewer::Ready, this, [this](std::shared_ptr<TPreviewRows> Rows) {
        previewFor_ = previewAsked_;
        ShowPreviewRows(std::move(*Rows), false);
    });
    connect(DirectoryListBox, &TDirectoryListBox::DirectoryChanged, this,
            &TMain_Frm::PreviewInputsChanged);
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

namespace {

// Runs Job, turning an exception (no memory, say) into words: a job on a worker must not throw.
template <typename JobFn>
std::shared_ptr<TMain_Frm::TJobEnd> Ended(JobFn Job) {
    auto end = std::make_shared<TMain_Frm::TJobEnd>();
    try {
        end->Result = Job();
    } catch (const std::exception& e) {
        end->Failure = e.what();
    } catch (...) {
        end->Failure = "an unknown error occurred";
    }
    return end;
}

}  // namespace

void TMain_Frm::JobStarts() {
    StopPreview();  // a job and a preview never share the file system at once
    Execute_Btn->setEnabled(false);
    Undo_Btn->setEnabled(false);
    Runs_Btn->setEnabled(false);
    if (runsWindow_ != nullptr) runsWindow_->SetBusy(true);
    Progress_Pnl->setVisible(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TMain_Frm::JobIsOver() {
    CurFileName_Lab->clear();
    Progress_Lab->clear();
    ProgressBar->SetMax(0);
    ProgressBar->SetPosition(0);
    Undo_Btn->setEnabled(!lastJournal_.empty());
    Execute_Btn->setEnabled(true);
    Runs_Btn->setEnabled(true);
    jobOpen_ = false;
    if (runsWindow_ != nullptr) {
        runsWindow_->SetBusy(false);
        if (runsWindow_->isVisible()) runsWindow_->Refresh();  // a run or an undo changed it
    }
    // The keyboard goes on where the job was started: at "&Execute" after a run, at "Undo" (or
    // the list, once there is nothing left to undo) after an undo.
    QWidget* next =
        undoing_ ? (Undo_Btn->isEnabled() ? static_cast<QWidget*>(Undo_Btn) : ResultFileNames_Memo)
                 : Execute_Btn;
    if (next->isVisible()) next->setFocus(Qt::OtherFocusReason);
}

TExtendedOptions TMain_Frm::ExtendedOptions() const {
    TExtendedOptions x;
    x.On = Extended_Chk->isChecked();
    if (!x.On) return x;
    x.Regex = Regex_Chk->isChecked();
    x.CaseSensitive = CaseSensitive_Chk->isChecked();
    x.Start = Start_Spn->value();
    x.Step = Step_Spn->value();
    x.Sort = static_cast<TSortKey>(std::max(0, Sort_Cmb->currentIndex()));
    x.Descending = Descending_Chk->isChecked();
    x.CounterPerFolder = PerFolder_Chk->isChecked();
    return x;
}

TFilterOptions TMain_Frm::Filters() const {
    TFilterOptions f;
    f.FilesOnly = Kinds_Cmb->currentIndex() == 1;
    f.FoldersOnly = Kinds_Cmb->currentIndex() == 2;
    f.MaxDepth = MaxDepth_Spn->value();
    f.Hidden = Hidden_Chk->isChecked();
    // Spaces around a pattern are the typist's, not the pattern's; an empty one is no pattern.
    for (const QString& glob : Exclude_Edt->text().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = glob.trimmed();
        if (!trimmed.isEmpty()) f.Exclude.push_back(Bytes(trimmed));
    }
    return f;
}

TRunOptions TMain_Frm::AskedRun() const {
    TRunOptions run(DirectoryListBox->DirectoryBytes(), Bytes(SearchPattern_Edt->text()),
                    Bytes(NewText_Edt->text()), SubFolders_Chk->isChecked(), false,
                    ExtendedOptions());
    run.Filters = Filters();
    return run;
}

int32_t TMain_Frm::ForeseenCount(const TRunOptions& Options) const {
    if (!previewFor_ || previewModel_->After()) return 0;
    const TRunOptions& p = *previewFor_;
    if (p.Folder != Options.Folder || p.OldPattern != Options.OldPattern ||
        p.NewPattern != Options.NewPattern || p.SubFolders != Options.SubFolders ||
        !(p.Extended == Options.Extended) || !(p.Filters == Options.Filters))
        return 0;
    return static_cast<int32_t>(CountRows(previewModel_->Rows()).Renamed);
}

void TMain_Frm::Execute_BtnClick() {
    if (Busy()) return;
    FOldPattern = Bytes(SearchPattern_Edt->text());
    FNewPattern = Bytes(NewText_Edt->text());
    const TRunOptions options = AskedRun();
    if (const TPatternError error = CheckExtendedPatterns(options)) {
        ShowError(this, PatternProblem(error));
        return;
    }
    // What the summary warns about is asked first; No, the default, renames nothing.
    if (const QString warning = PatternWarning();
        !warning.isEmpty() &&
        !AskYesNo(this, Tr("%1.\n\nRename anyway?").arg(warning), QStringLiteral("Tavrix")))
        return;
    // The bar goes up to what the preview foresaw; without one, it fills at every hundredth
    // entry, or (without subfolders) up to the number of files listed.
    int32_t expected = ForeseenCount(options);
    if (expected == 0) {
        if (!options.SubFolders) FileListBox->WaitListed();
        ProgressBar->SetMax(options.SubFolders ? 100 : FileListBox->count());
    }
    JobStarts();
    undoing_ = false;
    lastJournal_.clear();
    FRenamed = 0;
    presenter_->Begin(options.Folder, false, expected);

    // Every rename is journaled first, so that the run can be undone; a run without a journal
    // goes on, and says so at the top of its list.
    auto job = std::make_shared<TRenameJob>(options, files_);
    job->SetJournalFolder(JournalFolder());
    RunOnWorker(std::move(job), true, &TMain_Frm::RunEnded);
}

template <typename Job>
void TMain_Frm::RunOnWorker(std::shared_ptr<Job> J, bool Report,
                            void (TMain_Frm::*Then)(TJobEnd&)) {
    // The presenter's feed watches the job; a tick of "Stop" and a close stop it through stop.
    std::stop_source stop;
    std::shared_ptr<TJobObserver> feed = presenter_->Feed(stop, Report);
    jobs_.Start(
        [J, feed](std::stop_token token) {
            return Ended([&] { return J->Run(*feed, std::move(token)); });
        },
        [this, Then](std::shared_ptr<TJobEnd> End) { (this->*Then)(*End); }, stop);
}

namespace {

// The finished box's second line, when a run left something out: "3 entries were skipped, 1
// folder could not be read."; empty when everything went through.
QString ProblemsLine(const TTally& Tally) {
    QStringList parts;
    if (Tally.Skipped == 1) parts << Tr("1 entry was skipped");
    if (Tally.Skipped > 1) parts << Tr("%1 entries were skipped").arg(Tally.Skipped);
    if (Tally.Unreadable == 1) parts << Tr("1 folder could not be read");
    if (Tally.Unreadable > 1) parts << Tr("%1 folders could not be read").arg(Tally.Unreadable);
    return parts.isEmpty() ? QString() : parts.join(QStringLiteral(", ")) + QLatin1Char('.');
}

}  // namespace

const TJobResult& TMain_Frm::JobEnds(const TJobEnd& End) {
    jobOpen_ = true;
    presenter_->Drain();
    QApplication::restoreOverrideCursor();
    FRenamed = End.Result.Tally.Renamed;
    return End.Result;
}

void TMain_Frm::RunEnded(TJobEnd& End) {
    const TJobResult& r = JobEnds(End);
    ShowPreviewRows(presenter_->TakeReport(), true);
    lastJournal_ = r.JournalPath;
    // The folder as it is now: the tree and the list show the new names.
    DirectoryListBox->Refresh();
    ProgressBar->SetPosition(ProgressBar->Max());
    QString text = r.Stopped ? Tr("Stopped! Found and Renamed %n files.", r.Tally.Renamed)
                             : Tr("Finished! Found and Renamed %n files.", r.Tally.Renamed);
    if (const QString problems = ProblemsLine(r.Tally); !problems.isEmpty())
        text += QLatin1Char('\n') + problems;
    if (r.Unjournaled && r.Tally.Renamed > 0)
        text += QLatin1Char('\n') + Tr("This run cannot be undone: it has no journal.");
    if (r.JournalIncomplete)
        text += QLatin1Char('\n') + Tr("The journal stopped growing: %1 of these renames are "
                                       "not in it and cannot be undone.")
                                        .arg(r.JournalLost);
    if (!End.Failure.empty()) ShowError(this, Display(End.Failure));
    ShowInformation(this, text, QStringLiteral("Tavrix"));
    JobIsOver();
}

void TMain_Frm::StopPreview() {
    previewDelay_->stop();
    previewer_->Cancel();
    previewProgress_->stop();
}

void TMain_Frm::PreviewInputsChanged() {
    takenByEachOther_ = 0;       // the rows on show are no longer those of the inputs
    SetSummary(summaryCounts_);  // the pattern warning follows every keystroke
    if (Busy()) return;
    previewer_->Cancel();
    previewDelay_->start();  // again from the last change
}

void TMain_Frm::StartPreview() {
    if (Busy()) return;
    const TRunOptions options = AskedRun();
    const TPatternError error = CheckExtendedPatterns(options);
    if (options.OldPattern.empty() || error) {
        StopPreview();
        previewModel_->SetRows({}, false);
        SetSummary(error ? PatternProblem(error) : QString());
        ShowPreviewProblem(error ? PatternProblem(error) : QString());
        return;
    }
    ShowPreviewProblem({});
    previewAsked_ = options;
    previewer_->Request(options);
    SetSummary(Tr("Previewing\u2026"));
    previewProgress_->start();
}

void TMain_Frm::ShowPreviewProblem(const QString& Problem) {
    PreviewProblem_Lab->setText(Problem);
    PreviewProblem_Lab->setAccessibleName(Problem.isEmpty() ? Tr("Pattern error") : Problem);
    PreviewProblem_Lab->setVisible(!Problem.isEmpty());
    Preview_Grid->setVisible(Problem.isEmpty());
    if (previewWindow_ != nullptr) previewWindow_->SetProblem(Problem);
}

void TMain_Frm::ShowPreviewWindow() {
    if (previewWindow_ == nullptr) {
        previewWindow_ = new TPreviewWindow(previewModel_, this);
        previewWindow_->SetSummary(PreviewSummary_Lab->text());
        previewWindow_->SetProblem(PreviewProblem_Lab->text());
    }
    previewWindow_->show();
    previewWindow_->raise();
    previewWindow_->activateWindow();
}

void TMain_Frm::ShowRunsWindow() {
    if (runsWindow_ == nullptr) {
        runsWindow_ = new TRunsWindow(this);
        connect(runsWindow_, &TRunsWindow::UndoAsked, this,
                [this](const std::string& Id) { Guarded([&] { UndoRun(Id); }); });
    }
    runsWindow_->SetBusy(Busy());
    runsWindow_->Refresh();
    runsWindow_->show();
    runsWindow_->raise();
    runsWindow_->activateWindow();
}

void TMain_Frm::ShowPreviewRows(TPreviewRows Rows, bool After) {
    previewProgress_->stop();
    const TPreviewCounts counts = CountRows(Rows);
    takenByEachOther_ = Extended_Chk->isChecked() ? 0 : SkippedForEachOther(Rows);
    previewModel_->SetRows(std::move(Rows), After);
    SetSummary(SummaryOf(counts, After));
}

QString TMain_Frm::PatternWarning() const {
    const TRunOptions options = AskedRun();
    QStringList parts;
    for (const TUnfilledPlaceholder& u : UnfilledPlaceholders(options))
        parts << (u.Stars == 0 ? Tr("%1 stays as typed: the old pattern has no '*'")
                                     .arg(Display(u.Placeholder))
                               : Tr("%1 stays as typed: the old pattern has only %2 '*'")
                                     .arg(Display(u.Placeholder))
                                     .arg(u.Stars));
    for (const std::string& token : ExtendedTokensWhileOff(options))
        parts << Tr("%1 is a token of the extended mode, which is off: it would stay as typed")
                     .arg(Display(token));
    if (takenByEachOther_ > 0)
        parts << Tr(
            "%n skipped because their new names are taken by entries that this run "
            "renames too: the extended mode (page Options) would plan them",
            static_cast<int>(takenByEachOther_));
    return parts.join(QStringLiteral("; "));
}

void TMain_Frm::SetSummary(const QString& Counts) {
    summaryCounts_ = Counts;
    // What the command line warns about, the window shows first on the same line; the whole
    // line is also the label's hint and what a screen reader reads.
    const QString warning = PatternWarning();
    QString text = Counts;
    if (!warning.isEmpty())
        text = QStringLiteral("\u26a0 ") + warning +
               (Counts.isEmpty() ? QString() : QStringLiteral(" \u00b7 ") + Counts);
    PreviewSummary_Lab->setText(text);
    PreviewSummary_Lab->setToolTip(warning.isEmpty() ? Tr("Show the preview in a window") : text);
    PreviewSummary_Lab->setAccessibleName(text.isEmpty() ? Tr("Preview summary") : text);
    if (previewWindow_ != nullptr) previewWindow_->SetSummary(text);
}

void TMain_Frm::Undo_BtnClick() {
    if (lastJournal_.empty() || Busy()) return;
    const std::string name = SplitPath(lastJournal_).Name;
    UndoRun(name.substr(0, name.size() - std::strlen(".journal")));
}

void TMain_Frm::UndoRun(const std::string& Id) {
    if (Busy()) return;
    // The run's journal and those of earlier undos of it (a stopped undo goes on where it
    // ended) are read on the worker, and held so that no other undo of it runs meanwhile.
    const std::string id = Id;
    const bool last = !lastJournal_.empty() && SplitPath(lastJournal_).Name == id + ".journal";
    undoId_ = id;
    JobStarts();
    struct Prepared {
        std::shared_ptr<TUndoJob> Undo;
        std::string Problem;
    };
    jobs_.Start(
        [files = &files_, id](std::stop_token) {
            Prepared p{std::make_shared<TUndoJob>(*files), {}};
            try {
                p.Problem = p.Undo->Prepare(JournalFolder(), id).Words;
            } catch (const std::exception& e) {
                p.Problem = e.what();
            }
            return p;
        },
        [this, last](Prepared p) { UndoPrepared(std::move(p.Undo), p.Problem, last); });
}

void TMain_Frm::UndoPrepared(std::shared_ptr<TUndoJob> Undo, const std::string& Problem,
                             bool Last) {
    QApplication::restoreOverrideCursor();
    const auto back = [this] {
        Undo_Btn->setEnabled(!lastJournal_.empty());
        Execute_Btn->setEnabled(true);
        Runs_Btn->setEnabled(true);
        if (runsWindow_ != nullptr) runsWindow_->SetBusy(false);
    };
    if (closing_) return back();
    if (!Problem.empty()) {
        back();
        ShowError(this, Tr("Cannot undo: %1.").arg(Display(Problem)));
        return;
    }
    const QString question =
        Last ? Tr("Undo the last run? %n files in %1 get their old names back.", Undo->Left())
                   .arg(Display(Undo->Folder()))
             : Tr("Undo this run? %n files in %1 get their old names back.", Undo->Left())
                   .arg(Display(Undo->Folder()));
    if (!AskYesNo(this, question, QStringLiteral("Tavrix"))) return back();

    Stop_Chk->setChecked(false);  // a stop of an earlier run is not a stop of this undo
    JobStarts();
    undoing_ = true;
    presenter_->Begin(Undo->Folder(), true, Undo->Left());
    Undo->SetJournalFolder(JournalFolder());
    RunOnWorker(std::move(Undo), false, &TMain_Frm::UndoEnded);
}

void TMain_Frm::UndoEnded(TJobEnd& End) {
    const TJobResult& r = JobEnds(End);
    if (!End.Failure.empty() || r.Refused) {
        JobIsOver();
        ShowError(this,
                  End.Failure.empty()
                      ? Tr("Cannot undo: %1; nothing was changed.").arg(Display(r.Refused.Words))
                      : Tr("Cannot undo: %1.").arg(Display(End.Failure)));
        return;
    }
    // A stopped undo leaves the run partly undone: Undo goes on with the rest.
    if (r.Completed && !lastJournal_.empty() &&
        SplitPath(lastJournal_).Name == undoId_ + ".journal")
        lastJournal_.clear();
    DirectoryListBox->Refresh();
    ProgressBar->SetPosition(ProgressBar->Max());
    QString text = r.Stopped ? Tr("Stopped! Restored %n files.", r.Tally.Renamed)
                             : Tr("Undone! Restored %n files.", r.Tally.Renamed);
    if (r.Tally.Skipped == 1) text += QLatin1Char('\n') + Tr("1 entry could not be restored.");
    if (r.Tally.Skipped > 1)
        text += QLatin1Char('\n') + Tr("%1 entries could not be restored.").arg(r.Tally.Skipped);
    if (r.RunIncomplete)
        text += QLatin1Char('\n') +
                (r.RunLost >= 0 ? Tr("The journal of this run is incomplete: %1 of its renames "
                                     "are not in it and stay as they are.")
                                      .arg(r.RunLost)
                                : Tr("The journal of this run is incomplete: the renames made "
                                     "after it stopped growing stay as they are."));
    if (!r.Completed)
        text += QLatin1Char('\n') +
                Tr("The run is partly undone (%1 of %2); Undo goes on with the rest.")
                    .arg(r.RestoredInAll)
                    .arg(r.Total);
    ShowInformation(this, text, QStringLiteral("Tavrix"));
    JobIsOver();
    // The folder is as before the run (or partly): the summary tells what a run would do now,
    // no longer what the last one did.
    PreviewInputsChanged();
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
