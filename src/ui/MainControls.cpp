// The window's controls: made, named and placed as the window is designed (client 495 x 568).
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include "ComboAccessible.h"
#include "FileControls.h"
#include "Icons.h"
#include "LinesMemo.h"
#include "LinesMemoAccessible.h"
#include "LinkLabel.h"
#include "Preview.h"
#include "PreviewGrid.h"
#include "PreviewGridAccessible.h"
#include "RunPresenter.h"
#include "Tr.h"
#include "uMain.h"

namespace tavrix {

namespace {

// Gives a new widget its name and, when one is given, its place.
template <typename W>
W* Named(W* widget, const char* name, const QRect& geometry = QRect()) {
    widget->setObjectName(QString::fromLatin1(name));
    // A QRect() has no size and counts as null, so a widget named without a place keeps the
    // geometry it has; the pages, for instance, are laid out by the tab widget.
    if (!geometry.isNull()) widget->setGeometry(geometry);
    return widget;
}

// Text as rich text whose lines are kept and whose words with a brace (the tokens and their
// examples: "{date}_{#:3}.jpg") are never broken inside when the text wraps.
QString KeepTokensWhole(const QString& Text) {
    QStringList lines;
    for (const QString& line : Text.split(QLatin1Char('\n'))) {
        QStringList words;
        for (const QString& word : line.split(QLatin1Char(' '))) {
            const QString escaped =
                word.isEmpty() ? QStringLiteral("&nbsp;") : word.toHtmlEscaped();
            words << (word.contains(QLatin1Char('{')) || word.contains(QLatin1Char('}'))
                          ? QStringLiteral("<nobr>") + escaped + QStringLiteral("</nobr>")
                          : escaped);
        }
        lines << words.join(QLatin1Char(' '));
    }
    return lines.join(QStringLiteral("<br>"));
}

// A label sized to its text.
QLabel* Caption(QLabel* label, const char* name, int x, int y) {
    Named(label, name);
    // Polishing comes first, because it applies the style sheet and font that adjustSize then
    // measures. The width found here matters beyond the label itself: CreateFilePage and
    // CreatePatternControls place other controls by it.
    label->ensurePolished();
    label->adjustSize();
    label->move(x, y);
    return label;
}

}  // namespace

// Flat buttons that take no focus, with a hint and a picture or a text.
struct TSpeedButtonRow {
    // The member of the window that receives the new button, so that one loop can fill differently
    // named fields.
    QToolButton* TMain_Frm::*Field;
    const char* Name;
    const char* Hint;
    bool OnForm;  // else on the folder panel of the page "File"
    QRect Geometry;
    // A function instead of a picture, so that the icon is made together with its button; null for
    // a button that shows Text.
    QIcon (*Icon)();
    // Shown as it stands, while Hint goes through Tr; null for a button that shows an icon.
    const char* Text;
    bool LinkCursor;
};

// Captions of the page "File", at (X, Y), or X behind the right edge of the caption After.
struct TCaptionRow {
    QLabel* TMain_Frm::*Field;
    const char* Name;
    const char* Text;
    // With After set, X is added to the width of that caption, not to its right edge. Label6 and
    // Label1 both have X 8, so Label1 starts exactly where Label6 ends; Hint_Lab has 14 against
    // Label7's 8, which leaves a gap of 6 pixels.
    int X;
    int Y;
    bool Bold;
    QLabel* TMain_Frm::*After;
};

void TMain_Frm::CreateControls() {
    ensurePolished();  // so that labels size themselves in their final font
    CreateLinkLabels();
    PC = Named(new QTabWidget(this), "PC", {7, 7, 481, 522});
    File_TS = Named(new QWidget(), "File_TS");
    PC->addTab(File_TS, Tr("File"));
    Dir_Pnl = Named(new QWidget(File_TS), "Dir_Pnl", {0, 0, 462, 494});

    CreateSpeedButtons();
    CreateFilePage();
    CreateProgressPanel();
    CreateResultPage();
    CreatePreviewPage();
    CreateOptionsPage();
    presenter_->SetControls(
        {CurFileName_Lab, Progress_Lab, ProgressBar, ResultFileNames_Memo, Stop_Chk});
    PopupMenu = Named(new QMenu(this), "PopupMenu");
    Open_MI = PopupMenu->addAction(Tr("Open"));
    Open_MI->setObjectName(QStringLiteral("Open_MI"));

    // Tab order of the page "File" and the page "Result".
    QWidget* const order[] = {DriveComboBox,     DirectoryListBox, FileListBox, SubFolders_Chk,
                              SearchPattern_Edt, NewText_Edt,      Execute_Btn, Mask_Edt};
    for (size_t i = 0; i + 1 < std::size(order); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
    NameForScreenReaders();

    // Past the described ones: the summary line under "&Execute" and the folder button.
    // "{$1}" goes into the new pattern: it comes right after it.
    QWidget::setTabOrder(NewText_Edt, Insert_Btn);
    QWidget::setTabOrder(Insert_Btn, Execute_Btn);
    QWidget::setTabOrder(Mask_Edt, PreviewSummary_Lab);
    QWidget::setTabOrder(PreviewSummary_Lab, OpenDir_Btn);
    QWidget::setTabOrder(ResultFileNames_Memo, Undo_Btn);
    QWidget::setTabOrder(Undo_Btn, Runs_Btn);
    QWidget::setTabOrder(Runs_Btn, Stop_Chk);
    QWidget::setTabOrder(Preview_Grid, PreviewWindow_Btn);
}

void TMain_Frm::NameForScreenReaders() {
    InstallLinesMemoAccessible();
    InstallComboAccessible();
    InstallPreviewGridAccessible();
    // Each caption names its field (and Alt with a caption's letter would go to it).
    Label6->setBuddy(SearchPattern_Edt);
    Label7->setBuddy(NewText_Edt);
    Label2->setBuddy(Mask_Edt);
    Label3->setBuddy(ResultFileNames_Memo);
    const auto name = [](QWidget* Widget, const QString& Name, const QString& Description = {}) {
        Widget->setAccessibleName(Name);
        if (!Description.isEmpty()) Widget->setAccessibleDescription(Description);
    };
    name(SearchPattern_Edt, Label6->text().trimmed(), Label1->text().trimmed());
    name(NewText_Edt, Label7->text().trimmed(), Hint_Lab->toolTip());
    name(Mask_Edt, Label2->text());
    name(ResultFileNames_Memo, Label3->text().trimmed());
    name(PC, Tr("Pages"));
    name(DriveComboBox, Tr("Drive"));
    name(DriveComboBox->view(), Tr("Mounted volumes"));
    name(DirectoryListBox, Tr("Folders"),
         Tr("The chosen folder and its subfolders; Enter opens a folder"));
    name(FileListBox, Tr("Files in the folder"));
    name(ProgressBar, Tr("Progress"));
    name(Preview_Grid, Tr("Preview"), Tr("What Execute would do to each entry"));
    name(PreviewSummary_Lab, Tr("Preview summary"), PreviewSummary_Lab->toolTip());
    name(CurFileName_Lab, Tr("Entry in hand"));
    name(Progress_Lab, Tr("Entries renamed"));
    // The buttons that show a picture, and the one that shows "{$1}": their hints.
    for (QToolButton* b : {OpenDir_Btn, HomePage_Btn, Email_Btn, Insert_Btn}) name(b, b->toolTip());
    name(URL_Lab, URL_Lab->text(), URL_Lab->toolTip());
}

// Puts the two lines of text under the tab widget, which ends at y = 7 + 522 = 529: the tagline
// takes 532 to 546 and the address 547 to 561, within the client height of 568.
void TMain_Frm::CreateLinkLabels() {
    URL_Lab = new TLinkLabel(kWebAddress, this);
    URL_Lab->setToolTip(Tr(kWebHint));
    QFont urlFont(QStringLiteral("Verdana"));
    urlFont.setPixelSize(12);
    urlFont.setUnderline(true);
    URL_Lab->setFont(urlFont);
    // The theme's link colour, readable on its window colour also in a dark theme. Only the label
    // itself: its tooltip keeps the tooltip colours.
    URL_Lab->setStyleSheet(QStringLiteral("QLabel#URL_Lab { color: palette(link); }"));
    URL_Lab->setCursor(Qt::PointingHandCursor);
    // Font and style sheet are set before this call because Caption measures the label with them.
    // Caption also gives the object name that the selector #URL_Lab matches, and does so before
    // polishing. The fixed height then overrides the measured one and keeps the width.
    Caption(URL_Lab, "URL_Lab", 0, 547)->setFixedHeight(14);
    Note_Lab = Caption(new QLabel(Tr(kTagline), this), "Note_Lab", 0, 532);
    Note_Lab->setFixedHeight(14);
}

void TMain_Frm::CreateSpeedButtons() {
    // clang-format off
    static const TSpeedButtonRow kSpeedButtons[] = {
        // field, name, hint, on the form, geometry;  icon, text, link cursor
        {&TMain_Frm::Email_Btn, "Email_Btn", QT_TRANSLATE_NOOP("Tavrix", "Email Support"), true, {462, 535, 26, 26},
         MailIcon, nullptr, true},
        {&TMain_Frm::HomePage_Btn, "HomePage_Btn", QT_TRANSLATE_NOOP("Tavrix", "Homepage of Tavrix"), true, {7, 535, 26, 26},
         HomeIcon, nullptr, true},
        {&TMain_Frm::OpenDir_Btn, "OpenDir_Btn", QT_TRANSLATE_NOOP("Tavrix", "Select Directory By Path"), false,
         {438, 8, 18, 18}, FolderIcon, nullptr, false},
        {&TMain_Frm::Insert_Btn, "Insert_Btn", QT_TRANSLATE_NOOP("Tavrix", "Insert {$1}"), false, {431, 333, 25, 17},
         nullptr, "{$1}", false},
    };
    // clang-format on
    for (const TSpeedButtonRow& row : kSpeedButtons) {
        auto* b = Named(new QToolButton(row.OnForm ? this : Dir_Pnl), row.Name, row.Geometry);
        b->setAutoRaise(true);  // flat
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(Tr(row.Hint));
        if (row.Icon != nullptr) b->setIcon(row.Icon());
        if (row.Text != nullptr) b->setText(QString::fromUtf8(row.Text));
        if (row.LinkCursor) b->setCursor(Qt::PointingHandCursor);
        this->*row.Field = b;
    }
    // A text button must be seen to be found: it keeps its frame. The keyboard reaches it too
    // (a click still leaves the focus where it is).
    Insert_Btn->setAutoRaise(false);
    Insert_Btn->setFocusPolicy(Qt::TabFocus);
    // As wide as its text, at the right end of its row.
    const int insert =
        std::max(Insert_Btn->width(), Insert_Btn->fontMetrics().horizontalAdvance("{$1}") + 10);
    Insert_Btn->setGeometry(456 - insert, Insert_Btn->y(), insert, Insert_Btn->height());
    // The folder button is the way to type a path: the keyboard reaches it too (after the
    // described tab stops; Ctrl+L opens it from anywhere, as in file managers).
    OpenDir_Btn->setFocusPolicy(Qt::TabFocus);
}

void TMain_Frm::CreateFilePage() {
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(11);
    static const TCaptionRow kCaptions[] = {
        {&TMain_Frm::Label6, "Label6", QT_TRANSLATE_NOOP("Tavrix", "Old Filename Pattern "), 8, 290,
         true, nullptr},
        {&TMain_Frm::Label1, "Label1", QT_TRANSLATE_NOOP("Tavrix", " (e.g.  *.txt, IMG*-*.JPG)"), 8,
         290, false, &TMain_Frm::Label6},
        {&TMain_Frm::Label7, "Label7", QT_TRANSLATE_NOOP("Tavrix", "New Filename Pattern"), 8, 335,
         true, nullptr},
        {&TMain_Frm::Hint_Lab, "Hint_Lab",
         QT_TRANSLATE_NOOP("Tavrix", "(e.g.   {$1}.ini,  IMG{$2}--{$1}.JPG   )"), 14, 335, false,
         &TMain_Frm::Label7},
        {&TMain_Frm::Label2, "Label2", QT_TRANSLATE_NOOP("Tavrix", "Filename Mask"), 8, 170, false,
         nullptr},
    };
    for (const TCaptionRow& row : kCaptions) {
        auto* label = new QLabel(Tr(row.Text), Dir_Pnl);
        if (row.Bold) label->setFont(bold);
        const int x = row.X + (row.After != nullptr ? (this->*row.After)->width() : 0);
        this->*row.Field = Caption(label, row.Name, x, row.Y);
    }
    Hint_Lab->setToolTip(
        Tr("You can also use {$1} to reference the text that the first '*' on behalf of. And use "
           "{$2} for the second and son."));

    DriveComboBox = Named(new TDriveComboBox(Dir_Pnl), "DriveComboBox", {8, 6, 424, 22});
    DirectoryListBox = Named(new TDirectoryListBox(Dir_Pnl), "DirectoryListBox", {8, 32, 448, 128});
    FileListBox = Named(new TFileListBox(Dir_Pnl), "FileListBox", {8, 192, 448, 92});
    DriveComboBox->SetDirList(DirectoryListBox);
    DirectoryListBox->SetFileList(FileListBox);
    DirectoryListBox->SetDriveBox(DriveComboBox);
    DriveComboBox->ShowVolumeOf(DirectoryListBox->Directory());
    FileListBox->SetDirectory(DirectoryListBox->DirectoryBytes());
    CreatePatternControls();
    CreatePickedControls();
}

// Needs Label2 at its final width, hence the call at the end of CreateFilePage.
void TMain_Frm::CreatePatternControls() {
    SubFolders_Chk = Named(new QCheckBox(Tr("Include Sub Folders"), Dir_Pnl), "SubFolders_Chk",
                           {316, 166, 140, 22});
    SearchPattern_Edt = Named(new QLineEdit(Dir_Pnl), "SearchPattern_Edt", {8, 307, 448, 22});
    NewText_Edt = Named(new QLineEdit(Dir_Pnl), "NewText_Edt", {8, 352, 448, 22});
    Execute_Btn = Named(new QPushButton(ExecuteIcon(), Tr("&Execute"), Dir_Pnl), "Execute_Btn");
    Execute_Btn->setIconSize(QSize(24, 24));
    Execute_Btn->setStyleSheet(
        QStringLiteral("QPushButton { padding-left: 12px; padding-right: 16px; }"));
    Execute_Btn->setGeometry(0, 382, 137, 40);
    // Starts 8 pixels behind the caption, which itself starts at 8. A caption 70 wide puts the
    // field at 86 to 236; up to a width of 150 it stays clear of SubFolders_Chk at 316.
    Mask_Edt = Named(new QLineEdit(QStringLiteral("*.*"), Dir_Pnl), "Mask_Edt",
                     {8 + Label2->width() + 8, 166, 150, 22});
}

void TMain_Frm::CreateProgressPanel() {
    Progress_Pnl = Named(new QWidget(File_TS), "Progress_Pnl", {0, 428, 462, 40});
    Progress_Pnl->hide();
    Progress_Lab = Caption(new QLabel(Tr("Progress"), Progress_Pnl), "Progress_Lab", 8, 2);
    Progress_Lab->resize(100, 16);
    CurFileName_Lab =
        Named(new QLabel(QStringLiteral("FileName"), Progress_Pnl), "CurFileName_Lab");
    CurFileName_Lab->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    CurFileName_Lab->setGeometry(462 - 8 - 345, 2, 345, 16);
    ProgressBar = Named(new TProgressBar(Progress_Pnl), "ProgressBar", {8, 22, 448, 16});
}

void TMain_Frm::CreateResultPage() {
    Result_TS = Named(new QWidget(), "Result_TS");
    PC->addTab(Result_TS, Tr("Result"));
    Label3 = Caption(new QLabel(Tr("File List "), Result_TS), "Label3", 8, 8);
    ResultFileNames_Memo = Named(new TLinesMemo(Result_TS), "ResultFileNames_Memo");
    ResultFileNames_Memo->setGeometry(8, 28, 458, 462);
    Stop_Chk = Named(new QCheckBox(Tr("Stop"), Result_TS), "Stop_Chk", {410, 4, 56, 22});
    // Enabled while the last run of this window can be taken back.
    Undo_Btn = Named(new QPushButton(Tr("&Undo"), Result_TS), "Undo_Btn", {330, 3, 72, 24});
    Undo_Btn->setEnabled(false);
    // Every journaled run, with an undo for each: beside Undo.
    Runs_Btn =
        Named(new QPushButton(Tr("&All runs\u2026"), Result_TS), "Runs_Btn", {238, 3, 88, 24});
    // From the right edge, each as wide as its text needs in the language shown.
    int right = 466;
    for (QWidget* w : std::initializer_list<QWidget*>{Stop_Chk, Undo_Btn, Runs_Btn}) {
        const int width = std::max(w->width(), w->sizeHint().width());
        w->setGeometry(right - width, w->y(), width, w->height());
        right -= width + (w == Stop_Chk ? 8 : 4);
    }
}

void TMain_Frm::CreatePreviewPage() {
    Preview_TS = Named(new QWidget(), "Preview_TS");
    PC->addTab(Preview_TS, Tr("Preview"));
    previewModel_ = new TPreviewModel(this);
    Preview_Grid =
        Named(new TPreviewGrid(previewModel_, Preview_TS), "Preview_Grid", {8, 8, 458, 454});
    Preview_Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Preview_Grid->setWordWrap(false);
    Preview_Grid->verticalHeader()->hide();
    // Fixed row heights and column widths: the view never measures 100,000 rows.
    Preview_Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Preview_Grid->verticalHeader()->setDefaultSectionSize(18);
    Preview_Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Preview_Grid->horizontalHeader()->setStretchLastSection(true);
    Preview_Grid->setColumnWidth(0, 150);
    Preview_Grid->setColumnWidth(1, 110);
    // Tab leaves the table (arrows move inside it): no keyboard trap.
    Preview_Grid->setTabKeyNavigation(false);
    PreviewProblem_Lab =
        Named(new QLabel(Preview_TS), "PreviewProblem_Lab", Preview_Grid->geometry());
    PreviewProblem_Lab->setWordWrap(true);
    PreviewProblem_Lab->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    PreviewProblem_Lab->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                                Qt::TextSelectableByKeyboard);
    PreviewProblem_Lab->setAccessibleName(Tr("Pattern error"));
    PreviewProblem_Lab->hide();
    // The same rows, in a window of their own that can be as large as the screen.
    PreviewWindow_Btn = Named(new QPushButton(Tr("Open in a &window"), Preview_TS),
                              "PreviewWindow_Btn", {306, 466, 160, 24});

    // Below the progress panel, which it never overlaps.
    PreviewSummary_Lab =
        Named(new TLinkLabel(QString(), File_TS), "PreviewSummary_Lab", {8, 468, 446, 28});
    // A warning and the counts make a long line, in German and French above all: it wraps.
    PreviewSummary_Lab->setWordWrap(true);
    PreviewSummary_Lab->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PreviewSummary_Lab->setCursor(Qt::PointingHandCursor);
    PreviewSummary_Lab->setToolTip(Tr("Show the preview in a window"));
    PreviewSummary_Lab->SetKeyboardReachable(true);
}

void TMain_Frm::CreateOptionsPage() {
    // A page of its own: the page "File" keeps every control where it was.
    // The page scrolls: the choice of entries and the tokens' list are more than the window's
    // height holds.
    auto* optionsScroll = Named(new QScrollArea(), "Options_Scroll");
    optionsScroll->setAccessibleName(Tr("Options"));
    optionsScroll->setFrameShape(QFrame::NoFrame);
    optionsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Options_TS = Named(new QWidget(), "Options_TS");
    Options_TS->setMinimumSize(460, 592);
    PC->addTab(optionsScroll, Tr("Options"));
    Extended_Chk =
        Named(new QCheckBox(Tr("E&xtended names: tokens in the new pattern"), Options_TS),
              "Extended_Chk", {8, 8, 450, 22});
    Regex_Chk = Named(new QCheckBox(Tr("Old pattern is a &regular expression"), Options_TS),
                      "Regex_Chk", {28, 34, 430, 22});
    CaseSensitive_Chk =
        Named(new QCheckBox(Tr("Regular expression matches letters in their &case"), Options_TS),
              "CaseSensitive_Chk", {28, 58, 430, 22});
    auto* startLabel =
        Named(new QLabel(Tr("Counter {#} &starts at"), Options_TS), "Start_Lab", {28, 88, 180, 22});
    Start_Spn = Named(new QSpinBox(Options_TS), "Start_Spn", {210, 88, 100, 22});
    auto* stepLabel = Named(new QLabel(Tr("S&tep"), Options_TS), "Step_Lab", {320, 88, 40, 22});
    Step_Spn = Named(new QSpinBox(Options_TS), "Step_Spn", {360, 88, 98, 22});
    for (QSpinBox* spin : {Start_Spn, Step_Spn}) spin->setRange(-999'999'999, 999'999'999);
    Start_Spn->setValue(1);
    Step_Spn->setValue(1);
    startLabel->setBuddy(Start_Spn);
    stepLabel->setBuddy(Step_Spn);
    auto* sortLabel = Named(new QLabel(Tr("&Number in each folder by"), Options_TS), "Sort_Lab",
                            {28, 116, 180, 22});
    Sort_Cmb = Named(new QComboBox(Options_TS), "Sort_Cmb", {210, 116, 150, 22});
    // In the order of TSortKey.
    Sort_Cmb->addItems({Tr("Name"), Tr("Modification time"), Tr("Size"), Tr("Capture date")});
    sortLabel->setBuddy(Sort_Cmb);
    Descending_Chk =
        Named(new QCheckBox(Tr("&Descending"), Options_TS), "Descending_Chk", {368, 116, 90, 22});
    PerFolder_Chk = Named(new QCheckBox(Tr("Count again in each &folder"), Options_TS),
                          "PerFolder_Chk", {28, 142, 430, 22});
    // The captions of the two rows in full, in every language: the fields start after the
    // longer one, and the row's last control keeps to the page.
    const int captions =
        std::max({180, startLabel->sizeHint().width() + 6, sortLabel->sizeHint().width() + 6});
    const int field = 28 + captions + 2;
    startLabel->setGeometry(28, 88, captions, 22);
    sortLabel->setGeometry(28, 116, captions, 22);
    const int right = 458;
    const int stepWidth = stepLabel->sizeHint().width() + 4;
    const int spin = std::min(100, (right - field - 10 - stepWidth) / 2);
    Start_Spn->setGeometry(field, 88, spin, 22);
    stepLabel->setGeometry(field + spin + 10, 88, stepWidth, 22);
    Step_Spn->setGeometry(field + spin + 10 + stepWidth, 88,
                          right - (field + spin + 10 + stepWidth), 22);
    const int descending = Descending_Chk->sizeHint().width();
    Sort_Cmb->setGeometry(field, 116, std::min(150, right - field - 8 - descending), 22);
    Descending_Chk->setGeometry(Sort_Cmb->geometry().right() + 9, 116, descending, 22);
    // Which entries are renamed: in every mode, as the command line's --files-only,
    // --folders-only, --max-depth, --hidden and --exclude.
    auto* kindsLabel = Named(new QLabel(Tr("Rena&me"), Options_TS), "Kinds_Lab", {8, 176, 120, 22});
    Kinds_Cmb = Named(new QComboBox(Options_TS), "Kinds_Cmb", {130, 176, 150, 22});
    Kinds_Cmb->addItems({Tr("Files and folders"), Tr("Files only"), Tr("Folders only")});
    kindsLabel->setBuddy(Kinds_Cmb);
    auto* depthLabel = Named(new QLabel(Tr("Subfolders at most &levels deep"), Options_TS),
                             "MaxDepth_Lab", {8, 204, 120, 22});
    MaxDepth_Spn = Named(new QSpinBox(Options_TS), "MaxDepth_Spn", {130, 204, 150, 22});
    MaxDepth_Spn->setRange(-1, 1'000'000);
    MaxDepth_Spn->setValue(-1);
    MaxDepth_Spn->setSpecialValueText(Tr("no limit"));
    depthLabel->setBuddy(MaxDepth_Spn);
    Hidden_Chk = Named(new QCheckBox(Tr("Subfolders include &hidden ones"), Options_TS),
                       "Hidden_Chk", {8, 232, 450, 22});
    auto* excludeLabel = Named(new QLabel(Tr("Leave al&one (; between patterns)"), Options_TS),
                               "Exclude_Lab", {8, 260, 120, 22});
    Exclude_Edt = Named(new QLineEdit(Options_TS), "Exclude_Edt", {130, 260, 328, 22});
    Exclude_Edt->setPlaceholderText(Tr("*.tmp; .git"));
    excludeLabel->setBuddy(Exclude_Edt);
    {
        const int caption =
            std::max({120, kindsLabel->sizeHint().width() + 6, depthLabel->sizeHint().width() + 6,
                      excludeLabel->sizeHint().width() + 6});
        const int at = 8 + caption + 2;
        for (QLabel* l : {kindsLabel, depthLabel, excludeLabel})
            l->setGeometry(8, l->y(), caption, 22);
        const int width = std::min(200, 458 - at);
        Kinds_Cmb->setGeometry(at, 176, width, 22);
        MaxDepth_Spn->setGeometry(at, 204, width, 22);
        Exclude_Edt->setGeometry(at, 260, 458 - at, 22);
    }
    Kinds_Cmb->setAccessibleName(kindsLabel->text().remove(QLatin1Char('&')));
    Kinds_Cmb->view()->setAccessibleName(Tr("Entries"));
    MaxDepth_Spn->setAccessibleName(depthLabel->text().remove(QLatin1Char('&')));
    Exclude_Edt->setAccessibleName(excludeLabel->text().remove(QLatin1Char('&')));
    Tokens_Lab = Named(new QLabel(Options_TS), "Tokens_Lab", {8, 290, 456, 300});
    Tokens_Lab->setWordWrap(true);
    Tokens_Lab->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    Tokens_Lab->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Tokens_Lab->setTextFormat(Qt::RichText);
    Tokens_Lab->setText(KeepTokensWhole(
        Tr("Tokens of the new pattern, with an example each:\n"
           "{$1}, {$2}, \u2026  what each * (each group) matched: *-* \u2192 {$2}-{$1}\n"
           "{$0}  the whole match;  {$name}  a named group of a regular expression\n"
           "{$1:upper}, {$1:lower}, {$1:title}  in other case: *.JPG \u2192 {$1:title}.jpg\n"
           "{#}, {#:3}  the entry's number, 3 digits: img* \u2192 photo_{#:3}\n"
           "{mtime}, {mtime:%Y-%m}  the modification time (strftime)\n"
           "{date}, {date:%Y-%m-%d}  a photo's or video's capture date: {date}_{#:3}.jpg\n"
           "{size} {ext} {stem} {parent} {uuid}  bytes, extension, name before it, folder, "
           "random id: {stem}-{size}.{ext}\n"
           "{exif:KEY}  any photo tag: {exif:Exif.Image.Model}_{#}.jpg\n"
           "{tag:artist}, :album, :title, :track, :year, :genre  a song's tags: "
           "{tag:track:2} {tag:title}.mp3\n"
           "{pdf:title}, {pdf:author}, {pdf:pages}  a PDF's: {pdf:author} - {pdf:title}.pdf\n"
           "{hash:sha256}, {hash:md5}, {hash:xxh64}  the content's hash: {hash:md5:8}_{$0}\n"
           "{{ and }}  a brace.\n"
           "Without extended names, the patterns mean what the page File says.")));
    Tokens_Lab->setAccessibleName(Tr("Tokens of the new pattern"));
    Sort_Cmb->setAccessibleName(sortLabel->text().remove(QLatin1Char('&')));
    Sort_Cmb->view()->setAccessibleName(Tr("Orders"));
    Start_Spn->setAccessibleName(startLabel->text().remove(QLatin1Char('&')));
    Step_Spn->setAccessibleName(stepLabel->text().remove(QLatin1Char('&')));
    const auto enable = [this](bool On) {
        for (QWidget* w :
             std::initializer_list<QWidget*>{Regex_Chk, CaseSensitive_Chk, Start_Spn, Step_Spn,
                                             Sort_Cmb, Descending_Chk, PerFolder_Chk})
            w->setEnabled(On);
    };
    enable(false);
    connect(Extended_Chk, &QCheckBox::toggled, this, enable);
    CreateRulesAndPresets();
    optionsScroll->setWidget(Options_TS);
    for (QWidget* w : {static_cast<QWidget*>(optionsScroll), optionsScroll->viewport(), Options_TS})
        w->setAccessibleName(Tr("Options"));
}

}  // namespace tavrix
