/*
 * Edits an ordered list of pattern pairs in a two-column table with buttons and keys for adding,
 * removing and moving. The table's items are the only store: Rules() reads them out and SetRules()
 * replaces them. Code that fills or swaps cells sets quiet_ first, because the table reports such
 * changes just as it does typing; the method then sends Changed itself where the rules did change.
 * Row numbers and button states are not kept up by the table, so each change of the rows has to
 * refresh them.
 */
#include "RulesList.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <algorithm>

#include "Bytes.h"
#include "Tr.h"

namespace tavrix {

namespace {

constexpr int kButtonHeight = 24;
constexpr int kGap = 6;

QPushButton* Button(const QString& Text, const char* Name, const QString& Tip, QWidget* Parent) {
    auto* b = new QPushButton(Text, Parent);
    b->setObjectName(QString::fromLatin1(Name));
    b->setToolTip(Tip);
    // In a dialog a push button can otherwise become the default one and be pressed by Enter.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TRulesList::TRulesList(QWidget* Parent) : QWidget(Parent) {
    setObjectName(QStringLiteral("Rules_Lst"));
    // A child of the page, not of this widget, so that the page can place it; disabling the list
    // does not reach it by itself, and changeEvent passes that on.
    caption_ = new QLabel(
        Tr("Further rules, each applied to the name the one &before made (the first rule is "
           "the pattern pair of the page File):"),
        Parent);
    caption_->setObjectName(QStringLiteral("Rules_Lab"));
    caption_->setWordWrap(true);
    Rules_Grid = new QTableWidget(0, 2, this);
    Rules_Grid->setObjectName(QStringLiteral("Rules_Grid"));
    Rules_Grid->setHorizontalHeaderLabels({Tr("Old pattern"), Tr("New pattern")});
    Rules_Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Rules_Grid->verticalHeader()->setDefaultSectionSize(22);
    Rules_Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Rules_Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Rules_Grid->setEditTriggers(QAbstractItemView::DoubleClicked |
                                QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
    Rules_Grid->setTabKeyNavigation(false);
    Rules_Grid->setAccessibleName(Tr("Further rules"));
    // The caption's "&" key moves the focus to the table.
    caption_->setBuddy(Rules_Grid);
    AddRule_Btn =
        Button(Tr("Add rule"), "AddRule_Btn", Tr("Add a rule after the chosen one (Insert)"), this);
    RemoveRule_Btn =
        Button(Tr("Remove"), "RemoveRule_Btn", Tr("Remove the chosen rule (Delete)"), this);
    RuleUp_Btn =
        Button(Tr("Up"), "RuleUp_Btn", Tr("Apply the chosen rule earlier (Ctrl+Up)"), this);
    RuleDown_Btn =
        Button(Tr("Down"), "RuleDown_Btn", Tr("Apply the chosen rule later (Ctrl+Down)"), this);
    connect(AddRule_Btn, &QPushButton::clicked, this, &TRulesList::AddRule);
    connect(RemoveRule_Btn, &QPushButton::clicked, this, &TRulesList::RemoveRule);
    connect(RuleUp_Btn, &QPushButton::clicked, this, [this] { MoveRule(-1); });
    connect(RuleDown_Btn, &QPushButton::clicked, this, [this] { MoveRule(1); });
    // The same from the keyboard while the list has the focus (and no cell is being edited).
    const auto key = [this](QKeySequence Keys, auto Handler) {
        auto* s = new QShortcut(Keys, Rules_Grid);
        // Only while the table itself has the focus: a cell's editor is a widget of its own, so
        // Delete typed there removes a character and not the rule.
        s->setContext(Qt::WidgetShortcut);
        connect(s, &QShortcut::activated, this, Handler);
    };
    key(QKeySequence(Qt::Key_Insert), [this] { AddRule(); });
    key(QKeySequence(Qt::Key_Delete), [this] { RemoveRule(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Up), [this] { MoveRule(-1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Down), [this] { MoveRule(1); });
    // Comes for cells set by code as well as for typed ones; quiet_ tells them apart.
    connect(Rules_Grid, &QTableWidget::itemChanged, this, [this] {
        if (!quiet_) emit Changed();
    });
    connect(Rules_Grid, &QTableWidget::currentCellChanged, this, &TRulesList::UpdateButtons);
    UpdateButtons();
}

TRules TRulesList::Rules() const {
    TRules rules;
    for (int row = 0; row < Rules_Grid->rowCount(); ++row) {
        // A cell without an item gives a null pointer and is read as an empty text.
        const QTableWidgetItem* o = Rules_Grid->item(row, 0);
        const QTableWidgetItem* n = Rules_Grid->item(row, 1);
        const QString old = o != nullptr ? o->text() : QString();
        const QString now = n != nullptr ? n->text() : QString();
        // Both have to be empty: a pair with one side filled in is passed on as it is.
        if (old.isEmpty() && now.isEmpty()) continue;
        rules.emplace_back(Bytes(old), Bytes(now));
    }
    return rules;
}

void TRulesList::Renumber() {
    // Numbered as the run and its errors count them: the page File's pair is rule 1.
    QStringList numbers;
    for (int row = 0; row < Rules_Grid->rowCount(); ++row) numbers << QString::number(row + 2);
    Rules_Grid->setVerticalHeaderLabels(numbers);
}

// The table owns the items and deletes those they replace. Callers set quiet_ around this, or each
// cell could send a Changed with the row half filled.
void TRulesList::PutRow(int Row, const QString& Old, const QString& New) {
    Rules_Grid->setItem(Row, 0, new QTableWidgetItem(Old));
    Rules_Grid->setItem(Row, 1, new QTableWidgetItem(New));
}

void TRulesList::SetRules(const TRules& Rules) {
    quiet_ = true;
    Rules_Grid->setRowCount(0);
    Rules_Grid->setRowCount(static_cast<int>(Rules.size()));
    for (size_t i = 0; i < Rules.size(); ++i)
        PutRow(static_cast<int>(i), Display(Rules[i].first), Display(Rules[i].second));
    // No row is chosen after a load, so the next AddRule appends at the end.
    Rules_Grid->setCurrentCell(-1, -1);
    Renumber();
    // Cleared before the signal, so that a handler of Changed finds the list in its normal state.
    quiet_ = false;
    UpdateButtons();
    emit Changed();
}

void TRulesList::AddRule() {
    const int current = Rules_Grid->currentRow();
    // With row 1 current the new one becomes row 2; with none current in a list of three it
    // becomes row 3, the end.
    const int row = current < 0 ? Rules_Grid->rowCount() : current + 1;
    quiet_ = true;
    Rules_Grid->insertRow(row);
    // The items have to exist before editItem below, which is given the one in the first column.
    PutRow(row, QString(), QString());
    Renumber();
    quiet_ = false;
    Rules_Grid->setCurrentCell(row, 0);
    Rules_Grid->setFocus(Qt::OtherFocusReason);
    Rules_Grid->editItem(Rules_Grid->item(row, 0));
    UpdateButtons();
    // An empty rule is no rule: nothing changes for the run until it is typed in.
}

void TRulesList::RemoveRule() {
    const int row = Rules_Grid->currentRow();
    if (row < 0) return;
    Rules_Grid->removeRow(row);
    Renumber();
    if (Rules_Grid->rowCount() > 0)
        Rules_Grid->setCurrentCell(std::min(row, Rules_Grid->rowCount() - 1), 0);
    // Needed even if the current cell did not change: Down also depends on the number of rows.
    UpdateButtons();
    emit Changed();
}

void TRulesList::MoveRule(int By) {
    const int row = Rules_Grid->currentRow();
    const int to = row + By;
    // Stops at both ends, and also when no row is current, which gives row -1.
    if (row < 0 || to < 0 || to >= Rules_Grid->rowCount()) return;
    const int column = std::max(0, Rules_Grid->currentColumn());
    quiet_ = true;
    // Swaps the two rows, which for neighbours is the same as a move. takeItem hands the item over
    // without deleting it, so it can be set elsewhere; the row numbers belong to the places and
    // stay.
    for (int c = 0; c < 2; ++c) {
        QTableWidgetItem* a = Rules_Grid->takeItem(row, c);
        QTableWidgetItem* b = Rules_Grid->takeItem(to, c);
        Rules_Grid->setItem(row, c, b);
        Rules_Grid->setItem(to, c, a);
    }
    quiet_ = false;
    Rules_Grid->setCurrentCell(to, column);
    UpdateButtons();
    emit Changed();
}

// With three rows and the last one current (2), Up is on and Down is off, as 2 + 1 < 3 fails. Each
// button also follows the list's own enabled state.
void TRulesList::UpdateButtons() {
    const int row = Rules_Grid->currentRow();
    const bool on = isEnabled();
    AddRule_Btn->setEnabled(on);
    RemoveRule_Btn->setEnabled(on && row >= 0);
    RuleUp_Btn->setEnabled(on && row > 0);
    RuleDown_Btn->setEnabled(on && row >= 0 && row + 1 < Rules_Grid->rowCount());
}

void TRulesList::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    Arrange();
}

void TRulesList::Arrange() {
    // The list at the left, the buttons in a column at its right, as wide as the widest text.
    int buttons = 80;
    for (QPushButton* b : {AddRule_Btn, RemoveRule_Btn, RuleUp_Btn, RuleDown_Btn})
        buttons = std::max(buttons, b->sizeHint().width());
    // A width of 500 with buttons of 80 puts them at 420 and leaves the table 414, the gap taken
    // off. The column of four is 108 high: three steps of 28 and a last button of 24.
    const int x = width() - buttons;
    Rules_Grid->setGeometry(0, 0, x - kGap, height());
    int y = 0;
    for (QPushButton* b : {AddRule_Btn, RemoveRule_Btn, RuleUp_Btn, RuleDown_Btn}) {
        b->setGeometry(x, y, buttons, kButtonHeight);
        y += kButtonHeight + 4;
    }
}

void TRulesList::changeEvent(QEvent* Event) {
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::EnabledChange) {
        caption_->setEnabled(isEnabled());
        // A button switched off by setEnabled(false) stays off when its parent is enabled again,
        // so the states are worked out anew.
        UpdateButtons();
    }
}

}  // namespace tavrix
