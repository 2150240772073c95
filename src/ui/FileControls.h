// The linked folder controls of the window: the drive box (mounted volumes), the folder tree
// (folders only) and the file list (a folder's files under a mask), and a progress bar that
// keeps the maximum and position it is given.
#pragma once

#include <QComboBox>
#include <QListView>
#include <QListWidget>
#include <QProgressBar>
#include <string>

#include "NameList.h"
#include "Worker.h"

namespace tavrix {

class TFileListBox;
class TDriveComboBox;

// The folder tree: the path from "/" down to the chosen folder, one indented line a folder, then
// the chosen folder's subfolders. The chosen folder, and only it, is highlighted (a click or a
// right-click moves the focus, never the highlight); a double click (or Enter) on a line enters
// that folder. Starts at the process's current folder.
//
// Folders are kept as bytes, so a folder whose name is not valid UTF-8 can be chosen too; the
// lines show them decoded, with a replacement character where a byte is not valid.
class TDirectoryListBox : public QListWidget {
    Q_OBJECT
  public:
    explicit TDirectoryListBox(QWidget* Parent);

    // The chosen folder, without a trailing "/" (but "/" itself), for display.
    QString Directory() const;
    // The chosen folder as bytes: what a run walks.
    const std::string& DirectoryBytes() const { return directory_; }
    // Enters Path (relative paths start at the current folder); throws std::runtime_error
    // "Cannot open the folder ..." when it is not a folder that can be listed.
    void SetDirectory(const QString& Path);
    void SetDirectoryBytes(const std::string& Path);
    // The mounted volume holding the chosen folder.
    QString Drive() const;

    // Reads the chosen folder again, and has the file list do so: after a run or an undo, both
    // show the folder as it is now.
    void Refresh();

    void SetFileList(TFileListBox* List) { fileList_ = List; }
    void SetDriveBox(TDriveComboBox* Box) { driveBox_ = Box; }

    // The chosen folder's subfolders are listed in a worker thread and shown when ready (the
    // path down to it at once); this waits until they are shown.
    void WaitListed() { lister_.Finish(); }

  Q_SIGNALS:
    // A folder chosen in the tree could not be entered; Message says which.
    void EnterFailed(const QString& Message);
    // Another folder is chosen.
    void DirectoryChanged();
    // The chosen folder's subfolders are shown.
    void Listed();

  protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& Index,
                                                         const QEvent* Event) const override;

  private:
    void Reload();
    std::string directory_;
    TFileListBox* fileList_ = nullptr;
    TDriveComboBox* driveBox_ = nullptr;
    TWorker lister_{this};
};

// The mounted volumes, read again each time the list opens; choosing one enters its root folder.
class TDriveComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit TDriveComboBox(QWidget* Parent);
    void SetDirList(TDirectoryListBox* List) { dirList_ = List; }
    // Shows the volume that holds Path.
    void ShowVolumeOf(const QString& Path);
    void showPopup() override;

  private:
    void Refill();
    TDirectoryListBox* dirList_ = nullptr;
    bool updating_ = false;
};

// The files of a folder (no folders, no hidden files) whose names match the mask, sorted by name.
// The mask holds patterns separated by ";"; "*.*" means every file. The folder is listed in a
// worker thread, so that a folder of 100,000 files never holds the window; a new folder or mask
// stops a listing in flight, and only the latest one is shown.
class TFileListBox : public QListView {
    Q_OBJECT
  public:
    explicit TFileListBox(QWidget* Parent);
    QString Mask() const { return mask_; }
    void SetMask(const QString& Mask);
    // The folder, as bytes.
    void SetDirectory(const std::string& Folder);
    // Lists the folder again; the names shown stay until the new ones are ready.
    void Refresh() { Reload(); }
    // The names shown, and one of them. A list model, not an item a line: a folder of 100,000
    // files costs the view nothing until lines are seen.
    int count() const;
    QString Text(int Row) const;
    // How many lines are laid out at a turn of the event loop.
    static constexpr int kLayoutBatch = 4096;
    // Waits until the latest folder and mask are listed and shown.
    void WaitListed() { lister_.Finish(); }
    // The latest folder or mask is still being listed (the names shown are older ones).
    bool Listing() const { return lister_.Busy(); }

  Q_SIGNALS:
    // The latest folder and mask are shown.
    void Listed();

  protected:
    void changeEvent(QEvent* Event) override;

  private:
    void Reload();
    void ShowNames(TNameList Names);
    void ApplyColours();
    QString mask_ = QStringLiteral("*.*");
    std::string folder_;
    TNameListModel* names_;
    TWorker lister_{this};
};

// A progress bar that keeps Max and Position as set, also a Position above Max or a Max of 0
// (a Qt bar would ignore the first and animate for the second); it shows the nearest sensible
// state: full when Position >= Max > 0, empty when Max is 0.
class TProgressBar : public QProgressBar {
    Q_OBJECT
  public:
    explicit TProgressBar(QWidget* Parent);
    int Max() const { return max_; }
    int Position() const { return position_; }
    void SetMax(int Value);
    void SetPosition(int Value);

  private:
    void Show();
    int max_ = 100;
    int position_ = 0;
};

}  // namespace tavrix
