/*
 * Shows the rows of a preview model in a sortable, filterable table window. TPreviewColumns turns
 * each row of the model into five cells, TPreviewSorter orders and filters them for the grid, and
 * a delegate paints the two name columns. Cells are read from the source model when asked for, so
 * its resets and changes have to be passed on through both layers for the grid to follow. Row
 * numbers in TPreviewColumns are the source's own; those of the grid are the sorter's and must be
 * mapped back before a row is read.
 */
#include "PreviewWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "Bytes.h"
#include "Dialogs.h"
#include "Tr.h"
#include "patterns/Extended.h"

namespace tavrix {

namespace {

// The one test for a row that went wrong: the sorter's filter and the colours in data() both rest
// on it, so a kind added here changes both.
bool Problem(TOutcomeKind Kind) {
    return Kind == TOutcomeKind::Skipped || Kind == TOutcomeKind::Unreadable;
}

// After matters for two kinds only: Renamed reads "will be renamed" while it is false and
// "renamed" once it is true, and FolderMade likewise. The other kinds have one wording.
QString OutcomeWord(TOutcomeKind Kind, bool After) {
    switch (Kind) {
        case TOutcomeKind::Renamed:
            return After ? Tr("renamed") : Tr("will be renamed");
        case TOutcomeKind::Unchanged:
            return Tr("unchanged");
        case TOutcomeKind::Skipped:
            return Tr("skipped");
        case TOutcomeKind::Unreadable:
            return Tr("folder not read");
        case TOutcomeKind::FolderMade:
            return After ? Tr("new folder made") : Tr("new folder will be made");
        case TOutcomeKind::FolderRemoved:
            return Tr("folder removed");
    }
    // Without a default in the switch a compiler can warn of a kind left out; a value outside the
    // listed kinds ends here, with no text.
    return {};
}

// Names with their changed part on a highlight; a name too long for its cell is cut in the
// middle, so that its start and its extension stay.
class TNameDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The style first draws the cell without its text (background, selection, focus), then the
    // text is painted by hand over a mark placed behind its changed part.
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override {
        QStyleOptionViewItem o = Option;
        initStyleOption(&o, Index);
        const QString text = o.text;
        const QVariant changed = Index.data(TPreviewColumns::ChangedRole);
        // An option need not carry a widget; the application's style serves then.
        QStyle* style = o.widget != nullptr ? o.widget->style() : QApplication::style();
        // Emptied only after the text was kept above: left in, the style would draw the name too,
        // and it would show twice.
        o.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &o, Painter, o.widget);
        const QRect room =
            style->subElementRect(QStyle::SE_ItemViewItemText, &o, o.widget).adjusted(3, 0, -3, 0);
        const QFontMetrics metrics(o.font);
        const bool selected = (o.state & QStyle::State_Selected) != 0;
        Painter->save();
        Painter->setFont(o.font);
        Painter->setPen(o.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        // A row's own colour comes from the model through ForegroundRole. It gives way on a
        // selected row, where the palette's HighlightedText is the colour meant for that
        // background.
        if (Index.data(Qt::ForegroundRole).canConvert<QBrush>() && !selected)
            Painter->setPen(Index.data(Qt::ForegroundRole).value<QBrush>().color());
        const int flags = Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine;
        // The changed part is counted in the whole text, so its place would be wrong in a
        // shortened one: a name that is cut is drawn without a mark, as is one that did not
        // change.
        if (metrics.horizontalAdvance(text) > room.width() || !changed.isValid()) {
            Painter->drawText(room, flags, metrics.elidedText(text, Qt::ElideMiddle, room.width()));
        } else {
            // Not a place on the screen: x is the first changed character and y is how many there
            // are, as ChangedPart returns them.
            const QPoint part = changed.toPoint();
            const QString head = text.left(part.x());
            const QString middle = text.mid(part.x(), part.y());
            const int x = room.x() + metrics.horizontalAdvance(head);
            QRect mark(x, room.y() + 1, metrics.horizontalAdvance(middle), room.height() - 2);
            QColor fill = o.palette.color(QPalette::Highlight);
            // Alpha 0 makes the fill invisible on a selected row, where the highlight colour would
            // not stand out.
            fill.setAlpha(selected ? 0 : 60);
            Painter->fillRect(mark, fill);
            if (selected) {  // on the selection's own colour: underlined instead
                Painter->drawLine(mark.bottomLeft(), mark.bottomRight());
            }
            Painter->drawText(room, flags, text);
        }
        Painter->restore();
    }
};

}  // namespace

