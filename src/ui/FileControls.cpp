#include "FileControls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QStyle>
#include <algorithm>
#include <stdexcept>

#include "platform/FileSystem.h"

namespace tavrix {

TDirectoryListBox::TDirectoryListBox(QWidget* Parent) : QListWidget(Parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const QString path = item->data(Qt::UserRole).toString();
        if (path != directory_) {
            try {
                SetDirectory(path);
            } catch (const std::exception&) {
                Reload();  // the folder went away meanwhile: show what is there now
            }
        }
    });
    directory_ = QDir::cleanPath(QDir::currentPath());
    Reload();
}

QString TDirectoryListBox::Drive() const {
    return QStorageInfo(directory_).rootPath();
}

void TDirectoryListBox::SetDirectory(const QString& Path) {
    const QFileInfo info(Path);
    if (!info.exists() || !info.isDir() || !info.isExecutable() || !QDir(Path).isReadable())
        throw std::runtime_error(("Cannot open the folder \"" + Path + "\".").toStdString());
    directory_ = QDir::cleanPath(info.absoluteFilePath());
    Reload();
    if (fileList_ != nullptr) fileList_->SetDirectory(directory_);
    if (driveBox_ != nullptr) driveBox_->ShowVolumeOf(directory_);
}

void TDirectoryListBox::Reload() {
    clear();
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    // The path down to the chosen folder.
    QStringList parts = directory_.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = QStringLiteral("/");
    auto* rootItem = new QListWidgetItem(open, QStringLiteral("/"), this);
    rootItem->setData(Qt::UserRole, path);
    QListWidgetItem* current = rootItem;
    int depth = 1;
    for (const QString& part : parts) {
        path = path == QStringLiteral("/") ? path + part : path + QLatin1Char('/') + part;
        auto* item = new QListWidgetItem(open, QString(depth * 3, QLatin1Char(' ')) + part, this);
        item->setData(Qt::UserRole, path);
        current = item;
        ++depth;
    }
    // Its subfolders.
    QDir dir(directory_);
    dir.setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    for (const QString& name : dir.entryList()) {
        auto* item = new QListWidgetItem(closed, QString(depth * 3, QLatin1Char(' ')) + name, this);
        item->setData(Qt::UserRole, dir.filePath(name));
    }
    setCurrentItem(current);
    scrollToItem(current, QAbstractItemView::PositionAtCenter);
}

TDriveComboBox::TDriveComboBox(QWidget* Parent) : QComboBox(Parent) {
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady()) continue;
        const QString root = volume.rootPath();
        if (findData(root) >= 0) continue;
        QString label = root;
        if (!volume.displayName().isEmpty() && volume.displayName() != root)
            label += QStringLiteral("  [") + volume.displayName() + QStringLiteral("]");
        addItem(label, root);
    }
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (updating_ || dirList_ == nullptr || index < 0) return;
        const QString root = itemData(index).toString();
        if (QStorageInfo(dirList_->Directory()).rootPath() != root) dirList_->SetDirectory(root);
    });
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

TFileListBox::TFileListBox(QWidget* Parent) : QListWidget(Parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

void TFileListBox::SetMask(const QString& Mask) {
    mask_ = Mask;
    Reload();
}

void TFileListBox::SetDirectory(const QString& Folder) {
    folder_ = Folder;
    Reload();
}

void TFileListBox::Reload() {
    clear();
    if (folder_.isEmpty()) return;
    std::vector<QRegularExpression> filters;
    for (const QString& part : mask_.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        if (p.isEmpty()) continue;
        filters.emplace_back(QRegularExpression::wildcardToRegularExpression(
                                 p == QStringLiteral("*.*") ? QStringLiteral("*") : p),
                             QRegularExpression::CaseInsensitiveOption);
    }
    if (filters.empty()) return;
    // The listing alone tells files from folders, so a folder of 100,000 files lists quickly.
    QStringList names;
    TSearchRec rec;
    int result = 0;
    const std::string path = QFile::encodeName(folder_).toStdString() + "/*";
    const auto listing =
        RealFileSystem().FindFirst(path, faAnyFile & ~(faDirectory | faHidden), false, rec, result);
    for (; result == 0; result = listing->FindNext(rec)) {
        const QString name =
            QString::fromUtf8(rec.Name.data(), static_cast<qsizetype>(rec.Name.size()));
        for (const QRegularExpression& re : filters) {
            if (re.match(name).hasMatch()) {
                names.append(name);
                break;
            }
        }
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    addItems(names);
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
