/*
 * Lists the journaled runs in a table and lets the user ask for one to be undone. Refresh has the
 * worker run ReadRunLines, which turns journals into plain lines, and the result comes back to
 * Show on the window's thread. Show replaces lines_ and refills the grid so that grid row r stands
 * for lines_[r]; the button handlers rely on that match, so the table must not be sorted on its
 * own. Chosen derives the Undo button's state from the selected line and busy_. The window undoes
 * nothing itself: it emits UndoAsked with the run's id.
 */
#include "RunsWindow.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "Bytes.h"
#include "Tr.h"
#include "rename/JournalStore.h"

namespace tavrix {

std::vector<TRunLine> ReadRunLines(const std::string& Folder, std::string& Problem) {
    std::vector<TRunLine> lines;
    TProblem problem;
    const std::unique_ptr<PrivateFolder> folder = OpenJournalFolder(Folder, false, problem);
    if (!folder) {
        // A folder that does not exist yet is no problem: the list is empty and Problem stays as
        // the caller passed it, so it should come in empty.
        if (problem.Code != std::errc::no_such_file_or_directory) Problem = problem.Words;
        return lines;
    }
    std::vector<TRefusedJournal> refused;
    const std::vector<TJournal> journals = ReadJournals(*folder, &refused);
    for (const TJournal& j : journals) {
        TRunLine line;
        const TJournalHeader& h = j.Header;
        line.Id = h.Id;
        line.Started = h.Started;
        line.Folder = h.Run.Folder;
        line.OldPattern = h.Run.OldPattern;
        line.NewPattern = h.Run.NewPattern;
        line.MoreRules = h.Run.MoreRules;
        line.SubFolders = h.Run.SubFolders;
        line.Extended = h.Run.Extended.On;
        line.Undoes = h.Undoes;
        line.Renamed = j.Made();
        // All journals are passed, not just this one, because an undo is a journal of its own that
        // names its run in Undoes.
        const TUndoState state = UndoStateOf(journals, h.Id);
        // The order decides: a running job shows as running whatever undos exist, and a completed
        // undo outranks the count of undos, so Undos = 2 with CompletedBy filled gives Undone, not
        // PartlyUndone.
        line.State = j.Running                    ? TRunLine::Running
                     : !state.CompletedBy.empty() ? TRunLine::Undone
                     : state.Undos > 0            ? TRunLine::PartlyUndone
                                                  : TRunLine::NotUndone;
        // Capped so that the state text cannot claim more than was renamed: 12 restored of 10 made
        // reads as 10 of 10.
        line.Restored = std::min(state.Restored, j.Made());
        lines.push_back(std::move(line));
    }
    // Refused journals come after the readable ones; the fields not set here keep their defaults,
    // so Started is empty and Renamed is 0.
    for (const TRefusedJournal& r : refused) {
        TRunLine line;
        line.Id = r.Name;
        line.State = TRunLine::Refused;
        line.Reason = r.Reason;
        lines.push_back(std::move(line));
    }
    return lines;
}

namespace {

// "2026-12-15T12:55:31Z" in the local time: "2026-12-15 13:55:31".
QString LocalTime(const std::string& Started) {
    QDateTime t = QDateTime::fromString(Display(Started), Qt::ISODate);
    // A start that does not parse is shown as it was written, not as an empty cell.
    if (!t.isValid()) return Display(Started);
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The order must match the header labels, the column widths and the cells built in Show; Columns
// stays last, as it serves as the count (5).
enum TColumn { Started, Folder, What, Renamed, State, Columns };

}  // namespace

TRunsWindow::TRunsWindow(QWidget* Main) : QWidget(Main, Qt::Window) {
    setObjectName(QStringLiteral("Runs_Frm"));
    // Closing destroys the window, so a pointer kept to it elsewhere dangles afterwards. A read
    // still going on is then cancelled and joined by worker_'s destructor.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Tr("Runs") + QStringLiteral(" \u2013 Tavrix"));
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(Tr("The runs of Tavrix that can be undone, newest first:"), this);
    caption->setWordWrap(true);
    layout->addWidget(caption);
    Grid = new QTableWidget(0, Columns, this);
    Grid->setObjectName(QStringLiteral("Runs_Grid"));
    Grid->setHorizontalHeaderLabels(
        {Tr("Started"), Tr("Folder"), Tr("Patterns"), Tr("Renamed"), Tr("State")});
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setWordWrap(false);
    Grid->setTextElideMode(Qt::ElideMiddle);
    // Tab leaves the table for the next control instead of walking through the cells.
    Grid->setTabKeyNavigation(false);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setAccessibleName(Tr("Runs"));
    caption->setBuddy(Grid);
    layout->addWidget(Grid, 1);
    Problem_Lab = new QLabel(this);
    Problem_Lab->setObjectName(QStringLiteral("RunsProblem_Lab"));
    Problem_Lab->setWordWrap(true);
    Problem_Lab->hide();
    layout->addWidget(Problem_Lab);
    auto* buttons = new QHBoxLayout();
    Refresh_Btn = new QPushButton(Tr("&Refresh"), this);
    Refresh_Btn->setObjectName(QStringLiteral("RunsRefresh_Btn"));
    Undo_Btn = new QPushButton(Tr("&Undo the chosen run"), this);
    Undo_Btn->setObjectName(QStringLiteral("RunsUndo_Btn"));
    Undo_Btn->setEnabled(false);
    auto* close = new QPushButton(Tr("&Close"), this);
    close->setObjectName(QStringLiteral("RunsClose_Btn"));
    buttons->addWidget(Refresh_Btn);
    buttons->addStretch(1);
    buttons->addWidget(Undo_Btn);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(Refresh_Btn, &QPushButton::clicked, this, &TRunsWindow::Refresh);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(Grid, &QTableWidget::itemSelectionChanged, this, &TRunsWindow::Chosen);
    // currentRow is -1 when no row is current, hence the range check before lines_ is indexed.
    connect(Undo_Btn, &QPushButton::clicked, this, [this] {
        const int row = Grid->currentRow();
        if (row >= 0 && row < static_cast<int>(lines_.size()) && lines_[row].Undoable())
            emit UndoAsked(lines_[row].Id);
    });
    const int em = fontMetrics().averageCharWidth();
    const int widths[] = {20 * em, 36 * em, 36 * em, 10 * em};
    for (int c = 0; c < 4; ++c) Grid->setColumnWidth(c, widths[c]);
    // The fixed columns take 102 average characters and 30 more are left for the stretched State
    // column and the frame: at 7 pixels each, 714 + 210 = 924 pixels.
    QSize size(widths[0] + widths[1] + widths[2] + widths[3] + 30 * em,
               24 * fontMetrics().height());
    // At most nine tenths of the usable screen: on one 1000 pixels wide, 924 becomes 900.
    if (const QScreen* s = Main != nullptr ? Main->screen() : screen())
        size = size.boundedTo(s->availableGeometry().size() * 9 / 10);
    resize(size);
}

void TRunsWindow::Refresh() {
    Refresh_Btn->setEnabled(false);
    // The job ignores its stop token, so a new Start or closing the window waits until the read
    // has ended; the disabled button keeps clicks from starting a second one meanwhile.
    worker_.Start(
        [](std::stop_token) {
            auto read = std::make_shared<std::pair<std::vector<TRunLine>, std::string>>();
            // A job must not throw, since an exception leaving the thread would end the program;
            // its text travels as the problem instead, with no lines.
            try {
                read->first = ReadRunLines(JournalFolder(), read->second);
            } catch (const std::exception& e) {
                read->second = e.what();
            }
            return read;
        },
        [this](std::shared_ptr<std::pair<std::vector<TRunLine>, std::string>> Read) {
            Show(std::move(Read->first), Read->second);
        });
}

QString TRunsWindow::StateText(const TRunLine& Line) const {
    switch (Line.State) {
        case TRunLine::Running:
            return Tr("running");
        case TRunLine::NotUndone:
            // An undo's own journal gets an empty state, as it cannot itself be undone from here.
            return Line.Undoes.empty() ? Tr("not undone") : QString();
        case TRunLine::PartlyUndone:
            return Tr("partly undone (%1 of %2)").arg(Line.Restored).arg(Line.Renamed);
        case TRunLine::Undone:
            return Tr("undone");
        case TRunLine::Refused:
            return Tr("refused: %1").arg(Display(Line.Reason));
    }
    return {};
}

void TRunsWindow::Show(std::vector<TRunLine> Lines, const std::string& Problem) {
    // The run chosen stays chosen.
    const int chosen = Grid->currentRow();
    // Remembered by id, because rows shift: a new run on top moves the chosen one from row 2 to
    // row 3. This must be read before lines_ is replaced.
    const std::string chosenId =
        chosen >= 0 && chosen < static_cast<int>(lines_.size()) ? lines_[chosen].Id : "";
    // Replaced before the row count changes: removing rows can change the selection and so call
    // Chosen, which looks into lines_.
    lines_ = std::move(Lines);
    Grid->setRowCount(static_cast<int>(lines_.size()));
    int again = -1;
    // An undo names the run it takes back by its start, as the list shows it.
    const auto StartedOf = [this](const std::string& Id) {
        for (const TRunLine& o : lines_)
            if (o.Id == Id) return LocalTime(o.Started);
        // The run taken back has no line in the list, so its id stands in for its start.
        return Display(Id);
    };
    for (int r = 0; r < static_cast<int>(lines_.size()); ++r) {
        const TRunLine& l = lines_[r];
        QString what;
        if (l.State == TRunLine::Refused)
            what = Display(l.Id);
        else if (!l.Undoes.empty())
            what = Tr("undo of the run of %1").arg(StartedOf(l.Undoes));
        else {
            // Both patterns go into one arg call, which fills the places in a single pass. Chained
            // calls would also replace a "%2" inside a file pattern: "a%2" and "b" would read "ab
            // → b".
            what = QStringLiteral("%1 \u2192 %2").arg(Display(l.OldPattern), Display(l.NewPattern));
            // Further rules follow in order: a to b, then c to d, with subfolders, reads "a → b,
            // then c → d, with subfolders".
            for (const auto& [oldPattern, newPattern] : l.MoreRules)
                what += Tr(", then %1 \u2192 %2").arg(Display(oldPattern), Display(newPattern));
            what += (l.SubFolders ? Tr(", with subfolders") : QString()) +
                    (l.Extended ? Tr(", extended names") : QString());
        }
        // In the order of TColumn. A refused journal's count is left blank, as 0 would look like a
        // run that renamed nothing.
        const QString cells[] = {
            l.Started.empty() ? QString() : LocalTime(l.Started), Display(l.Folder), what,
            l.State == TRunLine::Refused ? QString() : QString::number(l.Renamed), StateText(l)};
        for (int c = 0; c < Columns; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Long paths and patterns are elided in the middle, so the tooltip carries the full
            // text.
            item->setToolTip(cells[c]);
            if (c == Renamed) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The grid takes ownership of the item and deletes the one it replaces, so repeated
            // refreshes do not pile up items.
            Grid->setItem(r, c, item);
        }
        if (l.Id == chosenId) again = r;
    }
    Problem_Lab->setText(
        Problem.empty() ? QString() : Tr("The journals cannot be used: %1").arg(Display(Problem)));
    Problem_Lab->setVisible(!Problem.empty() || lines_.empty());
    // Replaces the empty text set above; a journal folder that does not exist yet ends up here.
    if (Problem.empty() && lines_.empty()) Problem_Lab->setText(Tr("No journaled runs yet."));
    // When the run chosen before is gone, or none was chosen, the first line is selected.
    if (again >= 0)
        Grid->selectRow(again);
    else if (!lines_.empty())
        Grid->selectRow(0);
    // Called directly because selecting the same row again emits no change, though its line may
    // differ now, say from not undone to undone.
    Chosen();
    Refresh_Btn->setEnabled(true);
    // Emitted last, so that a listener finds the lines, the selection and the buttons up to date.
    emit Listed();
}

// busy_ is kept, not just applied once, so that a refresh or a new selection during a job leaves
// Undo disabled.
void TRunsWindow::SetBusy(bool Busy) {
    busy_ = Busy;
    Chosen();
}

void TRunsWindow::Chosen() {
    const int row = Grid->currentRow();
    Undo_Btn->setEnabled(!busy_ && row >= 0 && row < static_cast<int>(lines_.size()) &&
                         lines_[row].Undoable());
}

}  // namespace tavrix
