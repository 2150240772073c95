// The main window: folder choice, the two patterns, "&Execute", the result list and the links.
//
// The window only presents: the rename and the undo are the engine's jobs (rename/RenameJob.h),
// run on a worker thread so that the window answers all along; what a job shows is the
// presenter's (TRunPresenter). Its controls are private; each has an object name (the name it
// goes by below), by which tests find it.
#pragma once

#include <QComboBox>
#include <QPointer>
#include <QSpinBox>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Preview.h"
#include "Worker.h"
#include "platform/Desktop.h"
#include "platform/FileSystem.h"
#include "rename/Picked.h"
#include "rename/RenameJob.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class QToolButton;

namespace tavrix {

class TDirectoryListBox;
class TDriveComboBox;
class TFileListBox;
class TKeyPreview;
class TLinesMemo;
class TLinkLabel;
class TProgressBar;
class TPreviewInputs;
class TPreviewModel;
class TPreviewer;
class TPresetBox;
class TPreviewWindow;
class TRunsWindow;
class TRulesList;
class TRunPresenter;

// The maker's texts.
// (The tagline and the hint are translated where they are shown.)
inline const char* const kTagline =
    QT_TRANSLATE_NOOP("Tavrix", "Tavrix - rename many files at once, safely");
inline const QString kWebAddress = QStringLiteral("http://tavrix.example.org");
inline const char* const kWebHint =
    QT_TRANSLATE_NOOP("Tavrix", "Tavrix makes small, careful tools for your files");
inline const std::string kSupportMail = "support@tavrix.example.org";
inline const std::string kHomePage = " http://tavrix.example.org/software/tavrix/";

class TMain_Frm : public QWidget {
    Q_OBJECT
  public:
    // Links, mail and folders open through Shell; runs rename on Files.
    explicit TMain_Frm(QWidget* Parent = nullptr, Desktop& Shell = RealDesktop(),
                       FileSystem& Files = RealFileSystem());
    ~TMain_Frm() override;

    // Chooses Folder (bytes: any name works), as the path box does; throws std::runtime_error
    // "Cannot open the folder ..." when it cannot be listed.
    void OpenFolder(const std::string& Folder);
    // The command line's paths: one folder (or none) as OpenFolder; one file, or more than one
    // path, as OpenEntries.
    void OpenPaths(const std::vector<std::string>& Paths);
    // Picks exactly Paths (files and folders, in one folder or several; missing ones are
    // skipped by the run with their reason): the preview and "&Execute" work on them alone,
    // as tavrix-cli --from does, until a folder is chosen.
    void OpenEntries(const std::vector<std::string>& Paths);

    // Entries renamed by the last run (or restored by the last undo), once it has ended.
    int32_t Renamed() const { return FRenamed; }
    // A run or an undo is under way (from the click to the end of its finished box).
    bool Busy() const { return jobs_.Busy() || jobOpen_; }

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
    // Takes the last run of this window back, after asking (the Result page's "Undo").
    void Undo_BtnClick();
    // Ends the pick: the preview and "&Execute" work on the folder shown again.
    void WholeFolder_BtnClick();
    // Something a run depends on changed: a new preview after a pause in typing.
    void PreviewInputsChanged();
    // Starts the preview of what "&Execute" would do now.
    void StartPreview();
    // Shows the preview window (made on first use) on top (the summary line, the Preview
    // page's button).
    void ShowPreviewWindow();
    // Shows the runs window (made on first use) on top, its list read again (the Result page).
    void ShowRunsWindow();
    // Takes the journaled run Id back after asking, as Undo does for the last run.
    void UndoRun(const std::string& Id);

    // What a job hands back to the window's thread when it ends.
    struct TJobEnd {
        TJobResult Result;
        std::string Failure;  // the job failed (an exception): why
    };

  protected:
    void closeEvent(QCloseEvent* Event) override;  // FormClose
    void showEvent(QShowEvent* Event) override;
    void moveEvent(QMoveEvent* Event) override;

