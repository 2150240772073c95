// The journaled runs, as tavrix-cli --runs lists them (newest first: when, folder, patterns,
// how many renamed, how far undone), in a window of the main window's, with Undo for the run
// chosen: the main window asks and undoes it through the same undo job as its own Undo. A
// journal that cannot be read is listed with the reason. The list is read on a worker thread.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Worker.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace tavrix {

// One line of the list.
struct TRunLine {
    std::string Id;       // the journal's id; for a refused journal its file name
    std::string Started;  // "2026-12-15T12:55:31Z"; "" for a refused journal
    std::string Folder;
    std::string OldPattern;
    std::string NewPattern;
    // The rules after the first (old and new pattern), in their order.
    std::vector<std::pair<std::string, std::string>> MoreRules;
    bool SubFolders = false;
    bool Extended = false;
    std::string Undoes;  // an undo: the id of the run it takes back
    int32_t Renamed = 0;
    enum TState { Running, NotUndone, PartlyUndone, Undone, Refused } State = NotUndone;
    int32_t Restored = 0;  // PartlyUndone: moves taken back so far
    std::string Reason;    // Refused: why
    // Undo can be asked for: a run (no undo) that is neither running, undone nor refused.
    bool Undoable() const {
        return Undoes.empty() && (State == NotUndone || State == PartlyUndone);
    }
};

// The journals of the journal folder Folder, newest first, then the refused ones; empty when
// there is no folder yet. Problem: why the folder cannot be used, when it cannot.
std::vector<TRunLine> ReadRunLines(const std::string& Folder, std::string& Problem);

class TRunsWindow final : public QWidget {
    Q_OBJECT
  public:
    // Main: the main window, which owns this one and undoes the runs.
    explicit TRunsWindow(QWidget* Main);

    // Reads the list again (on a worker); Listed is emitted when it is shown.
    void Refresh();
    // While a job of the main window runs, no undo can start here.
    void SetBusy(bool Busy);
    const std::vector<TRunLine>& Lines() const { return lines_; }

  Q_SIGNALS:
    void UndoAsked(std::string Id);
    void Listed();

  private:
    void Show(std::vector<TRunLine> Lines, const std::string& Problem);
    void Chosen();
    QString StateText(const TRunLine& Line) const;

    QTableWidget* Grid;
    QLabel* Problem_Lab;
    QPushButton* Undo_Btn;
    QPushButton* Refresh_Btn;
    std::vector<TRunLine> lines_;
    bool busy_ = false;
    TWorker worker_{this};  // last: stopped before the rest goes
};

}  // namespace tavrix
