// The main window's preview: started when an input changes, stopped before a job, and its rows,
// problems and counts shown in the summary line and the preview window.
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

// "1,234 to rename · 3 skipped · 12 unchanged · 1 folder not read" (the parts that are not 0,
// and always the first).
QString SummaryOf(const TPreviewCounts& c, bool After) {
    // Renamed counts planned renames before a run and done ones after it. With After set, 1234
    // renamed, none skipped or unchanged and one unreadable folder give "Last run: 1,234 renamed ·
    // 1 folder not read" in English.
    QStringList parts;
    parts << (After ? Tr("%1 renamed", Numerus(c.Renamed)) : Tr("%1 to rename"))
                 .arg(Thousands(c.Renamed));
    if (c.Skipped > 0) parts << Tr("%1 skipped", Numerus(c.Skipped)).arg(Thousands(c.Skipped));
    if (c.Unchanged > 0)
        parts << Tr("%1 unchanged", Numerus(c.Unchanged)).arg(Thousands(c.Unchanged));
    if (c.Unreadable == 1) parts << Tr("1 folder not read");
    if (c.Unreadable > 1) parts << Tr("%1 folders not read").arg(Thousands(c.Unreadable));
    const QString counts = parts.join(QStringLiteral(" \u00b7 "));
    return After ? Tr("Last run: %1").arg(counts) : counts;
}

}  // namespace

// Calls off the delayed start along with the running request: with the delay left running, a
// preview could still begin after the stop.
void TMain_Frm::StopPreview() {
    previewDelay_->stop();
    previewer_->Cancel();
    previewProgress_->stop();
}

void TMain_Frm::PreviewInputsChanged() {
    // A refusal keeps the typed names, the rows and the summary as they are, and no new preview is
    // scheduled.
    if (!TypedNamesMayGo()) return;
    // Also done while a job runs, as the rows no longer fit the inputs then either; a busy window
    // only holds back the new preview.
    previewModel_->Outdate();
    takenByEachOther_ = 0;       // the rows on show are no longer those of the inputs
    // The counts are passed in again unchanged and just the warning is worked out anew, so
    // takenByEachOther_ has to be 0 before this call.
    SetSummary(summaryCounts_);  // the pattern warning follows every keystroke
    if (Busy()) return;
    previewer_->Cancel();
    previewDelay_->start();  // again from the last change
}

void TMain_Frm::StartPreview() {
    if (Busy()) return;
    const TRunOptions options = AskedRun();
    const TPatternError error = CheckExtendedPatterns(options);
    // An empty old pattern clears the rows and the summary without a message. A pattern error
    // clears the rows too, but its text goes to the summary and takes the grid's place.
    if (options.OldPattern.empty() || error) {
        StopPreview();
        previewModel_->SetRows({}, false);
        SetSummary(error ? PatternProblem(error) : QString());
        ShowPreviewProblem(error ? PatternProblem(error) : QString());
        return;
    }
    // Takes back an earlier error, which had hidden the grid.
    ShowPreviewProblem({});
    previewAsked_ = options;
    previewer_->Request(options);
    SetSummary(Tr("Previewing\u2026"));
    previewProgress_->start();
}

// The label and the grid take turns: a problem shows the label and hides the grid, an empty text
// does the reverse.
void TMain_Frm::ShowPreviewProblem(const QString& Problem) {
    PreviewProblem_Lab->setText(Problem);
    PreviewProblem_Lab->setAccessibleName(Problem.isEmpty() ? Tr("Pattern error") : Problem);
    PreviewProblem_Lab->setVisible(!Problem.isEmpty());
    Preview_Grid->setVisible(Problem.isEmpty());
    if (previewWindow_ != nullptr) previewWindow_->SetProblem(Problem);
}

void TMain_Frm::ShowPreviewWindow() {
    // Made at first use. Until then SetSummary and ShowPreviewProblem pass the window by, so a new
    // one copies their current texts from the labels; its rows come from the shared model.
    if (previewWindow_ == nullptr) {
        previewWindow_ = new TPreviewWindow(previewModel_, this);
        previewWindow_->SetSummary(PreviewSummary_Lab->text());
        previewWindow_->SetProblem(PreviewProblem_Lab->text());
    }
    previewWindow_->show();
    // A window that is already open may lie behind others, where show alone would not bring it up.
    previewWindow_->raise();
    previewWindow_->activateWindow();
}

void TMain_Frm::ShowRunsWindow() {
    // The signal is connected only on creation; connecting at each opening would run one undo
    // request several times.
    if (runsWindow_ == nullptr) {
        runsWindow_ = new TRunsWindow(this);
        connect(runsWindow_, &TRunsWindow::UndoAsked, this,
                [this](const std::string& Id) { Guarded([&] { UndoRun(Id); }); });
    }
    // Repeated at each opening, since a job may have started or ended while the window was closed.
    runsWindow_->SetBusy(Busy());
    runsWindow_->Refresh();
    runsWindow_->show();
    runsWindow_->raise();
    runsWindow_->activateWindow();
}

void TMain_Frm::ShowPreviewRows(TPreviewRows Rows, bool After) {
    previewProgress_->stop();
    // Counted before the rows are moved into the model, after which Rows can no longer be read
    // here.
    const TPreviewCounts counts = CountRows(Rows);
    // Nothing skipped (the usual case): no second look at a million rows.
    takenByEachOther_ =
        Extended_Chk->isChecked() || counts.Skipped == 0 ? 0 : SkippedForEachOther(Rows);
    previewModel_->SetRows(std::move(Rows), After);
    if (!After) PreviewArrived();
    // Comes last because the warning in the summary reads both takenByEachOther_ and the model's
    // edits.
    SetSummary(SummaryOf(counts, After));
}

// Reads the inputs afresh instead of using previewAsked_, so the warnings fit what is typed now,
// even before a new preview arrives. Empty when there is nothing to warn about.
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
    if (takenByEachOther_ > 0 && previewModel_->Edits().empty())  // typed names: a planned run
        parts << Tr(
            "%n skipped because their new names are taken by entries that this run "
            "renames too: the extended mode (page Options) would plan them",
            static_cast<int>(takenByEachOther_));
    return parts.join(QStringLiteral("; "));
}

void TMain_Frm::SetSummary(const QString& Counts) {
    // Kept without the warning and the typed names' part, so that a later call with summaryCounts_
    // builds the line anew instead of putting a second warning before the first.
    summaryCounts_ = Counts;
    // What the command line warns about, the window shows first on the same line; the whole
    // line is also the label's hint and what a screen reader reads.
    const QString warning = PatternWarning();
    QString text = Counts;
    if (const QString typed = TypedNamesPart(); !typed.isEmpty() && !Counts.isEmpty())
        text += QStringLiteral(" \u00b7 ") + typed;
    if (!warning.isEmpty())
        text = QStringLiteral("\u26a0 ") + warning +
               (Counts.isEmpty() ? QString() : QStringLiteral(" \u00b7 ") + Counts);
    PreviewSummary_Lab->setText(text);
    PreviewSummary_Lab->setToolTip(warning.isEmpty() ? Tr("Show the preview in a window") : text);
    PreviewSummary_Lab->setAccessibleName(text.isEmpty() ? Tr("Preview summary") : text);
    if (previewWindow_ != nullptr) previewWindow_->SetSummary(text);
}

}  // namespace tavrix
