// The Options page's preset box and list of further rules, and what the window does with them:
// the rules go into the run (and so the preview) as tavrix-cli -x's further pattern pairs, and a
// chosen preset fills the patterns, the rules and the options.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "Bytes.h"
#include "FileControls.h"
#include "PresetBox.h"
#include "RulesList.h"
#include "Tr.h"
#include "uMain.h"

namespace tavrix {

namespace {

constexpr int kRight = 458;  // the page's right edge for its controls
constexpr int kRowHeight = 24;

}  // namespace

void TMain_Frm::CreateRulesAndPresets() {
    // The page as made so far moves down for the preset box at the top (a preset sets all that
    // follows), and its choice of entries (from Kinds_Cmb down) for the rules after the
    // extended mode's settings, to which they belong.
    const int filtersAt = Kinds_Cmb->y();
    Preset_Box =
        new TPresetBox([this] { return AskedRun(); },
                       [this](const TRunOptions& Run) { return UsePreset(Run); }, Options_TS);
    QLabel* presetLabel = Preset_Box->Caption();
    presetLabel->setGeometry(8, 8, std::max(60, presetLabel->sizeHint().width() + 6), kRowHeight);
    const int boxAt = presetLabel->geometry().right() + 4;
    Preset_Box->setGeometry(boxAt, 8, kRight - boxAt, kRowHeight);
    Preset_Box->Arrange();
    PresetExtras_Lab = new QLabel(Options_TS);
    PresetExtras_Lab->setObjectName(QStringLiteral("PresetExtras_Lab"));
    PresetExtras_Lab->setWordWrap(true);
    PresetExtras_Lab->setGeometry(boxAt, 8 + kRowHeight + 2, kRight - boxAt, 30);
    ShowPresetExtras();
    const int top = PresetExtras_Lab->geometry().bottom() + 6 - 8;

    Rules_Lst = new TRulesList(Options_TS);
    QLabel* rulesLabel = Rules_Lst->Caption();
    const int rulesAt = PerFolder_Chk->y() + top + PerFolder_Chk->height() + 8;
    rulesLabel->setGeometry(28, rulesAt, kRight - 28, rulesLabel->heightForWidth(kRight - 28));
    const int gridAt = rulesLabel->geometry().bottom() + 4;
    Rules_Lst->setGeometry(28, gridAt, kRight - 28, 4 * 24 + 3 * 4 + 2);
    Rules_Lst->Arrange();
    const int below = Rules_Lst->geometry().bottom() + 12 - filtersAt;

    for (QWidget* w : Options_TS->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w == Preset_Box || w == presetLabel || w == PresetExtras_Lab || w == Rules_Lst ||
            w == rulesLabel)
            continue;
        w->move(w->x(), w->y() + (w->y() >= filtersAt ? below : top));
    }
    Options_TS->setMinimumSize(Options_TS->minimumWidth(), Options_TS->minimumHeight() + below);

    // Several rules are the extended mode's.
    Rules_Lst->setEnabled(Extended_Chk->isChecked());
    connect(Extended_Chk, &QCheckBox::toggled, Rules_Lst, &QWidget::setEnabled);
    connect(Rules_Lst, &TRulesList::Changed, this, &TMain_Frm::PreviewInputsChanged);
}

TRunOptions TMain_Frm::AskedRun() const {
    TRunOptions run(DirectoryListBox->DirectoryBytes(), Bytes(SearchPattern_Edt->text()),
                    Bytes(NewText_Edt->text()), SubFolders_Chk->isChecked(), false,
                    ExtendedOptions());
    run.Filters = Filters();
    if (run.Extended.On) {
        run.MoreRules = Rules_Lst->Rules();
        run.Extended.CounterPerName = presetExtras_.Extended.CounterPerName;
        run.Extended.SuffixOnConflict = presetExtras_.Extended.SuffixOnConflict;
        run.Extended.WithSidecars = presetExtras_.Extended.WithSidecars;
    }
    run.ReplaceInvalidOn = presetExtras_.ReplaceInvalidOn;
    run.ReplaceInvalid = presetExtras_.ReplaceInvalid;
    if (picking_) {
        run.Folder = picked_.Folder;
        run.SubFolders = false;
        run.Listed = true;
        run.Entries = picked_.Entries;
    }
    return run;
}