// Passes on the source's resets and data changes, the only signals connected here. Both halves of
// a reset are needed: views and proxies drop their indexes at the first and read the rows anew at
// the second.
TPreviewColumns::TPreviewColumns(TPreviewModel* Source, QObject* Parent)
    : QAbstractTableModel(Parent), source_(Source) {
    setObjectName(QStringLiteral("PreviewColumns"));
    connect(Source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(Source, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    // A name typed in the Preview page's cell: the row's new name and outcome here too.
    connect(Source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& From, const QModelIndex& To) {
                // The whole row is reported, not just the cell that was typed in, because one edit
                // changes the new name, the outcome's word, the marks in both name columns and the
                // row's colours.
                Q_EMIT dataChanged(index(From.row(), 0), index(To.row(), Count - 1));
            });
}

// A table has no rows below a cell, so a valid parent gives 0, as Qt expects of a flat model.
int TPreviewColumns::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : static_cast<int>(Rows().size());
}

int TPreviewColumns::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : Count;
}

std::string_view TPreviewColumns::FolderOf(int Index) const {
    // The path up to its last "/", without it: the folder of an entry, and for a folder that was
    // not read (its path with a "/" at the end) the folder itself.
    const std::string_view folder = Rows().Folder(static_cast<size_t>(Index));
    return folder.empty() ? folder : folder.substr(0, folder.size() - 1);
}

std::string_view TPreviewColumns::NameOf(int Index) const {
    // The path of an unread folder is already whole in the Folder column, so the row has no name
    // to show.
    if (KindOf(Index) == TOutcomeKind::Unreadable) return {};
    return Rows().Name(static_cast<size_t>(Index));
}

// Counts the common start, then the common end of what is left. "IMG_2.jpg" and "IMG_10.jpg" share
// "IMG_" (4) and ".jpg" (4): the old name gives (4, 1) for "2", the new one (4, 2) for "10". A
// length of 0 is possible, for the name that lacks what the other one gained.
QPoint TPreviewColumns::ChangedPart(const QString& Old, const QString& New, bool InNew) {
    qsizetype head = 0;
    const qsizetype shorter = std::min(Old.size(), New.size());
    while (head < shorter && Old[head] == New[head]) ++head;
    qsizetype tail = 0;
    // The end may not reach back into the common start. For "aa" and "aaa" the start takes 2, so
    // no end is counted and the new name gives (2, 1); without this bound the end would take 2
    // more and the length would be 3 - 2 - 2 = -1.
    while (tail < shorter - head && Old[Old.size() - 1 - tail] == New[New.size() - 1 - tail])
        ++tail;
    const QString& text = InNew ? New : Old;
    return QPoint(static_cast<int>(head), static_cast<int>(text.size() - head - tail));
}

QVariant TPreviewColumns::data(const QModelIndex& Index, int Role) const {
    if (!Index.isValid() || Index.row() >= rowCount()) return {};
    const int at = Index.row();
    const TOutcomeKind kind = KindOf(at);
    const int column = Index.column();
    // The tooltip has the same text as the cell, so a name cut in its column can still be read
    // whole.
    if (Role == Qt::DisplayRole || Role == Qt::ToolTipRole) {
        switch (column) {
            case Folder:
                return Display(FolderOf(at));
            case Name:
                return Display(NameOf(at));
            case NewName:
                return Display(NewNameOf(at));
            case Outcome:
                // An edit by hand takes the place of the outcome's word, whatever the row's kind.
                return source_->Edited(at) ? Tr("edited by hand")
                                           : OutcomeWord(kind, source_->After());
            case Reason:
                return Display(Rows().Reason(static_cast<size_t>(at)));
        }
    }
    // Compared as displayed, not as the raw bytes: the delegate counts the positions in the
    // displayed text, which can differ in length from the name itself.
    if (Role == ChangedRole && (column == Name || column == NewName) &&
        kind != TOutcomeKind::Unreadable) {
        const QString old = Display(NameOf(at));
        const QString now = Display(NewNameOf(at));
        // An invalid value tells the delegate that there is nothing to mark.
        if (old == now) return {};
        return ChangedPart(old, now, column == NewName);
    }
    // Colours and the like come from column 0 of the page's model whatever the column here, so the
    // row looks the same all along. The two text roles are kept out, or the page's text would
    // stand in for this cell's own.
    if ((Problem(kind) || source_->Edited(at)) && Role != Qt::DisplayRole &&
        Role != Qt::ToolTipRole)
        return source_->data(source_->index(at, 0), Role);  // the page's colours
    return {};
}

// RowText uses these titles too, as the labels of its lines.
QVariant TPreviewColumns::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Role != Qt::DisplayRole || Orientation != Qt::Horizontal) return {};
    switch (Section) {
        case Folder:
            return Tr("Folder");
        case Name:
            return Tr("Name");
        case NewName:
            return Tr("New name");
        case Outcome:
            return Tr("Outcome");
        case Reason:
            return Tr("Reason");
    }
    return {};
}

