// The main window: folder choice, the two patterns, "&Execute", the result list and the links.
#pragma once

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>
#include <functional>

#include "FileControls.h"
#include "finder/FileFinder.h"
#include "finder/RenameRun.h"

namespace tavrix {

// The maker's texts.
inline const QString kTagline = QStringLiteral("Tavrix - rename many files at once, safely");
inline const QString kWebAddress = QStringLiteral("http://tavrix.example.org");
inline const QString kWebHint = QStringLiteral("Tavrix makes small, careful tools for your files");
inline const std::string kSupportMail = "support@tavrix.example.org";
inline const std::string kHomePage = " http://tavrix.example.org/software/tavrix/";

class TMain_Frm : public QWidget, public TRenameState, private TRunView {
    Q_OBJECT
  public:
    explicit TMain_Frm(QWidget* Parent = nullptr);
    ~TMain_Frm() override;

    // The controls, by the names they go by.
    QLabel* URL_Lab;
    QLabel* Note_Lab;
    QToolButton* Email_Btn;
    QToolButton* HomePage_Btn;
    QTabWidget* PC;
    QWidget* File_TS;
    QWidget* Dir_Pnl;
    QToolButton* OpenDir_Btn;
    QLabel* Label6;
    QLabel* Label1;
    QLabel* Label7;
    QLabel* Hint_Lab;
    QToolButton* Insert_Btn;
    QLabel* Label2;
    TDriveComboBox* DriveComboBox;
    TDirectoryListBox* DirectoryListBox;
    TFileListBox* FileListBox;
    QCheckBox* SubFolders_Chk;
    QLineEdit* SearchPattern_Edt;
    QLineEdit* NewText_Edt;
    QPushButton* Execute_Btn;
    QLineEdit* Mask_Edt;
    QWidget* Progress_Pnl;
    QLabel* Progress_Lab;
    QLabel* CurFileName_Lab;
    TProgressBar* ProgressBar;
    QWidget* Result_TS;
    QLabel* Label3;
    QPlainTextEdit* ResultFileNames_Memo;
    QCheckBox* Stop_Chk;
    QMenu* PopupMenu;
    QAction* Open_MI;

    TFileFinder FileFinder;

    // Handlers.
    void FormCreate();
    void FormKeyUp(int Key, Qt::KeyboardModifiers Shift);
    void URL_LabClick();
    void Email_BtnClick();
    void HomePage_BtnClick();
    void OpenDir_BtnClick();
    void Insert_BtnClick();
    void Mask_EdtChange();
    void Open_MIClick();
    void Execute_BtnClick();
    int RunRename();
    void ShowFinished();
    void DoOnFileFinderFileFound(TFileFinder& Sender, const std::string& Directory,
                                 const TSearchRec& SearchRec, bool& Stop);

  protected:
    void closeEvent(QCloseEvent* Event) override;  // FormClose
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

  private:
    void CreateControls();
    void CentreLabels();
    void PumpMessages();
    void PaintRunState(bool Force);
    // Runs a handler; an exception it raises is shown in a box and the window goes on.
    void Guarded(const std::function<void()>& Handler);

    // TRunView: what a run shows; applied to the controls at most every ~25 ms.
    void ShowEntry(const std::string& Directory, const std::string& Name) override;
    void EntryRenamed(const std::string& OldPath, const std::string& NewName) override;
    bool StopRequested() override;

    bool running_ = false;
    bool closeRequested_ = false;
    bool centred_ = false;
    std::string pendingDirectory_;
    std::string pendingName_;
    bool entryPending_ = false;
    bool countPending_ = false;
    QStringList pendingLines_;
    QElapsedTimer clock_;
    qint64 lastPaint_ = 0;
    qint64 lastPump_ = -1;
};

}  // namespace tavrix
