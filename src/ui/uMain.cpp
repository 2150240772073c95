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
#include <QTabWidget>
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
#include "Preview.h"
#include "RunPresenter.h"
#include "platform/Path.h"
#include "shell/ShellLauncher.h"

namespace tavrix {

namespace {

// "~" and "~/..." as a shell reads them: the home folder.
QString ExpandHome(const QString& Path) {
    if (Path == QStringLiteral("~")) return QDir::homePath();
    if (Path.startsWith(QStringLiteral("~/"))) return QDir::homePath() + Path.mid(1);
    return Path;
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
    parts << Thousands(c.Renamed) +
                 (After ? QStringLiteral(" renamed") : QStringLiteral(" to rename"));
    if (c.Skipped > 0) parts << Thousands(c.Skipped) + QStringLiteral(" skipped");
    if (c.Unchanged > 0) parts << Thousands(c.Unchanged) + QStringLiteral(" unchanged");
    if (c.Unreadable == 1) parts << QStringLiteral("1 folder not read");
    if (c.Unreadable > 1) parts << Thousands(c.Unreadable) + QStringLiteral(" folders not read");
    return (After ? QStringLiteral("Last run: ") : QString()) +
           parts.join(QStringLiteral(" \u00b7 "));
}

// Restores the normal cursor however the run ends.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

TMain_Frm::TMain_Frm(QWidget* Parent, Desktop& Shell, FileSystem& Files)
    : QWidget(Parent),
      shell_(Shell),
      presenter_(new TRunPresenter(this)),
      FRun(*presenter_, Files) {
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

    // The finder as the form stores it.
    FileFinder.SetFileAttr(faAnyFile);
    FileFinder.SetRoot("/");
    FileFinder.SetSubFolders(true);
    FileFinder.SetProcessMessages(true);
    FileFinder.SetFuzzySearch(true);
    FileFinder.SetIgnoreCase(true);
    FileFinder.SetReadDetails(false);  // the run uses only the name and the folder bit
    FileFinder.OnFileFound = [this](TFileFinder& Sender, const std::string& Directory,
                                    const TSearchRec& SearchRec, bool& Stop) {
        DoOnFileFinderFileFound(Sender, Directory, SearchRec, Stop);
    };
    FileFinder.OnSubFolder = [this](TFileFinder&, const std::string& Directory,
                                    const std::string& Name,
                                    bool& Enter) { Enter = FRun.MayEnter(Directory, Name); };
    FileFinder.OnListingError = [this](TFileFinder&, const std::string& Directory,
                                       std::error_code Error) {
        FRun.HandleListingError(Directory, Error);
    };
    FileFinder.SetMessagePump([this] { presenter_->ProcessMessages(); });

    CreateControls();
    ConnectHandlers();
    FormCreate();
}

TMain_Frm::~TMain_Frm() {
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
    previewer_ = new TPreviewer(FRun.Files(), this);
    previewDelay_ = new QTimer(this);
    previewDelay_->setObjectName(QStringLiteral("PreviewDelay"));
    previewDelay_->setSingleShot(true);
    previewDelay_->setInterval(200);
    previewProgress_ = new QTimer(this);
    previewProgress_->setInterval(100);
    connect(previewDelay_, &QTimer::timeout, this, guard(&TMain_Frm::StartPreview));
    connect(previewProgress_, &QTimer::timeout, this, [this] {
        PreviewSummary_Lab->setText(
            QStringLiteral("Previewing\u2026 %1 checked").arg(Thousands(previewer_->Checked())));
    });
    connect(previewer_, &TPreviewer::Ready, this, [this](std::shared_ptr<TPreviewRows> Rows) {
        ShowPreviewRows(std::move(*Rows), false);
    });
    connect(DirectoryListBox, &TDirectoryListBox::DirectoryChanged, this,
            &TMain_Frm::PreviewInputsChanged);
    connect(SearchPattern_Edt, &QLineEdit::textChanged, this, &TMain_Frm::PreviewInputsChanged);
    connect(NewText_Edt, &QLineEdit::textChanged, this, &TMain_Frm::PreviewInputsChanged);
    connect(SubFolders_Chk, &QCheckBox::toggled, this, &TMain_Frm::PreviewInputsChanged);
    connect(PreviewSummary_Lab, &TLinkLabel::Clicked, this,
            [this] { PC->setCurrentWidget(Preview_TS); });
    connect(DirectoryListBox, &TDirectoryListBox::EnterFailed, this,
            [this](const QString& Message) { ShowError(this, Message); });
    connect(DirectoryListBox, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu->popup(DirectoryListBox->viewport()->mapToGlobal(at));
    });
    // F1 wherever the focus is.
    keyPreview_ = new TKeyPreview(this, [this](int Key, Qt::KeyboardModifiers Modifiers) {
        Guarded([&] { FormKeyUp(Key, Modifiers); });
    });
}

void TMain_Frm::FormCreate() {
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
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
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
        InputBox(this, QStringLiteral("Directry Path"), QStringLiteral("Directory:"),
                 DirectoryListBox->Directory());
    if (!answer || answer->isEmpty()) return;
    DirectoryListBox->SetDirectory(ExpandHome(*answer));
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

void TMain_Frm::Execute_BtnClick() {
    closeRequested_ = false;  // a close asked for during an earlier run that failed is void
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
    CloseIfAsked();
}

void TMain_Frm::CloseIfAsked() {
    if (!closeRequested_) return;
    // The window was closed during the run: now that the finished box is answered, end.
    running_ = false;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TMain_Frm::StopPreview() {
    previewDelay_->stop();
    previewer_->Cancel();
    previewProgress_->stop();
}

int TMain_Frm::RunRename() {
    TRunOptions options;
    options.Folder = DirectoryListBox->DirectoryBytes();
    options.OldPattern = FOldPattern;
    options.NewPattern = FNewPattern;
    options.SubFolders = SubFolders_Chk->isChecked();
    // The run and a preview never share the file system at once; the run's own report
    // replaces the preview.
    StopPreview();
    FRun.Prepare(options);  // the count starts again at 0
    presenter_->Begin(FRun);

    // Every rename is journaled first, so that the run can be undone; a run without a journal
    // goes on, and says so at the top of its list.
    FRun.SetJournalFolder(JournalFolder());
    lastJournal_.clear();
    Undo_Btn->setEnabled(false);
    TPreviewRows report;
    presenter_->SetReport(&report);
    struct Finally {
        TMain_Frm* f;
        TPreviewRows& report;
        ~Finally() {
            f->FRun.End();
            f->presenter_->SetReport(nullptr);
            f->ShowPreviewRows(std::move(report), true);
            f->presenter_->Flush();  // the controls keep what the run had written
            f->lastJournal_ = f->FRun.JournalPath();
            f->Undo_Btn->setEnabled(!f->lastJournal_.empty());
        }
    } finally{this, report};

    BusyCursor busy;
    SetUpFinder(FileFinder, options, FRun.Files());
    if (!FileFinder.SubFolders()) FileListBox->WaitListed();  // its count is the bar's maximum
    ProgressBar->SetMax(FileFinder.SubFolders() ? 100 : FileListBox->count());
    // The run opens the folder itself, so that its journal names exactly what is walked.
    if (const auto root = FRun.Begin()) FileFinder.StartIn(*root);
    return FRun.Renamed();
}

void TMain_Frm::PreviewInputsChanged() {
    if (running_) return;
    previewer_->Cancel();
    previewDelay_->start();  // again from the last change
}

void TMain_Frm::StartPreview() {
    if (running_) return;
    TRunOptions options;
    options.Folder = DirectoryListBox->DirectoryBytes();
    options.OldPattern = Bytes(SearchPattern_Edt->text());
    options.NewPattern = Bytes(NewText_Edt->text());
    options.SubFolders = SubFolders_Chk->isChecked();
    if (options.OldPattern.empty()) {
        StopPreview();
        previewModel_->SetRows({}, false);
        PreviewSummary_Lab->clear();
        return;
    }
    previewer_->Request(options);
    PreviewSummary_Lab->setText(QStringLiteral("Previewing\u2026"));
    previewProgress_->start();
}

void TMain_Frm::ShowPreviewRows(TPreviewRows Rows, bool After) {
    previewProgress_->stop();
    const TPreviewCounts counts = CountRows(Rows);
    previewModel_->SetRows(std::move(Rows), After);
    PreviewSummary_Lab->setText(SummaryOf(counts, After));
}

void TMain_Frm::Undo_BtnClick() {
    if (lastJournal_.empty() || running_) return;
    // The run's journal and those of earlier undos of it (a stopped undo goes on where it
    // ended), held so that no other undo of it runs meanwhile.
    std::string problem;
    const auto folder = OpenJournalFolder(JournalFolder(), false, problem);
    if (!folder) throw std::runtime_error("The journals cannot be used: " + problem);
    const std::string name = SplitPath(lastJournal_).Name;
    const std::string id = name.substr(0, name.size() - std::strlen(".journal"));
    TUndoPlan plan;
    if (problem = PrepareUndo(*folder, ReadJournals(*folder), id, plan); !problem.empty())
        throw std::runtime_error("Cannot undo: " + problem + ".");
    const QString question =
        QStringLiteral("Undo the last run? %1 files in %2 get their old names back.")
            .arg(plan.Total - plan.RestoredBefore)
            .arg(Display(plan.Header.Run.Folder));
    if (!AskYesNo(this, question, QStringLiteral("Tavrix"))) return;
    TUndoRun undo(plan, *presenter_, FRun.Files());
    if (problem = undo.Open(); !problem.empty())
        throw std::runtime_error("Cannot undo: " + problem + "; nothing was changed.");
    undo.SetJournalFolder(JournalFolder());

    closeRequested_ = false;
    Stop_Chk->setChecked(false);  // a stop of an earlier run is not a stop of this undo
    StopPreview();
    Execute_Btn->setEnabled(false);
    Undo_Btn->setEnabled(false);
    Progress_Pnl->setVisible(true);
    running_ = true;
    undo_ = &undo;
    struct Finally {
        TMain_Frm* f;
        const TUndoRun& undo;
        ~Finally() {
            f->undo_ = nullptr;
            f->running_ = false;
            f->presenter_->Flush();
            // A stopped undo leaves the run partly undone: Undo goes on with the rest.
            if (undo.Completed()) f->lastJournal_.clear();
            f->Undo_Btn->setEnabled(!f->lastJournal_.empty());
            f->Execute_Btn->setEnabled(true);
        }
    } finally{this, undo};
    presenter_->Begin(undo, plan.Header);
    {
        BusyCursor busy;
        ProgressBar->SetMax(100);
        undo.Execute();
        presenter_->Flush();
    }
    ProgressBar->SetPosition(ProgressBar->Max());
    QCoreApplication::processEvents();
    QString text = QStringLiteral("Undone! Restored %1 files.").arg(undo.Restored());
    if (undo.Skipped() == 1) text += QStringLiteral("\n1 entry could not be restored.");
    if (undo.Skipped() > 1)
        text += QStringLiteral("\n%1 entries could not be restored.").arg(undo.Skipped());
    if (undo.Unreadable() > 0) text += QStringLiteral("\nThe folder could not be opened.");
    if (!undo.Completed())
        text += QStringLiteral("\nThe run is partly undone (%1 of %2); Undo goes on with the rest.")
                    .arg(undo.RestoredInAll())
                    .arg(undo.Total());
    ShowInformation(this, text, QStringLiteral("Tavrix"));
    CurFileName_Lab->clear();
    Progress_Lab->clear();
    ProgressBar->SetMax(0);
    ProgressBar->SetPosition(0);
    CloseIfAsked();
}

namespace {

// The finished box's second line, when a run left something out: "3 entries were skipped, 1
// folder could not be read."; empty when everything went through.
QString ProblemsLine(const TRenameRun& Run) {
    QStringList parts;
    if (Run.Skipped() == 1) parts << QStringLiteral("1 entry was skipped");
    if (Run.Skipped() > 1) parts << QStringLiteral("%1 entries were skipped").arg(Run.Skipped());
    if (Run.Unreadable() == 1) parts << QStringLiteral("1 folder could not be read");
    if (Run.Unreadable() > 1)
        parts << QStringLiteral("%1 folders could not be read").arg(Run.Unreadable());
    return parts.isEmpty() ? QString() : parts.join(QStringLiteral(", ")) + QLatin1Char('.');
}

}  // namespace

void TMain_Frm::ShowFinished() {
    ProgressBar->SetPosition(ProgressBar->Max());
    QCoreApplication::processEvents();
    QString text = QStringLiteral("Finished! Found and Renamed %1 files.").arg(FRun.Renamed());
    if (const QString problems = ProblemsLine(FRun); !problems.isEmpty())
        text += QLatin1Char('\n') + problems;
    ShowInformation(this, text, QStringLiteral("Tavrix"));
    CurFileName_Lab->clear();
    Progress_Lab->clear();
    ProgressBar->SetMax(0);
    ProgressBar->SetPosition(0);
}

void TMain_Frm::DoOnFileFinderFileFound(TFileFinder& Sender, const std::string& Directory,
                                        const TSearchRec& SearchRec, bool& Stop) {
    FRun.HandleFoundEntry(Directory, SearchRec, Stop, Sender.CurrentFolder());
}

void TMain_Frm::closeEvent(QCloseEvent* Event) {
    FileFinder.Stop();  // FormClose
    previewer_->Cancel();
    if (undo_ != nullptr) undo_->Stop();
    if (running_) {
        // The walk ends after the entry in hand; the finished box is shown, then the program ends.
        closeRequested_ = true;
        Event->ignore();
        return;
    }
    Event->accept();
}

}  // namespace tavrix