TPreviewSorter::TPreviewSorter(TPreviewColumns* Columns)
    : QSortFilterProxyModel(Columns), columns_(Columns) {
    setObjectName(QStringLiteral("PreviewSorter"));
    setSourceModel(Columns);
}

void TPreviewSorter::SetProblemsOnly(bool On) {
    problemsOnly_ = On;
    // The order does not depend on the flag, so only the filter is run again, not the sort.
    invalidateRowsFilter();
}

// Row counts in the source model, which is TPreviewColumns, so it can be given to KindOf without
// mapping.
bool TPreviewSorter::filterAcceptsRow(int Row, const QModelIndex&) const {
    return !problemsOnly_ || Problem(columns_->KindOf(Row));
}

// Both indexes belong to TPreviewColumns, so their rows are the walk's positions. Equal cells fall
// back on byPlace, which ends in a < b, so that two different rows do not tie. Qt sorts downwards
// by swapping the two sides, which turns the order of the ties round as well.
bool TPreviewSorter::lessThan(const QModelIndex& Left, const QModelIndex& Right) const {
    const int a = Left.row(), b = Right.row();
    const TPreviewColumns& c = *columns_;
    // Then by folder and name, then in the walk's order.
    const auto byPlace = [&] {
        const std::string_view fa = c.FolderOf(a), fb = c.FolderOf(b);
        if (fa != fb) return NaturalLess(fa, fb);
        const std::string_view na = c.NameOf(a), nb = c.NameOf(b);
        if (na != nb) return NaturalLess(na, nb);
        return a < b;
    };
    switch (Left.column()) {
        case TPreviewColumns::Name: {
            const std::string_view na = c.NameOf(a), nb = c.NameOf(b);
            if (na != nb) return NaturalLess(na, nb);
            return byPlace();
        }
        case TPreviewColumns::NewName: {
            const std::string_view na = c.NewNameOf(a), nb = c.NewNameOf(b);
            if (na != nb) return NaturalLess(na, nb);
            return byPlace();
        }
        case TPreviewColumns::Outcome:
            // Kinds follow the order of their enum, not the alphabet of the translated words;
            // reordering the enum reorders this column.
            if (c.KindOf(a) != c.KindOf(b)) return c.KindOf(a) < c.KindOf(b);
            return byPlace();
        case TPreviewColumns::Reason: {
            const std::string_view ra = c.Rows().Reason(static_cast<size_t>(a));
            const std::string_view rb = c.Rows().Reason(static_cast<size_t>(b));
            if (ra != rb) return NaturalLess(ra, rb);
            return byPlace();
        }
        // The Folder column comes here: its order is byPlace itself.
        default:
            return byPlace();
    }
}

