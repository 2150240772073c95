#include "FileControls.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <vector>

#include "Bytes.h"
#include "Tr.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"

namespace tavrix {

namespace {

constexpr int kIndentRole = Qt::UserRole + 1;  // how far a line of the tree is indented (pixels)
constexpr int kIndentStep = 12;

// Draws each line of the folder tree, icon and name together, moved right by its indent.
class TIndentDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override {
        QStyleOptionViewItem moved(Option);
        moved.rect.adjust(Index.data(kIndentRole).toInt(), 0, 0, 0);
        // The style's focus frame is a faint dotted line (1.7:1 on white); the line with the
        // focus gets a frame in the colour of its text instead, as plain to see as the text.
        const bool focus = (moved.state & QStyle::State_HasFocus) != 0;
        moved.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(Painter, moved, Index);
        if (!focus) return;
        const bool selected = (moved.state & QStyle::State_Selected) != 0;
        Painter->save();
        Painter->setPen(
            QPen(Option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text), 1,
                 Qt::DashLine));
        Painter->drawRect(moved.rect.adjusted(0, 0, -1, -1));
        Painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
        return QStyledItemDelegate::sizeHint(Option, Index) +
               QSize(Index.data(kIndentRole).toInt(), 0);
    }
};

// Name (bytes) folded to ignore case, as bytes that sort in the order of the folded text.
// Names in plain ASCII, the usual case, are folded without a detour through text.
std::string FoldedKey(const std::string& Name) {
    std::string key = Name;
    for (char& c : key) {
        if (static_cast<unsigned char>(c) >= 0x80) return Bytes(Display(Name).toCaseFolded());
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// Sorts names (bytes) by name ignoring case; names that differ only in case, by their bytes.
// Each name is folded once, and the sort compares bytes. The sort goes in steps (blocks, then
// merges of blocks) and gives up between two steps when a stop is requested: a listing that is no
// longer wanted never keeps the window waiting for it. False when it gave up.
bool SortByName(std::vector<std::string>& Names, std::stop_token Stop) {
    using Keyed = std::pair<std::string, std::string>;  // folded, name
    const auto before = [](const Keyed& a, const Keyed& b) {
        const int c = a.first.compare(b.first);
        return c != 0 ? c < 0 : a.second < b.second;
    };
    constexpr size_t kStep = 4096;
    std::vector<Keyed> keyed;
    keyed.reserve(Names.size());
    for (size_t i = 0; i < Names.size(); ++i) {
        if (i % kStep == 0 && Stop.stop_requested()) return false;
        keyed.emplace_back(FoldedKey(Names[i]), std::move(Names[i]));
    }
    const size_t n = keyed.size();
    for (size_t lo = 0; lo < n; lo += kStep) {
        if (Stop.stop_requested()) return false;
        std::sort(keyed.begin() + lo, keyed.begin() + std::min(n, lo + kStep), before);
    }
    for (size_t width = kStep; width < n; width *= 2) {
        for (size_t lo = 0; lo + width < n; lo += 2 * width) {
            if (Stop.stop_requested()) return false;
            std::inplace_merge(keyed.begin() + lo, keyed.begin() + lo + width,
                               keyed.begin() + std::min(n, lo + 2 * width), before);
        }
    }
    for (size_t i = 0; i < n; ++i) Names[i] = std::move(keyed[i].second);
    return true;
}

// The subfolders of Folder (bytes), hidden ones too, sorted by name ignoring case; runs in a
// worker thread, and gives up early (with what it has) when a stop is requested on Cancel.
std::vector<std::string> Subfolders(const std::string& Folder, std::stop_token Cancel) {
    std::vector<std::string> names;
    TSearchRec rec;
    std::error_code result;
    const auto listing =
        RealFileSystem().FindFirst(WithTrailingSlash(Folder) + "*", faAnyFile, false, rec, result);
    for (; !result && !Cancel.stop_requested(); result = listing->FindNext(rec))
        if ((rec.Attr & faDirectory) && !IsDotOrDotDot(rec.Name)) names.push_back(rec.Name);
    if (!SortByName(names, Cancel)) return {};
    return names;
}

// The files of Folder (bytes) that are neither folders nor hidden and whose names match Mask
// ("*.txt;*.jpg"), sorted by name ignoring case; runs in a worker thread, and gives up early
// when a stop is requested on Cancel.
TNameList ListFiles(const std::string& Folder, const QString& Mask, std::stop_token Cancel) {
    std::vector<QRegularExpression> filters;
    for (const QString& part : Mask.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        if (p.isEmpty()) continue;
        filters.emplace_back(QRegularExpression::wildcardToRegularExpression(
                                 p == QStringLiteral("*.*") ? QStringLiteral("*") : p),
                             QRegularExpression::CaseInsensitiveOption);
    }
    if (filters.empty()) return {};
    // "*" (and "*.*") lets every name through: no need to match each one.
    const bool everything = std::any_of(filters.begin(), filters.end(), [](const auto& re) {
        return re.pattern() == QRegularExpression::wildcardToRegularExpression(QStringLiteral("*"));
    });
    const auto matches = [&filters](const QString& name) {
        return std::any_of(filters.begin(), filters.end(),
                           [&](const QRegularExpression& re) { return re.match(name).hasMatch(); });
    };
    // The listing alone tells files from folders, so a folder of 100,000 files lists quickly.
    TNameList names;
    TSearchRec rec;
    std::error_code result;
    const auto listing = RealFileSystem().FindFirst(
        WithTrailingSlash(Folder) + "*", faAnyFile & ~(faDirectory | faHidden), false, rec, result);
    for (; !result && !Cancel.stop_requested(); result = listing->FindNext(rec)) {
        if (everything || matches(Display(rec.Name))) names.Add(rec.Name);
    }
    if (Cancel.stop_requested() || !names.Sort(Cancel)) return {};
    return names;
}

// Why a folder cannot be opened, in words for the message box.
QString WhyNot(const std::error_code& Error) {
    if (Error == std::errc::no_such_file_or_directory) return Tr("there is no such folder");
    if (Error == std::errc::not_a_directory) return Tr("it is not a folder");
    if (Error == std::errc::permission_denied) return Tr("you have no permission to read it");
    return QString::fromLocal8Bit(Error.message());
}

// Empty when Folder (bytes) is a folder whose entries can be listed; otherwise why not.
QString ListProblem(const std::string& Folder) {
    TSearchRec rec;
    if (const std::error_code err = RealFileSystem().StatEntry(WithTrailingSlash(Folder), rec))
        return WhyNot(err);
    if ((rec.Attr & faDirectory) == 0)
        return WhyNot(std::make_error_code(std::errc::not_a_directory));
    std::error_code result;
    RealFileSystem().FindFirst(WithTrailingSlash(Folder) + "*", faAnyFile, false, rec, result);
    return !result || AtEnd(result) ? QString() : WhyNot(result);
}

}  // namespace

TDirectoryListBox::TDirectoryListBox(QWidget* Parent) : QListWidget(Parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setItemDelegate(new TIndentDelegate(this));
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const std::string path = item->data(Qt::UserRole).toByteArray().toStdString();
        if (path == directory_) return;
        try {
            SetDirectoryBytes(path);
        } catch (const std::exception& e) {
            Reload();  // it may have gone away meanwhile: show what is there now
            emit EnterFailed(QString::fromUtf8(e.what()));
        }
    });
    directory_ = AbsoluteCleanPath(".");
    Reload();
}

