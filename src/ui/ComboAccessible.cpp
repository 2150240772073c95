/*
 * Answers accessibility queries for combo boxes that are not editable. InstallComboAccessible
 * registers Factory with Qt, which calls it with a class name and an object; a null answer leaves
 * that object to Qt's other factories. Each interface made here reads its state from the live
 * widget on every query, and passes other texts and actions on to QAccessibleWidget.
 */
#include "ComboAccessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>

namespace tavrix {

namespace {

QAccessibleInterface* Factory(const QString& ClassName, QObject* Object) {
    if (Object == nullptr || !Object->isWidgetType()) return nullptr;
    // Only the class itself and ours: a subclass of another library keeps its own.
    if (ClassName != QLatin1String("QComboBox") && !ClassName.startsWith(QLatin1String("tavrix::")))
        return nullptr;
    if (auto* combo = qobject_cast<QComboBox*>(Object); combo != nullptr && !combo->isEditable())
        return new TComboAccessible(combo);
    return nullptr;
}

}  // namespace

void InstallComboAccessible() {
    // The initialiser of a function's static runs once, so a second call installs nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

TComboAccessible::TComboAccessible(QComboBox* Combo)
    : QAccessibleWidget(Combo, QAccessible::ComboBox) {}

// The cast holds because the constructor accepts nothing but a QComboBox.
QComboBox* TComboAccessible::Combo() const {
    return static_cast<QComboBox*>(widget());
}

QString TComboAccessible::text(QAccessible::Text Kind) const {
    if (Kind == QAccessible::Value) return Combo()->currentText();
    if (Kind == QAccessible::Name) {
        const QString name = Combo()->accessibleName();
        // Without an accessible name the chosen item serves as the name too, so the box is not
        // left nameless.
        return name.isEmpty() ? Combo()->currentText() : name;
    }
    return QAccessibleWidget::text(Kind);
}

// The list that drops down, as Qt's own interface has it.
int TComboAccessible::childCount() const {
    return Combo()->view() != nullptr ? 1 : 0;
}

// Index 0 is the sole valid one, in step with childCount and indexOfChild.
QAccessibleInterface* TComboAccessible::child(int Index) const {
    if (Index != 0 || Combo()->view() == nullptr) return nullptr;
    return QAccessible::queryAccessibleInterface(Combo()->view());
}

int TComboAccessible::indexOfChild(const QAccessibleInterface* Child) const {
    return Child != nullptr && Combo()->view() != nullptr && Child->object() == Combo()->view()
               ? 0
               : -1;
}

QStringList TComboAccessible::actionNames() const {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
}

void TComboAccessible::doAction(const QString& Action) {
    // Both actions toggle: a second press closes the list that the first one opened.
    if (Action == showMenuAction() || Action == pressAction()) {
        if (Combo()->view() != nullptr && Combo()->view()->isVisible())
            Combo()->hidePopup();
        else
            Combo()->showPopup();
        return;
    }
    QAccessibleWidget::doAction(Action);
}

}  // namespace tavrix