  private:
    void CreateControls();
    void CreateLinkLabels();
    void CreateSpeedButtons();
    void CreateFilePage();
    void CreatePatternControls();
    void CreateProgressPanel();
    void CreateResultPage();
    void CreatePreviewPage();
    void CreateOptionsPage();
    // The preset box at the top of the page "Options" and the further rules after the extended
    // mode's settings (OptionsRules.cpp).
    void CreateRulesAndPresets();
    // Puts a preset's patterns, rules and options into the controls; "" when done, else why
    // the window cannot show it (and nothing changed).
    QString UsePreset(const TRunOptions& Run);
    // Says under the preset box what the chosen preset asks for beyond the page's controls.
    // The page "File" on picked entries (PickedEntries.cpp): what is shown instead of the mask
    // and the file list, and how the pick follows the runs.
    void CreatePickedControls();
    void ShowPicked();
    void EndPick();
    // The folder tree chose a folder: a folder other than the pick's ends the pick.
    void FolderChosen();
    // The picked entries under the names Rows (a run's report) gave them.
    void FollowRenames(const TPreviewRows& Rows);
    // After an undo: the picked entries under the names the undo gave back.
    void FollowUndo();
    // The page "Options": the extended mode's settings as the run takes them.
    TExtendedOptions ExtendedOptions() const;
    // The run the controls ask for.
    TFilterOptions Filters() const;
    TRunOptions AskedRun() const;
    // Names and descriptions for screen readers, and each caption linked to its field.
    void NameForScreenReaders();
    void ShowPreviewRows(TPreviewRows Rows, bool After);
    // A pattern that cannot be used: Problem in place of the preview's table, on the Preview
    // page and in the preview window; "" shows the table again.
    void ShowPreviewProblem(const QString& Problem);
    // The summary line under "&Execute": Counts, after the patterns' warning when there is one.
    void SetSummary(const QString& Counts);
    // What the summary warns of, in words; "" when nothing: a "{$N}" of the new pattern that the
    // old pattern cannot fill, a token of the extended mode while it is off, and skips of the
    // rows on show that the extended mode would plan. "&Execute" asks first when there is one.
    QString PatternWarning() const;
    // Stops the preview: pending, in flight and its progress.
    void StopPreview();
    // The names typed in the preview's "New name" cells (MainEdits.cpp).
    void ConnectTypedNames();
    // A preview arrived: the inputs it was made of are kept, for TypedNamesMayGo.
    void PreviewArrived();
    // Something the preview is made of changed: true when there are no typed names, or the user
    // lets them go (they are cleared); false when the user keeps them, and every input got its
    // value back.
    bool TypedNamesMayGo();
    // "2 edited by hand" for the summary line, or "".
    QString TypedNamesPart() const;
    // Options with the typed names, as one planned run of the extended mode; "" or why it
    // cannot run.
    QString WithTypedNames(TRunOptions& Options) const;
    // The end of a run or an undo, on the window's thread: the last batch, the finished box, the
    // folder as it is now.
    void RunEnded(TJobEnd& End);
    // Last: the run is this window's last run (the question says so).
    void UndoPrepared(std::shared_ptr<TUndoJob> Undo, const std::string& Problem, bool Last);
    void UndoEnded(TJobEnd& End);
    // Runs J (a TRenameJob or a TUndoJob) on the worker, watched by the presenter (Report: its
    // outcomes kept as the Preview page's rows); its end goes to Then on the window's thread.
    template <typename Job>
    void RunOnWorker(std::shared_ptr<Job> J, bool Report, void (TMain_Frm::*Then)(TJobEnd&));
    // The first steps of every job's end: the last batch painted, the normal cursor back.
    const TJobResult& JobEnds(const TJobEnd& End);
    // Shows the progress panel and disables the buttons for a job.
    void JobStarts();
    // Clears the progress panel once the finished box is closed, enables the buttons again.
    void JobIsOver();
    // The count the preview foresaw for a run of Options, or 0 when none is known.
    int32_t ForeseenCount(const TRunOptions& Options) const;
    void ConnectHandlers();
    void CentreLabels();
    // Runs a handler; an exception it raises is shown in a box and the window goes on.
    void Guarded(const std::function<void()>& Handler);

