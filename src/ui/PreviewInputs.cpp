/*
 * Records the values of the input widgets on a set of pages, with the folder chosen in the tree,
 * and later restores them. Take and PutBack work on the same list of widget and value pairs, so
 * both must handle the same widget types in the same form. Before the first Take there is nothing
 * recorded, and PutBack changes nothing.
 */
#include "PreviewInputs.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <algorithm>

#include "FileControls.h"
#include "RulesList.h"

namespace tavrix {

TPreviewInputs::TPreviewInputs(std::vector<QWidget*> Pages, std::vector<QWidget*> Left,
                               TDirectoryListBox* Folder)
    : pages_(std::move(Pages)), left_(std::move(Left)), folder_(Folder) {}

std::vector<QWidget*> TPreviewInputs::Inputs() const {
    std::vector<QWidget*> inputs;
    for (QWidget* page : pages_)
        for (QWidget* w : page->findChildren<QWidget*>()) {
            // A combo box's own line edit goes with the combo box.
            if (qobject_cast<QComboBox*>(w->parentWidget()) != nullptr) continue;
            // A list's cell editor goes with the list (the further rules).
            if (w->parentWidget() != nullptr &&
                qobject_cast<QAbstractItemView*>(w->parentWidget()->parentWidget()) != nullptr)
                continue;
            // Left is matched widget by widget: naming a container there does not leave out the
            // inputs inside it.
            if (std::find(left_.begin(), left_.end(), w) != left_.end()) continue;
            if (qobject_cast<QLineEdit*>(w) != nullptr || qobject_cast<QCheckBox*>(w) != nullptr ||
                qobject_cast<QComboBox*>(w) != nullptr || qobject_cast<QSpinBox*>(w) != nullptr ||
                qobject_cast<TRulesList*>(w) != nullptr)
                inputs.push_back(w);
        }
    return inputs;
}

// Each Take replaces the one before. An editable combo box is kept by its text, which may match no
// item, any other by its index; PutBack makes the same distinction.
void TPreviewInputs::Take() {
    values_.clear();
    for (QWidget* w : Inputs()) {
        if (auto* line = qobject_cast<QLineEdit*>(w))
            values_.push_back({w, line->text()});
        else if (auto* box = qobject_cast<QCheckBox*>(w))
            values_.push_back({w, box->isChecked()});
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            values_.push_back({w, combo->isEditable() ? QVariant(combo->currentText())
                                                      : QVariant(combo->currentIndex())});
        else if (auto* spin = qobject_cast<QSpinBox*>(w))
            values_.push_back({w, spin->value()});
        else if (auto* rules = qobject_cast<TRulesList*>(w))
            values_.push_back({w, QVariant::fromValue(rules->Rules())});
    }
    folderPath_ = folder_->DirectoryBytes();
}

void TPreviewInputs::PutBack() {
    // The setters below emit change signals; the flag lets their handlers tell this from the
    // user's typing.
    puttingBack_ = true;
    for (const TValue& v : values_) {
        // For a widget deleted since Take this is null, every cast below fails and the value is
        // passed over.
        QWidget* w = v.Widget.data();
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            // Setting even the same text would move the cursor and clear the undo history, so an
            // unchanged field is left alone.
            if (line->text() != v.Value.toString()) line->setText(v.Value.toString());
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            box->setChecked(v.Value.toBool());
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (combo->isEditable())
                combo->setCurrentText(v.Value.toString());
            else
                combo->setCurrentIndex(v.Value.toInt());
        } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
            spin->setValue(v.Value.toInt());
        } else if (auto* rules = qobject_cast<TRulesList*>(w)) {
            if (rules->Rules() != v.Value.value<TRules>()) rules->SetRules(v.Value.value<TRules>());
        }
    }
    if (!folderPath_.empty() && folder_->DirectoryBytes() != folderPath_) {
        try {
            folder_->SetDirectoryBytes(folderPath_);
        } catch (...) {
            // The folder is gone meanwhile: the tree stays where the user went.
        }
    }
    // Reached also when the folder could not be set, since the catch above swallows the exception.
    puttingBack_ = false;
}

}  // namespace tavrix
