#include "RunPresenter.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QScrollBar>
#include <algorithm>

#include "Bytes.h"
#include "FileControls.h"
#include "LinesMemo.h"
#include "platform/Path.h"

namespace tavrix {

namespace {

constexpr qint64 kPaintIntervalMs = 25;

// The chosen folder's length without trailing "/", so that the label keeps the "/" in front of
// the rest of the path (also for the root folder "/").
int32_t RootLength(const std::string& folder) {
    size_t len = folder.size();
    while (len > 0 && folder[len - 1] == '/') --len;
    return static_cast<int32_t>(len);
}

// Cuts s to at most max bytes without splitting a UTF-8 sequence.
std::string CutUtf8(const std::string& s, size_t max) {
    if (s.size() <= max) return s;
    size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    return s.substr(0, cut);
}

}  // namespace

TRunPresenter::TRunPresenter(QObject* Parent) : QObject(Parent) {
    setObjectName(QStringLiteral("RunPresenter"));
    clock_.start();
}

void TRunPresenter::Begin(const TRenameRun& Run) {
    Start(
        Run.Options().Folder, [&Run] { return Run.Renamed(); }, false);
}

void TRunPresenter::Begin(const TUndoRun& Undo, const TJournalHeader& Run) {
    Start(
        Run.Run.Folder, [&Undo] { return Undo.Restored(); }, true);
}

void TRunPresenter::Start(const std::string& Folder, std::function<int32_t()> Count, bool Undo) {
    count_ = std::move(Count);
    undo_ = Undo;
    root_ = WithTrailingSlash(Folder);
    FRootLen = RootLength(Folder);
    FShortRoot = "\xE2\x80\xA6";  // "…": the chosen folder, shortened
    c_.ResultFileNames_Memo->clear();
    c_.CurFileName_Lab->clear();
    c_.Progress_Lab->clear();
    c_.ProgressBar->SetPosition(0);
    entryPending_ = countPending_ = false;
    pendingLines_.clear();
}

std::string TRunPresenter::EntryLabel(const std::string& Directory, const std::string& Name) const {
    const size_t from = std::min(Directory.size(), static_cast<size_t>(FRootLen));
    return FShortRoot + CutUtf8(Directory.substr(from), 255) + Name;
}

int TRunPresenter::ProgressPosition(int32_t Renamed) {
    const int r = Renamed % 100;
    return r == 0 ? 100 : r;
}

void TRunPresenter::ShowEntry(const std::string& Directory, const std::string& Name) {
    pendingDirectory_ = Directory;
    pendingName_ = Name;
    entryPending_ = true;
}

void TRunPresenter::EntryHandled(const TEntryOutcome& Outcome) {
    if (report_ != nullptr) report_->push_back(RowFor(Outcome, root_));
    if (Outcome.Kind != TOutcomeKind::Renamed) return;
    countPending_ = true;
    pendingLines_.append(Display(undo_ ? std::string(Outcome.Directory).append(Outcome.NewName)
                                       : Outcome.OldPath()));
}

void TRunPresenter::Warning(const std::string& Message) {
    Paint(true);  // the lines before it first
    QString line = Display(Message);
    if (!line.isEmpty()) line[0] = line[0].toUpper();  // a line of its own
    c_.ResultFileNames_Memo->appendPlainText(line);
}

bool TRunPresenter::StopRequested() {
    return c_.Stop_Chk->isChecked();
}

void TRunPresenter::Paint(bool Force) {
    const qint64 now = clock_.elapsed();
    if (!Force && now - lastPaint_ < kPaintIntervalMs) return;
    lastPaint_ = now;
    if (entryPending_) {
        c_.CurFileName_Lab->setText(Display(EntryLabel(pendingDirectory_, pendingName_)));
        entryPending_ = false;
    }
    if (countPending_ && count_) {
        const int32_t count = count_();
        c_.Progress_Lab->setText(QString::number(count));
        c_.ProgressBar->SetPosition(ProgressPosition(count));
        countPending_ = false;
    }
    if (!pendingLines_.isEmpty()) {
        // The list follows its newest line, unless the user has scrolled up to read.
        QScrollBar* bar = c_.ResultFileNames_Memo->verticalScrollBar();
        const bool follow = bar->value() >= bar->maximum();
        c_.ResultFileNames_Memo->AppendLines(pendingLines_);
        pendingLines_.clear();
        if (follow) bar->setValue(bar->maximum());
    }
}

void TRunPresenter::ProcessMessages() {
    emit Pumping();
    // The walk offers to pump twice an entry. Asking the system for events costs a system call
    // each time, several times the work of a rename, so a run asks at most every millisecond:
    // clicks, the Stop box and closing still act within a millisecond, and the screen is
    // repainted every 25 ms.
    const qint64 now = clock_.elapsed();
    if (now == lastPump_) return;
    lastPump_ = now;
    Paint(false);
    QCoreApplication::processEvents();
}

}  // namespace tavrix