TPreviewWindow::TPreviewWindow(TPreviewModel* Rows, QWidget* Main)
    : QWidget(Main, Qt::Window),
      columns_(new TPreviewColumns(Rows, this)),
      sorter_(new TPreviewSorter(columns_)) {
    setObjectName(QStringLiteral("Preview_Frm"));
    // Closing destroys the window, so a pointer to it does not outlive close() and must be guarded
    // or dropped by its holder.
    setAttribute(Qt::WA_DeleteOnClose);  // it remembers nothing
    setWindowTitle(Tr("Preview") + QStringLiteral(" \u2013 Tavrix"));
    auto* layout = new QVBoxLayout(this);
    Summary_Lab = new QLabel(this);
    Summary_Lab->setObjectName(QStringLiteral("PreviewWindowSummary_Lab"));
    Summary_Lab->setWordWrap(true);
    Summary_Lab->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(Summary_Lab);
    ProblemsOnly_Chk = new QCheckBox(Tr("Only &skipped entries and folders not read"), this);
    ProblemsOnly_Chk->setObjectName(QStringLiteral("ProblemsOnly_Chk"));
    layout->addWidget(ProblemsOnly_Chk);
    Stack = new QStackedWidget(this);
    layout->addWidget(Stack, 1);
    Grid = new QTableView(Stack);
    Grid->setObjectName(QStringLiteral("PreviewWindow_Grid"));
    Grid->setModel(sorter_);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setWordWrap(false);
    Grid->setTextElideMode(Qt::ElideMiddle);
    // Tab leaves the table for the next control instead of going from cell to cell.
    Grid->setTabKeyNavigation(false);
    Grid->verticalHeader()->hide();
    // One fixed height for all rows spares the header from measuring their contents.
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 6);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Grid->horizontalHeader()->setStretchLastSection(true);
    // Setting a delegate for a column does not hand it over; Grid is made its parent so that it is
    // deleted with the table. One serves both columns, as it keeps no state.
    auto* names = new TNameDelegate(Grid);
    Grid->setItemDelegateForColumn(TPreviewColumns::Name, names);
    Grid->setItemDelegateForColumn(TPreviewColumns::NewName, names);
    // In the walk's order until a header is clicked.
    Grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    Grid->setSortingEnabled(true);
    Grid->setAccessibleName(Tr("Preview"));
    Grid->setAccessibleDescription(Tr("What Execute would do to each entry"));
    Stack->addWidget(Grid);
    Problem_Lab = new QLabel(Stack);
    Problem_Lab->setObjectName(QStringLiteral("PreviewWindowProblem_Lab"));
    Problem_Lab->setWordWrap(true);
    Problem_Lab->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    Problem_Lab->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Problem_Lab->setMargin(8);
    Problem_Lab->setAccessibleName(Tr("Pattern error"));
    // Escape closes the window, as a viewer's.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    Stack->addWidget(Problem_Lab);
    connect(ProblemsOnly_Chk, &QCheckBox::toggled, sorter_, &TPreviewSorter::SetProblemsOnly);
    // Connected to the sorter, not to its source, so that the rows are already mapped when they
    // are measured.
    connect(sorter_, &QAbstractItemModel::modelReset, this, &TPreviewWindow::FitColumns);
    connect(Grid, &QAbstractItemView::activated, this, &TPreviewWindow::ShowRow);

    // Wide enough for long names, within the screen.
    const int em = fontMetrics().averageCharWidth();
    const int widths[] = {22 * em, 30 * em, 30 * em, 14 * em};
    for (int c = 0; c < 4; ++c) Grid->setColumnWidth(c, widths[c]);
    // The four columns take 96 average characters; the 34 added are for the Reason column, which
    // stretches over what is left, and the frame.
    QSize size(widths[0] + widths[1] + widths[2] + widths[3] + 34 * em,
               36 * fontMetrics().height());
    const QScreen* s = Main != nullptr ? Main->screen() : screen();
    // At most nine tenths of the usable area each way: 1920 by 1040 allows 1728 by 936.
    if (s != nullptr) size = size.boundedTo(s->availableGeometry().size() * 9 / 10);
    resize(size);
    // In the middle of the screen, where all of it can be seen.
    if (s != nullptr)
        move(s->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
    // Rows the model already holds bring no reset, so they are measured here.
    FitColumns();
}

void TPreviewWindow::FitColumns() {
    // Every name and reason whole, as far as the window allows; a very long list keeps the
    // widths it has, so that it is never measured row by row.
    if (sorter_->rowCount() == 0 || sorter_->rowCount() > 5000) return;
    const int widest = 60 * fontMetrics().averageCharWidth();
    // Stops before the last column, whose width comes from stretching.
    for (int c = 0; c + 1 < TPreviewColumns::Count; ++c) {
        Grid->resizeColumnToContents(c);
        // A little air, then a limit of 60 average characters, so that one very long name cannot
        // push the other columns out of view.
        Grid->setColumnWidth(c, std::min(widest, Grid->columnWidth(c) + 8));
    }
}

void TPreviewWindow::SetSummary(const QString& Text) {
    Summary_Lab->setText(Text);
    // A screen reader gets the summary itself as the label's name, and a general one while there
    // is no text.
    Summary_Lab->setAccessibleName(Text.isEmpty() ? Tr("Preview summary") : Text);
}

void TPreviewWindow::SetProblem(const QString& Problem) {
    Problem_Lab->setText(Problem);
    Problem_Lab->setAccessibleName(Problem.isEmpty() ? Tr("Pattern error") : Problem);
    // The table is only hidden behind the label and keeps its model, so clearing the problem
    // brings it back without a reload. The cast gives both branches one pointer type.
    Stack->setCurrentWidget(Problem.isEmpty() ? static_cast<QWidget*>(Grid) : Problem_Lab);
}

// Index comes from the grid, so it is the sorter's; read unmapped, it would give another row once
// the table is sorted or filtered.
QString TPreviewWindow::RowText(const QModelIndex& Index) const {
    const QModelIndex at = sorter_->mapToSource(Index);
    if (!at.isValid()) return {};
    const auto cell = [&](int Column) {
        return columns_->data(columns_->index(at.row(), Column), Qt::DisplayRole).toString();
    };
    QStringList lines;
    // Empty cells are left out except the name: an unread folder still has its "Name:" line, with
    // nothing after it.
    for (int c = 0; c < TPreviewColumns::Count; ++c)
        if (const QString text = cell(c); !text.isEmpty() || c == TPreviewColumns::Name)
            lines << columns_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() +
                         QStringLiteral(": ") + text;
    return lines.join(QLatin1Char('\n'));
}

void TPreviewWindow::ShowRow(const QModelIndex& Index) {
    // Empty only for an index that maps to no row; no message is shown then.
    if (const QString text = RowText(Index); !text.isEmpty())
        ShowInformation(this, text, windowTitle());
}

}  // namespace tavrix
