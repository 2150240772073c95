// What a screen reader sees of a combo box: named by its caption (its accessible name), with
// the chosen item as its value. Qt's own interface names a combo box on Linux by the chosen
// item ("/", "Name"), so that a user hears the value twice and never what it is for.
#pragma once

#include <QAccessibleWidget>

class QComboBox;

namespace tavrix {

// Makes the interfaces of every QComboBox; installed once, by the window.
void InstallComboAccessible();

class TComboAccessible final : public QAccessibleWidget {
  public:
    explicit TComboAccessible(QComboBox* Combo);

    QString text(QAccessible::Text Kind) const override;
    int childCount() const override;
    QAccessibleInterface* child(int Index) const override;
    int indexOfChild(const QAccessibleInterface* Child) const override;
    QStringList actionNames() const override;
    void doAction(const QString& Action) override;

  private:
    QComboBox* Combo() const;
};

}  // namespace tavrix
