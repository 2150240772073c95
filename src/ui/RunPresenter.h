// The window's view of a rename job or an undo job: the current-entry label, the count, the
// progress bar, the result list, and the "Stop" box.
//
// The job runs on a worker thread and reports to the presenter's Feed (a TJobObserver), which
// gathers what changed and hands it to the window's thread in batches through a queued call;
// the window paints a batch at most every 20 ms, and never leaves one waiting longer (so a job
// held up on a slow disk still shows where it is), and Drain paints the rest at the end. Painting
// after every entry would cost several times the rename itself. The "Stop" box is mirrored for the
// worker: a tick makes the feed request the job's stop after the entry in hand, as the box is read
// after each handled entry.
#pragma once

#include <QObject>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>

#include "LinesMemo.h"
#include "Preview.h"
#include "rename/JobObserver.h"

class QCheckBox;
class QLabel;

namespace tavrix {

class TProgressBar;

class TRunPresenter final : public QObject {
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
    // The controls it paints; set before the first job.
    void SetControls(const TControls& Controls);

    // Starts showing a job on the folder Folder: fixes FRootLen and FShortRoot, clears the result
    // list and both labels, sets the bar to 0 and forgets anything pending. Undo: the result list
    // shows each restored path. Expected: how many entries the job will rename, when known (the
    // bar then goes from 0 to it); 0: the bar fills at every hundredth entry.
    void Begin(const std::string& Folder, bool Undo, int32_t Expected);

    // The observer for the job, used on the worker thread. Stop: the job's stop source, which a
    // ticked "Stop" box requests after a handled entry. Report: also keep every outcome as a row
    // (the Preview page's report after a run), taken with TakeReport when the job has ended.
    std::unique_ptr<TJobObserver> Feed(std::stop_source Stop, bool Report);

    // Applies everything the job has reported so far, now (the end of a job).
    void Drain();
    // The rows the feed kept (Report), once the job has ended.
    TPreviewRows TakeReport() { return std::move(report_); }

    // The text of the entry label: FShortRoot, then at most 255 bytes of Directory behind the
    // chosen folder (so "…/2019/IMG_1.JPG" for IMG_1.JPG in <chosen folder>/2019/), then Name.
    std::string EntryLabel(const std::string& Directory, const std::string& Name) const;
    // The progress bar position after Renamed entries when no count is expected: Renamed mod
    // 100, where 0 gives 100.
    static int ProgressPosition(int32_t Renamed);

    int32_t FRootLen = 0;    // length of the chosen folder, without a trailing "/"
    std::string FShortRoot;  // "…" (U+2026): the chosen folder, shortened, in the entry label

  Q_SIGNALS:
    // A batch was painted (tests watch the job through it).
    void Painted();

  private:
    class TFeed;
    // The queued call: paints, or waits for the rest of the interval.
    void Tick();
    // What the job reported and the window has not shown yet; guarded by mutex_.
    struct TPending {
        TLineBatch Lines;
        std::string Directory;
        std::string Name;
        bool Entry = false;
        bool Count = false;
        TTally Tally;
        bool Posted = false;  // a Tick is queued or waiting
    };
    void Paint(TPending& Batch);

    TControls c_{};
    bool undo_ = false;
    int32_t expected_ = 0;
    std::string root_;  // the chosen folder, ending in "/"
    std::atomic<bool> stopBox_ = false;
    TPreviewRows report_;  // written by the feed while a job runs
    std::mutex mutex_;
    TPending pending_;
    std::chrono::steady_clock::time_point lastPaint_;  // on the window's thread
};

}  // namespace tavrix
