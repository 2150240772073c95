// The window's view of a rename run: the current-entry label, the count, the progress bar, the
// result list and the "Stop" box. Painting them after every entry would cost several times the
// rename itself, so changes wait and are applied at most every 25 ms (always ending on the
// final state), and events are pumped at most once a millisecond.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>

#include "Preview.h"
#include "rename/RenameRun.h"
#include "rename/Undo.h"

class QCheckBox;
class QLabel;

namespace tavrix {

class TLinesMemo;
class TProgressBar;

class TRunPresenter final : public QObject, public TRunView {
    Q_OBJECT
  public:
    struct TControls {
        QLabel* CurFileName_Lab;
        QLabel* Progress_Lab;
        TProgressBar* ProgressBar;
        TLinesMemo* ResultFileNames_Memo;
        QCheckBox* Stop_Chk;
    };

    explicit TRunPresenter(QObject* Parent);
    // The controls it paints; set before the first run.
    void SetControls(const TControls& Controls) { c_ = Controls; }

    // Starts showing Run, already prepared: fixes FRootLen and FShortRoot from its folder, clears
    // the result list and both labels, sets the bar to 0 and forgets anything pending.
    void Begin(const TRenameRun& Run);
    // The same for an undo of Journal: the result list shows each restored path.
    void Begin(const TUndoRun& Undo, const TJournalHeader& Run);
    // Where every outcome of the next runs goes as a row (the Preview page's report); none: only
    // the result list.
    void SetReport(TPreviewRows* Rows) { report_ = Rows; }
    // Applies every pending change now (the end of a run, also one that an exception ended).
    void Flush() { Paint(true); }

    // The text of the entry label: FShortRoot, then at most 255 bytes of Directory behind the
    // chosen folder (so "…/2019/IMG_1.JPG" for IMG_1.JPG in <chosen folder>/2019/), then Name.
    std::string EntryLabel(const std::string& Directory, const std::string& Name) const;
    // The progress bar position after Renamed entries: Renamed mod 100, where 0 gives 100.
    static int ProgressPosition(int32_t Renamed);

    int32_t FRootLen = 0;    // length of the chosen folder, without a trailing "/"
    std::string FShortRoot;  // "…" (U+2026): the chosen folder, shortened, in the entry label

    // TRunView
    void ShowEntry(const std::string& Directory, const std::string& Name) override;
    void EntryHandled(const TEntryOutcome& Outcome) override;
    bool StopRequested() override;
    void ProcessMessages() override;
    // A line of its own in the result list, at once.
    void Warning(const std::string& Message) override;

  Q_SIGNALS:
    // Emitted each time the walk offers to pump, before the rate limit: after every listed and
    // every handled entry.
    void Pumping();

  private:
    void Paint(bool Force);
    void Start(const std::string& Folder, std::function<int32_t()> Count, bool Undo);

    TControls c_{};
    std::function<int32_t()> count_;  // entries renamed (restored) so far
    bool undo_ = false;
    std::string root_;  // the chosen folder, ending in "/"
    TPreviewRows* report_ = nullptr;
    QElapsedTimer clock_;
    qint64 lastPaint_ = 0;
    qint64 lastPump_ = -1;
    std::string pendingDirectory_;
    std::string pendingName_;
    bool entryPending_ = false;
    bool countPending_ = false;
    QStringList pendingLines_;
};

}  // namespace tavrix