QString TDirectoryListBox::Directory() const {
    return Display(directory_);
}

QString TDirectoryListBox::Drive() const {
    return QStorageInfo(Directory()).rootPath();
}

QItemSelectionModel::SelectionFlags TDirectoryListBox::selectionCommand(const QModelIndex&,
                                                                        const QEvent*) const {
    // The highlight always marks the chosen folder: clicks and keys move only the focus.
    return QItemSelectionModel::NoUpdate;
}

void TDirectoryListBox::SetDirectory(const QString& Path) {
    SetDirectoryBytes(QFile::encodeName(Path).toStdString());
}

void TDirectoryListBox::SetDirectoryBytes(const std::string& Path) {
    const std::string folder = AbsoluteCleanPath(Path);
    const QString problem = Path.empty()
                                ? WhyNot(std::make_error_code(std::errc::no_such_file_or_directory))
                                : ListProblem(folder);
    if (!problem.isEmpty())
        throw std::runtime_error(
            Bytes(Tr("Cannot open the folder \"%1\": %2.").arg(Display(Path), problem)));
    directory_ = folder;
    Reload();
    if (fileList_ != nullptr) fileList_->SetDirectory(directory_);
    if (driveBox_ != nullptr) driveBox_->ShowVolumeOf(Directory());
    emit DirectoryChanged();
}

void TDirectoryListBox::Refresh() {
    Reload();
    if (fileList_ != nullptr) fileList_->Refresh();
}

void TDirectoryListBox::Reload() {
    clear();
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const auto add = [this](const QIcon& icon, int depth, const std::string& name,
                            const std::string& path) {
        auto* item = new QListWidgetItem(icon, DisplayName(name), this);
        item->setData(Qt::UserRole, QByteArray::fromStdString(path));
        item->setData(kIndentRole, depth * kIndentStep);
        return item;
    };
    // The path down to the chosen folder.
    QListWidgetItem* current = add(open, 0, "/", "/");
    std::string path;
    int depth = 1;
    for (size_t begin = 1; begin < directory_.size();) {
        size_t end = directory_.find('/', begin);
        if (end == std::string::npos) end = directory_.size();
        path = directory_.substr(0, end);
        current = add(open, depth++, directory_.substr(begin, end - begin), path);
        begin = end + 1;
    }
    setCurrentItem(current);
    current->setSelected(true);
    // Its subfolders, once listed.
    lister_.Start(
        [folder = directory_](std::stop_token cancel) { return Subfolders(folder, cancel); },
        [this, add, closed, depth, current](std::vector<std::string> names) {
            setUpdatesEnabled(false);
            for (const std::string& name : names)
                add(closed, depth, name, WithTrailingSlash(directory_) + name);
            setUpdatesEnabled(true);
            scrollToItem(current, QAbstractItemView::PositionAtCenter);
            emit Listed();
        });
    scrollToItem(current, QAbstractItemView::PositionAtCenter);
}

