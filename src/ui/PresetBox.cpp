/*
 * Lists the saved presets and lets the user load, save or delete one. Two callbacks join the box
 * to the window: one returns the run the controls ask for, the other puts a loaded run into them.
 * A choice goes through loading to the second callback; saving takes the first one's run through
 * several checks before writing. Both record the name only after success, and each refresh selects
 * the entry of that recorded name, so a failed choice falls back to the earlier one.
 */
#include "PresetBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "Bytes.h"
#include "Dialogs.h"
#include "Tr.h"
#include "rename/Presets.h"

namespace tavrix {

namespace {

// A preset's name as the boxes quote it.
QString Quoted(const QString& Name) {
    return QStringLiteral("\u201c%1\u201d").arg(DisplayName(Bytes(Name)));
}

}  // namespace

QString PresetNameProblem(const QString& Name) {
    if (IsPresetName(Bytes(Name))) return {};
    return Tr("%1 cannot name a preset: a preset's name is a plain name, with no \"/\" and no "
              "control character, not \".\" or \"..\", and at most 200 bytes long.")
        .arg(Quoted(Name));
}

// The caption is a child of Parent, not of this box, so Arrange leaves it alone and the page
// places it. Refresh comes last because it needs the list and the Delete button.
TPresetBox::TPresetBox(std::function<TRunOptions()> Asked,
                       std::function<QString(const TRunOptions&)> Use, QWidget* Parent)
    : QWidget(Parent), asked_(std::move(Asked)), use_(std::move(Use)) {
    setObjectName(QStringLiteral("Preset_Box"));
    caption_ = new QLabel(Tr("&Preset"), Parent);
    caption_->setObjectName(QStringLiteral("Preset_Lab"));
    Preset_Cmb = new QComboBox(this);
    Preset_Cmb->setObjectName(QStringLiteral("Preset_Cmb"));
    Preset_Cmb->setPlaceholderText(Tr("Choose a preset"));
    Preset_Cmb->setAccessibleName(Tr("Preset"));
    Preset_Cmb->view()->setAccessibleName(Tr("Presets"));
    caption_->setBuddy(Preset_Cmb);
    SavePreset_Btn = new QPushButton(Tr("Sa&ve as\u2026"), this);
    SavePreset_Btn->setObjectName(QStringLiteral("SavePreset_Btn"));
    SavePreset_Btn->setToolTip(Tr("Keep the patterns, the rules and the options under a name"));
    DeletePreset_Btn = new QPushButton(Tr("Delete"), this);
    DeletePreset_Btn->setObjectName(QStringLiteral("DeletePreset_Btn"));
    DeletePreset_Btn->setToolTip(Tr("Delete the chosen preset"));
    for (QPushButton* b : {SavePreset_Btn, DeletePreset_Btn}) b->setAutoDefault(false);
    // activated comes only from the user's own choice, not from setCurrentIndex, so a refresh
    // never loads a preset by itself.
    connect(Preset_Cmb, &QComboBox::activated, this,
            [this](int Index) { Choose(Preset_Cmb->itemText(Index)); });
    connect(SavePreset_Btn, &QPushButton::clicked, this, &TPresetBox::SaveAs);
    connect(DeletePreset_Btn, &QPushButton::clicked, this, &TPresetBox::DeleteChosen);
    Refresh();
}

QString TPresetBox::Chosen() const {
    return chosen_;
}

void TPresetBox::Refresh() {
    TPresetListing listing;
    ListPresets(listing);  // a folder that cannot be read lists nothing; saving says why
    // Refused presets are listed too: choosing one says what is wrong with it.
    QStringList names;
    for (const TPresetListing::TEntry& e : listing.Presets) names << Display(e.Name);
    for (const auto& [name, why] : listing.Refused) names << Display(name);
    names.sort();
    const QSignalBlocker quiet(Preset_Cmb);
    Preset_Cmb->clear();
    Preset_Cmb->addItems(names);
    // indexOf gives -1 when chosen_ is empty or no longer listed: then nothing is selected and
    // Delete is disabled, while chosen_ keeps its name.
    Preset_Cmb->setCurrentIndex(static_cast<int>(names.indexOf(chosen_)));
    UpdateButtons();
}

// Called from the list, this finds Name already selected there, so a failure has to select the
// earlier entry again. use_ gets the run only when loading reported no problem.
void TPresetBox::Choose(const QString& Name) {
    TRunOptions run;
    QString problem;
    if (const TProblem p = LoadPreset(Bytes(Name), run))
        problem = Tr("The preset %1 cannot be used: %2.").arg(Quoted(Name), Display(p.Words));
    else
        problem = use_(run);
    if (!problem.isEmpty()) {
        Refresh();  // the box shows the preset chosen before again
        ShowError(this, problem + QLatin1Char('\n') + Tr("Nothing was changed."));
        return;
    }
    chosen_ = Name;
    Refresh();
}

// The question opens with the chosen preset's name filled in. Cancelling, or a name of spaces
// alone, ends it without a message.
void TPresetBox::SaveAs() {
    const std::optional<QString> answer =
        InputBox(this, Tr("Save as a preset"), Tr("Name of the preset:"), chosen_);
    if (!answer) return;
    const QString name = answer->trimmed();  // spaces around it are the typist's
    if (!name.isEmpty()) Save(name);
}

bool TPresetBox::Save(const QString& Name) {
    if (const QString problem = PresetNameProblem(Name); !problem.isEmpty()) {
        ShowError(this, problem);
        return false;
    }
    // Asked for once, so that the run checked here is the very one written below.
    const TRunOptions run = asked_();
    if (run.OldPattern.empty()) {
        ShowError(this, Tr("There is no old pattern to keep: a preset holds the patterns."));
        return false;
    }
    if (const TPatternError error = CheckExtendedPatterns(run)) {
        ShowError(this, Tr("The patterns cannot be kept as a preset: %1 (%2), at character %3.")
                            .arg(Display(error.Message), Display(PatternLabel(error)))
                            .arg(error.Position));
        return false;
    }
    // Read again first, so that a preset saved elsewhere since the last refresh is asked about
    // too. Refused presets are in the list as well, so they are not replaced unasked either.
    Refresh();
    if (Preset_Cmb->findText(Name, Qt::MatchExactly) >= 0 &&
        !AskYesNo(this, Tr("There is a preset %1 already. Replace it?").arg(Quoted(Name)),
                  QStringLiteral("Tavrix")))
        return false;
    if (const TProblem p = SavePreset(Bytes(Name), run)) {
        ShowError(this,
                  Tr("The preset %1 cannot be saved: %2.").arg(Quoted(Name), Display(p.Words)));
        return false;
    }
    chosen_ = Name;
    Refresh();
    return true;
}

void TPresetBox::DeleteChosen() {
    const QString name = Preset_Cmb->currentText();
    if (name.isEmpty() ||
        !AskYesNo(this, Tr("Delete the preset %1?").arg(Quoted(name)), QStringLiteral("Tavrix")))
        return;
    if (const TProblem p = DeletePreset(Bytes(name)))
        ShowError(this,
                  Tr("The preset %1 cannot be deleted: %2.").arg(Quoted(name), Display(p.Words)));
    if (name == chosen_) chosen_.clear();
    Refresh();
}

void TPresetBox::UpdateButtons() {
    DeletePreset_Btn->setEnabled(Preset_Cmb->currentIndex() >= 0);
}

void TPresetBox::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    Arrange();
}

// The buttons are placed from the right edge and the list takes the rest. At a width of 400 with
// buttons of 60 and 80, Delete starts at 340, Save at 256, and the list is 248 wide, which leaves
// gaps of 4 and 8.
void TPresetBox::Arrange() {
    // The list, then the two buttons as wide as their texts.
    const int del = std::max(60, DeletePreset_Btn->sizeHint().width());
    const int save = std::max(80, SavePreset_Btn->sizeHint().width());
    const int h = height();
    DeletePreset_Btn->setGeometry(width() - del, 0, del, h);
    SavePreset_Btn->setGeometry(width() - del - 4 - save, 0, save, h);
    Preset_Cmb->setGeometry(0, 0, std::max(60, width() - del - save - 12), h);
}

void TPresetBox::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    Refresh();  // tavrix-cli may have saved or deleted one meanwhile
}

}  // namespace tavrix
