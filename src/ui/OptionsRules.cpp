// The Options page's preset box and list of further rules, and what the window does with them:
// the rules go into the run (and so the preview) as tavrix-cli -x's further pattern pairs, and a
// chosen preset fills the patterns, the rules and the options.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QValidator>

#include "Bytes.h"
#include "FileControls.h"
#include "PresetBox.h"
#include "RulesList.h"
#include "Tr.h"
#include "rename/Outcome.h"
#include "uMain.h"

namespace tavrix {

namespace {

constexpr int kRight = 458;  // the page's right edge for its controls
constexpr int kRowHeight = 24;

// One character that every file system can hold in a name (IsReplacement); less, while typed.
class TReplacementValidator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& Input, int&) const override {
        if (Input.isEmpty()) return Intermediate;
        if (IsReplacement(Bytes(Input))) return Acceptable;
        return Input.size() == 1 && Input[0].isHighSurrogate() ? Intermediate : Invalid;
    }
};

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
    PresetExtras_Lab->setText(
        Tr("A preset keeps both patterns, the further rules and the options of this page."));
    const int top = PresetExtras_Lab->geometry().bottom() + 6 - 8;

    // The extended mode's last settings, under its counter's, as tavrix-cli's
    // --counter-per-name, --on-conflict suffix and --with-sidecars.
    const auto box = [this](const QString& Text, const char* Name, int At) {
        auto* b = new QCheckBox(Text, Options_TS);
        b->setObjectName(QLatin1String(Name));
        b->setGeometry(28, At, kRight - 28, 22);
        b->setEnabled(Extended_Chk->isChecked());
        connect(Extended_Chk, &QCheckBox::toggled, b, &QWidget::setEnabled);
        connect(b, &QCheckBox::toggled, this, &TMain_Frm::PreviewInputsChanged);
        return b;
    };
    const int boxesAt = PerFolder_Chk->y() + top + PerFolder_Chk->height() + 2;
    PerName_Chk = box(Tr("Number each new name on &its own"), "PerName_Chk", boxesAt);
    Suffix_Chk = box(Tr("A ta&ken name gets \" (2)\", \" (3)\", \u2026 instead of being skipped"),
                     "Suffix_Chk", boxesAt + 24);
    Sidecars_Chk =
        box(Tr("Files named after an entry move alon&g with it"), "Sidecars_Chk", boxesAt + 48);

    Rules_Lst = new TRulesList(Options_TS);
    QLabel* rulesLabel = Rules_Lst->Caption();
    const int rulesAt = boxesAt + 72 + 6;
    rulesLabel->setGeometry(28, rulesAt, kRight - 28, rulesLabel->heightForWidth(kRight - 28));
    const int gridAt = rulesLabel->geometry().bottom() + 4;
    Rules_Lst->setGeometry(28, gridAt, kRight - 28, 4 * 24 + 3 * 4 + 2);
    Rules_Lst->Arrange();
    const int below = Rules_Lst->geometry().bottom() + 12 - filtersAt;

    for (QWidget* w : Options_TS->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w == Preset_Box || w == presetLabel || w == PresetExtras_Lab || w == Rules_Lst ||
            w == rulesLabel || w == PerName_Chk || w == Suffix_Chk || w == Sidecars_Chk)
            continue;
        w->move(w->x(), w->y() + (w->y() >= filtersAt ? below : top));
    }

    // In every mode, with the choice of entries (as tavrix-cli's --replace-invalid CHAR): the
    // tokens' list moves down for it.
    const int replaceAt = Exclude_Edt->geometry().bottom() + 7;
    ReplaceInvalid_Chk =
        new QCheckBox(Tr("Replace what the folder cannot hold in a name b&y"), Options_TS);
    ReplaceInvalid_Chk->setObjectName(QStringLiteral("ReplaceInvalid_Chk"));
    const int replaceWidth = std::min(ReplaceInvalid_Chk->sizeHint().width(), kRight - 8 - 50);
    ReplaceInvalid_Chk->setGeometry(8, replaceAt, replaceWidth, 22);
    ReplaceInvalid_Edt = new QLineEdit(QStringLiteral("_"), Options_TS);
    ReplaceInvalid_Edt->setObjectName(QStringLiteral("ReplaceInvalid_Edt"));
    ReplaceInvalid_Edt->setGeometry(8 + replaceWidth + 4, replaceAt, 40, 22);
    ReplaceInvalid_Edt->setMaxLength(2);  // one character, a surrogate pair at most
    ReplaceInvalid_Edt->setPlaceholderText(QStringLiteral("_"));
    ReplaceInvalid_Edt->setAccessibleName(Tr("Replacement character"));
    ReplaceInvalid_Edt->setValidator(new TReplacementValidator(ReplaceInvalid_Edt));
    ReplaceInvalid_Edt->setEnabled(false);
    connect(ReplaceInvalid_Chk, &QCheckBox::toggled, ReplaceInvalid_Edt, &QWidget::setEnabled);
    connect(ReplaceInvalid_Chk, &QCheckBox::toggled, this, &TMain_Frm::PreviewInputsChanged);
    connect(ReplaceInvalid_Edt, &QLineEdit::textChanged, this, &TMain_Frm::PreviewInputsChanged);
    Tokens_Lab->move(Tokens_Lab->x(), Tokens_Lab->y() + 28);
    Options_TS->setMinimumSize(Options_TS->minimumWidth(),
                               Options_TS->minimumHeight() + below + 28);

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
        run.Extended.CounterPerName = PerName_Chk->isChecked();
        run.Extended.SuffixOnConflict = Suffix_Chk->isChecked();
        run.Extended.WithSidecars = Sidecars_Chk->isChecked();
    }
    run.ReplaceInvalidOn = ReplaceInvalid_Chk->isChecked();
    if (run.ReplaceInvalidOn) {
        std::string with = Bytes(ReplaceInvalid_Edt->text());
        run.ReplaceInvalid = IsReplacement(with) ? std::move(with) : std::string(1, '_');
    }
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
    PerName_Chk->setChecked(x.CounterPerName);
    Suffix_Chk->setChecked(x.SuffixOnConflict);
    Sidecars_Chk->setChecked(x.WithSidecars);
    ReplaceInvalid_Chk->setChecked(Run.ReplaceInvalidOn);
    ReplaceInvalid_Edt->setText(Run.ReplaceInvalidOn ? Display(Run.ReplaceInvalid)
                                                     : QStringLiteral("_"));
    Rules_Lst->SetRules(Run.MoreRules);
    PreviewInputsChanged();
    return {};
}

}  // namespace tavrix