TDriveComboBox::TDriveComboBox(QWidget* Parent) : QComboBox(Parent) {
    Refill();
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (updating_ || dirList_ == nullptr || index < 0) return;
        const QString root = itemData(index).toString();
        if (QStorageInfo(dirList_->Directory()).rootPath() != root) dirList_->SetDirectory(root);
    });
}

void TDriveComboBox::showPopup() {
    // Volumes come and go (a stick, a network share): list what is mounted now.
    const QString shown = currentData().toString();
    updating_ = true;
    clear();
    Refill();
    const int index = findData(shown);
    if (index >= 0) {
        setCurrentIndex(index);
    } else if (!shown.isEmpty()) {
        addItem(shown, shown);
        setCurrentIndex(count() - 1);
    }
    updating_ = false;
    QComboBox::showPopup();
}

void TDriveComboBox::Refill() {
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady()) continue;
        const QString root = volume.rootPath();
        if (findData(root) >= 0) continue;
        QString label = root;
        if (!volume.displayName().isEmpty() && volume.displayName() != root)
            label += QStringLiteral("  [") + volume.displayName() + QStringLiteral("]");
        addItem(label, root);
    }
}

void TDriveComboBox::ShowVolumeOf(const QString& Path) {
    const QString root = QStorageInfo(Path).rootPath();
    int index = findData(root);
    updating_ = true;
    if (index < 0) {
        addItem(root, root);
        index = count() - 1;
    }
    setCurrentIndex(index);
    updating_ = false;
}

TFileListBox::TFileListBox(QWidget* Parent) : QListView(Parent), names_(new TNameListModel(this)) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    // The lines are laid out a batch at a turn of the event loop: laying out a million names at
    // once holds the window some 50 ms, a batch well under one.
    setLayoutMode(QListView::Batched);
    setBatchSize(kLayoutBatch);
    setModel(names_);
    ApplyColours();
}

void TFileListBox::ApplyColours() {
    // Pale yellow with black names in a light theme; in a dark one a dark tint of the same
    // yellow with light names. A fixed background always comes with a fixed text colour.
    const bool dark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    const QString sheet = dark
                              ? QStringLiteral("QListView { background: #3b3923; color: #f4f1d6; }")
                              : QStringLiteral("QListView { background: #ffffe1; color: black; }");
    if (styleSheet() != sheet) setStyleSheet(sheet);
}

void TFileListBox::changeEvent(QEvent* Event) {
    QListView::changeEvent(Event);
    if (Event->type() == QEvent::ApplicationPaletteChange || Event->type() == QEvent::PaletteChange)
        ApplyColours();
}

int TFileListBox::count() const {
    return names_->rowCount();
}

QString TFileListBox::Text(int Row) const {
    return names_->data(names_->index(Row), Qt::DisplayRole).toString();
}

void TFileListBox::SetMask(const QString& Mask) {
    mask_ = Mask;
    Reload();
}

void TFileListBox::SetDirectory(const std::string& Folder) {
    folder_ = Folder;
    ShowNames({});  // another folder's names would mislead while this one is listed
    Reload();
}

void TFileListBox::ShowNames(TNameList Names) {
    // The names shown until now are freed aside (TNameListModel::SetNames).
    names_->SetNames(std::move(Names));
}

void TFileListBox::Reload() {
    if (folder_.empty()) {
        lister_.Cancel();
        ShowNames({});
        return;
    }
    lister_.Start([folder = folder_, mask = mask_](
                      std::stop_token cancel) { return ListFiles(folder, mask, cancel); },
                  [this](TNameList names) {
                      ShowNames(std::move(names));
                      emit Listed();
                  });
}

TProgressBar::TProgressBar(QWidget* Parent) : QProgressBar(Parent) {
    setTextVisible(false);
    setMinimum(0);
    Show();
}

void TProgressBar::SetMax(int Value) {
    max_ = Value;
    Show();
}

void TProgressBar::SetPosition(int Value) {
    position_ = Value;
    Show();
}

void TProgressBar::Show() {
    const int shownMax = max_ > 0 ? max_ : 1;
    const int shownValue = max_ > 0 ? std::clamp(position_, 0, max_) : 0;
    if (maximum() != shownMax) setMaximum(shownMax);
    if (value() != shownValue) setValue(shownValue);
}

}  // namespace tavrix
