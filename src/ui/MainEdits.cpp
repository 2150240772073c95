// The names typed in the Preview page's "New name" cells, as the main window handles them: the
// summary counts them, a change of what the preview is made of asks before it throws them away,
// and "&Execute" renames with them.
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include "Bytes.h"
#include "Dialogs.h"
#include "FileControls.h"
#include "PresetBox.h"
#include "PreviewInputs.h"
#include "Tr.h"
#include "uMain.h"

namespace tavrix {

void TMain_Frm::ConnectTypedNames() {
    // The drive box follows the folder tree; the mask only filters the file list; the preset
    // box only fills the rest.
    previewInputs_ = std::make_unique<TPreviewInputs>(
        std::vector<QWidget*>{File_TS, Options_TS},
        std::vector<QWidget*>{Mask_Edt, DriveComboBox,
                              Preset_Box->findChild<QComboBox*>(QStringLiteral("Preset_Cmb"))},
        DirectoryListBox);
    connect(previewModel_, &TPreviewModel::EditsChanged, this,
            [this] { SetSummary(summaryCounts_); });
}

void TMain_Frm::PreviewArrived() {
    previewInputs_->Take();
}

bool TMain_Frm::TypedNamesMayGo() {
    if (previewInputs_->PuttingBack()) return false;
    const size_t typed = previewModel_->Edits().size();
    if (typed == 0) return true;
    if (AskYesNo(this,
                 Tr("New names typed in the preview: %n. This change makes a new preview, "
                    "without them. Throw them away?\n\nNo keeps them, and the folder, the "
                    "patterns and the options as they were.",
                    static_cast<int>(typed)),
                 QStringLiteral("Tavrix"))) {
        previewModel_->ClearEdits();
        return true;
    }
    previewInputs_->PutBack();
    return false;
}

QString TMain_Frm::TypedNamesPart() const {
    const size_t typed = previewModel_->After() ? 0 : previewModel_->Edits().size();
    return typed == 0 ? QString() : Tr("%n edited by hand", static_cast<int>(typed));
}

QString TMain_Frm::WithTypedNames(TRunOptions& Options) const {
    if (previewModel_->After() || previewModel_->Edits().empty()) return {};
    std::map<std::string, std::string> names = previewModel_->NamesToRun();
    // The walk does not go into a folder it renamed: an entry renamed inside one would be left
    // as it is without a word.
    for (const auto& [path, name] : names) {
        for (size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0;
             slash = path.rfind('/', slash - 1)) {
            const std::string folder = path.substr(0, slash);
            if (names.contains(folder))
                return Tr("%1 would be renamed inside the folder %2, which is renamed too. "
                          "Rename the folder in a run of its own; nothing was renamed.")
                    .arg(DisplayName(path), DisplayName(folder));
        }
    }
    // One planned run of the extended mode, as the command line's --edit: every entry gets the
    // name on show; swaps, chains and cycles are planned, collisions skipped.
    if (!Options.Extended.On) {
        Options.Extended = TExtendedOptions();
        Options.Extended.On = true;
        Options.MoreRules.clear();
        Options.NewPattern = "{$0}";
        // An old pattern that the extended mode reads otherwise: every entry passes, and the
        // names typed choose the entries.
        if (CheckExtendedPatterns(Options)) Options.OldPattern = "*";
    }
    Options.Edits = std::move(names);
    return {};
}

}  // namespace tavrix
