// The window on picked entries (tavrix ENTRY..., a file manager's selection): the page "File"
// says how many and in which folder, and the preview and "&Execute" work on them alone, as
// tavrix-cli --from does (TRunOptions::Listed). A folder chosen afterwards ends the pick.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "Bytes.h"
#include "FileControls.h"
#include "Tr.h"
#include "platform/Path.h"
#include "uMain.h"

namespace tavrix {

namespace {

// A folder as the window names it: "/" at the end only for the root.
QString FolderText(const std::string& Folder) {
    std::string shown = Folder;
    while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    return DisplayName(shown);
}

// Path with its beginning From replaced by To, when it is From or lies inside it.
bool Moved(std::string& Path, const std::string& From, const std::string& To) {
    if (Path == From) {
        Path = To;
        return true;
    }
    if (Path.size() > From.size() && Path.starts_with(From) && Path[From.size()] == '/') {
        Path = To + Path.substr(From.size());
        return true;
    }
    return false;
}

}  // namespace

void TMain_Frm::CreatePickedControls() {
    // In place of the mask and the file list, which the pick does not use.
    Picked_Lab = new QLabel(Dir_Pnl);
    Picked_Lab->setObjectName(QStringLiteral("Picked_Lab"));
    Picked_Lab->setGeometry(8, 166, 300, 22);
    Picked_Lst = new QListWidget(Dir_Pnl);
    Picked_Lst->setObjectName(QStringLiteral("Picked_Lst"));
    Picked_Lst->setGeometry(8, 192, 448, 62);
    Picked_Lst->setAccessibleName(Tr("Picked entries"));
    PickedNote_Lab = new QLabel(Dir_Pnl);
    PickedNote_Lab->setObjectName(QStringLiteral("PickedNote_Lab"));
    PickedNote_Lab->setWordWrap(true);
    PickedNote_Lab->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    WholeFolder_Btn = new QPushButton(Tr("Whole folder"), Dir_Pnl);
    WholeFolder_Btn->setObjectName(QStringLiteral("WholeFolder_Btn"));
    WholeFolder_Btn->setToolTip(Tr("The preview and Execute work on the whole folder again"));
    WholeFolder_Btn->setAccessibleDescription(WholeFolder_Btn->toolTip());
    const int button = std::max(90, WholeFolder_Btn->sizeHint().width());
    WholeFolder_Btn->setGeometry(456 - button, 258, button, 24);
    PickedNote_Lab->setGeometry(8, 257, 456 - button - 16, 30);
    for (QWidget* w :
         std::initializer_list<QWidget*>{Picked_Lab, Picked_Lst, PickedNote_Lab, WholeFolder_Btn})
        w->hide();
    QWidget::setTabOrder(DirectoryListBox, Picked_Lst);
    QWidget::setTabOrder(Picked_Lst, WholeFolder_Btn);
    QWidget::setTabOrder(WholeFolder_Btn, FileListBox);
}

void TMain_Frm::OpenPaths(const std::vector<std::string>& Paths) {
    if (Paths.empty() || (Paths.size() == 1 && Paths[0].empty())) return;
    if (Paths.size() == 1) {
        // One folder (or a link to one) keeps its meaning: the window on that folder. So does a
        // path that is not there: the folder's error says so.
        std::error_code error;
        TSearchRec rec;
        if (files_.OpenFolder(Paths[0], error) || files_.StatEntry(Paths[0], rec))
            return OpenFolder(Paths[0]);
    }
    OpenEntries(Paths);
}

void TMain_Frm::OpenEntries(const std::vector<std::string>& Paths) {
    TPickedEntries picked = PickEntries(files_, Paths);
    // The tree shows the folder that holds them (this ends an earlier pick).
    if (!picked.Folder.empty()) DirectoryListBox->SetDirectoryBytes(picked.Folder);
    pickShown_ = DirectoryListBox->DirectoryBytes();
    picked_ = std::move(picked);
    pickMoves_.clear();
    picking_ = true;
    ShowPicked();
    PreviewInputsChanged();
}

void TMain_Frm::EndPick() {
    if (!picking_) return;
    picking_ = false;
    picked_ = {};
    pickMoves_.clear();
    ShowPicked();
}

void TMain_Frm::FolderChosen() {
    // The folder the pick shows, put back by a question that keeps names typed in the preview,
    // is no other folder.
    if (picking_ && DirectoryListBox->DirectoryBytes() != pickShown_) EndPick();
}

void TMain_Frm::WholeFolder_BtnClick() {
    if (!TypedNamesMayGo()) return;  // names typed for the picked entries are kept
    EndPick();
    PreviewInputsChanged();
    SearchPattern_Edt->setFocus(Qt::OtherFocusReason);
}

void TMain_Frm::ShowPicked() {
    const bool on = picking_;
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, Mask_Edt, FileListBox})
        w->setVisible(!on);
    for (QWidget* w :
         std::initializer_list<QWidget*>{Picked_Lab, Picked_Lst, PickedNote_Lab, WholeFolder_Btn})
        w->setVisible(on);
    // A picked folder is renamed itself, never walked: the subfolders are no one's.
    const QString why = Tr("%1 does not apply: picked folders are renamed themselves, not "
                           "walked.")
                            .arg(SubFolders_Chk->text());
    SubFolders_Chk->setEnabled(!on);
    SubFolders_Chk->setToolTip(on ? why : QString());
    SubFolders_Chk->setAccessibleDescription(on ? why : QString());
    if (!on) return;
    PickedNote_Lab->setText(why);
    Picked_Lst->clear();
    for (const std::string& entry : picked_.Entries)
        Picked_Lst->addItem(DisplayName(BelowFolder(entry, picked_.Folder)));
    const QString count = QString::number(picked_.Entries.size());
    const auto words = [&](const QString& Folder) {
        return picked_.Folder.empty() ? Tr("Picked entries: %1, none of them found").arg(count)
               : picked_.Folders > 1  ? Tr("Picked entries: %1 in %2 folders below %3")
                                           .arg(count)
                                           .arg(picked_.Folders)
                                           .arg(Folder)
                                     : Tr("Picked entries: %1 in %2").arg(count, Folder);
    };
    // The whole text in the hint and for screen readers; on the page, a long folder shortened
    // in its middle, the count kept whole.
    const QString folder = FolderText(picked_.Folder);
    const QFontMetrics metrics = Picked_Lab->fontMetrics();
    const int room = Picked_Lab->width() - metrics.horizontalAdvance(words(QString()));
    Picked_Lab->setText(words(metrics.elidedText(folder, Qt::ElideMiddle, std::max(room, 0))));
    Picked_Lab->setToolTip(words(folder));
    Picked_Lab->setAccessibleName(words(folder));
}

