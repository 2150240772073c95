// The main window's jobs on the worker: what the controls ask of a run, the run started by
// "&Execute" and the undo of a run, and what the window shows when either ends.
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
#include "PreviewWindow.h"
#include "RunPresenter.h"
#include "RunsWindow.h"
#include "Tr.h"
#include "platform/Path.h"
#include "rename/Journal.h"
#include "shell/ShellLauncher.h"

namespace tavrix {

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

int32_t TMain_Frm::ForeseenCount(const TRunOptions& Options) const {
    if (!previewFor_ || previewModel_->After()) return 0;
    const TRunOptions& p = *previewFor_;
    if (p.Folder != Options.Folder || p.OldPattern != Options.OldPattern ||
        p.NewPattern != Options.NewPattern || p.SubFolders != Options.SubFolders ||
        !(p.Extended == Options.Extended) || !(p.Filters == Options.Filters) ||
        p.MoreRules != Options.MoreRules || p.ReplaceInvalidOn != Options.ReplaceInvalidOn ||
        p.ReplaceInvalid != Options.ReplaceInvalid || p.Listed != Options.Listed ||
        p.Entries != Options.Entries)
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
    // Names typed in the preview: one planned run with them (MainEdits.cpp).
    TRunOptions run = options;
    if (const QString problem = WithTypedNames(run); !problem.isEmpty()) {
        ShowError(this, problem);
        return;
    }
    // What the summary warns about is asked first; No, the default, renames nothing.
    if (const QString warning = PatternWarning();
        !warning.isEmpty() &&
        !AskYesNo(this, Tr("%1.\n\nRename anyway?").arg(warning), QStringLiteral("Tavrix")))
        return;
    // The bar goes up to what the preview foresaw; without one, it fills at every hundredth
    // entry, or (without subfolders) up to the number of files listed (of entries picked).
    int32_t expected = ForeseenCount(options);
    if (expected == 0 && options.Listed) {
        ProgressBar->SetMax(static_cast<int32_t>(options.Entries.size()));
    } else if (expected == 0 && options.SubFolders) {
        ProgressBar->SetMax(100);
    } else if (expected == 0) {
        // The files shown; a list still being read (a folder of a million files takes a second
        // or more) is not waited for: the bar takes its count once it is shown.
        ProgressBar->SetMax(FileListBox->count());
        barFollowsList_ = FileListBox->Listing();
    }
    JobStarts();
    undoing_ = false;
    lastJournal_.clear();
    FRenamed = 0;
    presenter_->Begin(options.Folder, false, expected);

    // Every rename is journaled first, so that the run can be undone; a run without a journal
    // goes on, and says so at the top of its list.
    auto job = std::make_shared<TRenameJob>(run, files_);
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
    barFollowsList_ = false;
    presenter_->Drain();
    QApplication::restoreOverrideCursor();
    FRenamed = End.Result.Tally.Renamed;
    return End.Result;
}

void TMain_Frm::RunEnded(TJobEnd& End) {
    const TJobResult& r = JobEnds(End);
    ShowPreviewRows(presenter_->TakeReport(), true);
    FollowRenames(previewModel_->Rows());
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
    FollowUndo();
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

}  // namespace tavrix