    // The controls, by the names they go by.
    TLinkLabel* URL_Lab = nullptr;
    QLabel* Note_Lab = nullptr;
    QToolButton* Email_Btn = nullptr;
    QToolButton* HomePage_Btn = nullptr;
    QTabWidget* PC = nullptr;
    QWidget* File_TS = nullptr;
    QWidget* Dir_Pnl = nullptr;
    QToolButton* OpenDir_Btn = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Hint_Lab = nullptr;
    QToolButton* Insert_Btn = nullptr;
    QLabel* Label2 = nullptr;
    TDriveComboBox* DriveComboBox = nullptr;
    TDirectoryListBox* DirectoryListBox = nullptr;
    TFileListBox* FileListBox = nullptr;
    QCheckBox* SubFolders_Chk = nullptr;
    QLineEdit* SearchPattern_Edt = nullptr;
    QLineEdit* NewText_Edt = nullptr;
    QPushButton* Execute_Btn = nullptr;
    QLineEdit* Mask_Edt = nullptr;
    QWidget* Progress_Pnl = nullptr;
    QLabel* Progress_Lab = nullptr;
    QLabel* CurFileName_Lab = nullptr;
    TProgressBar* ProgressBar = nullptr;
    QWidget* Result_TS = nullptr;
    QLabel* Label3 = nullptr;
    TLinesMemo* ResultFileNames_Memo = nullptr;
    QCheckBox* Stop_Chk = nullptr;
    QPushButton* Undo_Btn = nullptr;
    QPushButton* Runs_Btn = nullptr;  // the runs window
    QWidget* Preview_TS = nullptr;
    QTableView* Preview_Grid = nullptr;
    QLabel* PreviewProblem_Lab = nullptr;      // a pattern's error, in place of the table
    QPushButton* PreviewWindow_Btn = nullptr;  // the preview window
    TLinkLabel* PreviewSummary_Lab = nullptr;  // on the page "File"; a click opens "Preview"
    QWidget* Options_TS = nullptr;             // the extended mode, off unless ticked
    QCheckBox* Extended_Chk = nullptr;
    QCheckBox* Regex_Chk = nullptr;
    QCheckBox* CaseSensitive_Chk = nullptr;
    QSpinBox* Start_Spn = nullptr;
    QSpinBox* Step_Spn = nullptr;
    QComboBox* Sort_Cmb = nullptr;
    QCheckBox* Descending_Chk = nullptr;
    QCheckBox* PerFolder_Chk = nullptr;
    // Which entries a run handles (TFilterOptions), in every mode.
    QComboBox* Kinds_Cmb = nullptr;    // files and folders, files only, folders only
    QSpinBox* MaxDepth_Spn = nullptr;  // -1 (shown as "no limit") or the deepest level walked
    QCheckBox* Hidden_Chk = nullptr;   // hidden folders are walked too
    QLineEdit* Exclude_Edt = nullptr;  // patterns of names left alone, separated by ";"
    QLabel* Tokens_Lab = nullptr;
    TPresetBox* Preset_Box = nullptr;
    QLabel* PresetExtras_Lab = nullptr;
    TRulesList* Rules_Lst = nullptr;  // the rules after the first, in the extended mode
    // tavrix-cli's --counter-per-name, --on-conflict suffix and --with-sidecars (the extended
    // mode's) and --replace-invalid CHAR (every mode's; an empty field is "_").
    QCheckBox* PerName_Chk = nullptr;
    QCheckBox* Suffix_Chk = nullptr;
    QCheckBox* Sidecars_Chk = nullptr;
    QCheckBox* ReplaceInvalid_Chk = nullptr;
    QLineEdit* ReplaceInvalid_Edt = nullptr;
    // The pick: how many entries and where, the entries, why the subfolders do not apply, and
    // the way back to the whole folder.
    QLabel* Picked_Lab = nullptr;
    QListWidget* Picked_Lst = nullptr;
    QLabel* PickedNote_Lab = nullptr;
    QPushButton* WholeFolder_Btn = nullptr;
    TPreviewModel* previewModel_ = nullptr;
    TPreviewer* previewer_ = nullptr;
    std::unique_ptr<TPreviewInputs> previewInputs_;  // what the rows on show were made of
    // Made when opened, gone when closed.
    QPointer<TPreviewWindow> previewWindow_;
    QPointer<TRunsWindow> runsWindow_;
    QTimer* previewDelay_ = nullptr;     // the pause in typing before a preview starts
    QTimer* previewProgress_ = nullptr;  // the summary's count while a preview computes
    QMenu* PopupMenu = nullptr;
    QAction* Open_MI = nullptr;

    Desktop& shell_;
    FileSystem& files_;
    TRunPresenter* presenter_;  // what a job shows

    // The run state: the patterns as "&Execute" found them, and the count of the last run.
    std::string FOldPattern;
    std::string FNewPattern;
    int32_t FRenamed = 0;

    // The journal of this window's last run, while it can be undone; "" otherwise.
    std::string lastJournal_;
    // The window works on picked entries instead of the folder shown (OpenEntries).
    bool picking_ = false;
    TPickedEntries picked_;
    std::string pickShown_;  // the folder the tree showed for the pick
    // The moves of the last run among the picked entries (old, new path), for an undo.
    std::vector<std::pair<std::string, std::string>> pickMoves_;
    std::string undoId_;  // the run the undo in hand takes back
    // The options of the preview on show (its count of renames is the bar's maximum when a run
    // of the same options starts), and of the preview being computed.
    std::optional<TRunOptions> previewFor_;
    std::optional<TRunOptions> previewAsked_;
    QString summaryCounts_;  // the counts part of the summary line
    // Of the rows on show, those skipped only because they take each other's names (a swap or
    // a chain in the default mode), while they are the rows of the present inputs.
    int64_t takenByEachOther_ = 0;

    TKeyPreview* keyPreview_ = nullptr;
    bool centred_ = false;
    // The run's bar goes up to the file list's count once the list is read (a run started
    // while it was).
    bool barFollowsList_ = false;
    bool keeping_ = false;  // KeepOnScreen is moving the window
    bool jobOpen_ = false;  // a job's end is being shown (its finished box is open)
    bool closing_ = false;  // the window is closing: a job in hand ends without a question
    bool undoing_ = false;  // the job in hand (or the last one) is an undo
    TWorker jobs_{this};    // the run and the undo; last, so it stops before the rest goes
};

}  // namespace tavrix