QString TMain_Frm::UsePreset(const TRunOptions& Run) {
    const TExtendedOptions& x = Run.Extended;
    const TFilterOptions& f = Run.Filters;
    // What the page cannot show is refused, not changed on the way: such a preset works with
    // tavrix-cli --preset.
    QStringList cannot;
    if (x.Sort == TSortKey::Field)
        cannot << Tr("it numbers the entries by %1").arg(Display(SortWord(x)));
    for (const int64_t v : {x.Start, x.Step})
        if (v < Start_Spn->minimum() || v > Start_Spn->maximum())
            cannot << Tr("its counter goes beyond %1").arg(Start_Spn->maximum());
    if (f.MaxDepth > MaxDepth_Spn->maximum())
        cannot << Tr("it walks %1 levels deep").arg(f.MaxDepth);
    for (const std::string& glob : f.Exclude)
        if (glob.find(';') != std::string::npos || Display(glob).trimmed() != Display(glob))
            cannot << Tr("it leaves %1 alone").arg(DisplayName(glob));
    if (!cannot.isEmpty()) {
        cannot.removeDuplicates();
        return Tr("The window cannot show this preset: %1 (tavrix-cli --preset can use it).")
            .arg(cannot.join(QStringLiteral("; ")));
    }
    // Names typed in the preview go only after asking (No keeps them, and every input).
    if (!TypedNamesMayGo()) return Tr("The names typed in the preview are kept.");
    SearchPattern_Edt->setText(Display(Run.OldPattern));
    NewText_Edt->setText(Display(Run.NewPattern));
    SubFolders_Chk->setChecked(Run.SubFolders);
    Extended_Chk->setChecked(x.On);
    Regex_Chk->setChecked(x.Regex);
    CaseSensitive_Chk->setChecked(x.CaseSensitive);
    Start_Spn->setValue(static_cast<int>(x.Start));
    Step_Spn->setValue(static_cast<int>(x.Step));
    Sort_Cmb->setCurrentIndex(static_cast<int>(x.Sort));
    Descending_Chk->setChecked(x.Descending);
    PerFolder_Chk->setChecked(x.CounterPerFolder);
    Kinds_Cmb->setCurrentIndex(f.FilesOnly ? 1 : f.FoldersOnly ? 2 : 0);
    MaxDepth_Spn->setValue(f.MaxDepth);
    Hidden_Chk->setChecked(f.Hidden);
    QStringList globs;
    for (const std::string& glob : f.Exclude) globs << Display(glob);
    Exclude_Edt->setText(globs.join(QStringLiteral("; ")));
    Rules_Lst->SetRules(Run.MoreRules);
    presetExtras_ = TRunOptions();
    presetExtras_.Extended.CounterPerName = x.CounterPerName;
    presetExtras_.Extended.SuffixOnConflict = x.SuffixOnConflict;
    presetExtras_.Extended.WithSidecars = x.WithSidecars;
    presetExtras_.ReplaceInvalidOn = Run.ReplaceInvalidOn;
    presetExtras_.ReplaceInvalid = Run.ReplaceInvalid;
    ShowPresetExtras();
    PreviewInputsChanged();
    return {};
}

void TMain_Frm::ShowPresetExtras() {
    QStringList parts;
    if (presetExtras_.Extended.CounterPerName) parts << Tr("a counter for each new name apart");
    if (presetExtras_.Extended.SuffixOnConflict)
        parts << Tr("a taken name gets \" (2)\", \" (3)\", \u2026");
    if (presetExtras_.Extended.WithSidecars)
        parts << Tr("the files named after an entry move with it");
    if (presetExtras_.ReplaceInvalidOn)
        parts << Tr("characters the folder cannot hold are replaced by %1")
                     .arg(DisplayName(presetExtras_.ReplaceInvalid));
    PresetExtras_Lab->setText(
        parts.isEmpty()
            ? Tr("A preset keeps both patterns, the further rules and the options of this page.")
            : Tr("This preset also asks for what only tavrix-cli shows: %1.")
                  .arg(parts.join(QStringLiteral("; "))));
}

}  // namespace tavrix