void TMain_Frm::FollowRenames(const TPreviewRows& Rows) {
    if (!picking_) return;
    // In the order of the run (entries inside a picked folder before the folder).
    for (const TPreviewRow& row : Rows) {
        if (row.Kind != TOutcomeKind::Renamed) continue;
        const std::string from = picked_.Folder + row.Path;
        const size_t slash = row.Path.rfind('/');
        const std::string to = picked_.Folder +
                               row.Path.substr(0, slash == std::string::npos ? 0 : slash + 1) +
                               row.NewName;
        for (std::string& entry : picked_.Entries) Moved(entry, from, to);
        pickMoves_.emplace_back(from, to);
    }
    ShowPicked();
}

void TMain_Frm::FollowUndo() {
    if (!picking_) return;
    // Latest first: a folder's move back before those of the entries in it. Only the moves that
    // were taken back (the new name gone, the old one there again); a stopped undo leaves the
    // others for the next.
    std::vector<std::pair<std::string, std::string>> left;
    for (auto move = pickMoves_.rbegin(); move != pickMoves_.rend(); ++move) {
        TSearchRec rec;
        if (!files_.StatEntry(move->second, rec) || files_.StatEntry(move->first, rec)) {
            left.insert(left.begin(), *move);
            continue;
        }
        for (std::string& entry : picked_.Entries) Moved(entry, move->second, move->first);
    }
    pickMoves_ = std::move(left);
    ShowPicked();
}

}  // namespace tavrix
