#include "icon_open_dialog.h"

#include <bitloom/file_names.h>
#include <bitloom/viewer_files.h>
#include <bitloom/viewer_texts.h>

#include <QAction>
#include <QByteArray>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QStyle>
#include <QToolButton>

#include <system_error>

namespace bitloom {

namespace fs = std::filesystem;

namespace {

// Where a list entry keeps its file name's bytes, and whether it is a folder.
constexpr int kNameRole = Qt::UserRole;
constexpr int kFolderRole = Qt::UserRole + 1;

QString Shown(ViewerText text) {
    return QString::fromUtf8(Text(text));
}

// A path as the user reads it; bytes that are not UTF-8 show as U+FFFD.
QString PathText(const fs::path& path) {
    return QDir::toNativeSeparators(QString::fromUtf8(files::TextFromPath(path)));
}

// Absolute, without "." and "..", and without a closing separator except the root's.
fs::path Normalized(const fs::path& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error).lexically_normal();
    if (!absolute.has_filename() && absolute.has_relative_path()) {
        absolute = absolute.parent_path();
    }
    return absolute;
}

// A typed name: a full path, a path from the home folder ("~/..."), or a name in folder.
fs::path TypedPath(const QString& text, const fs::path& folder) {
    QString expanded = text;
    if (text == QLatin1String("~") || text.startsWith(QLatin1String("~/"))) {
        expanded = QDir::homePath() + text.mid(1);
    }
    const fs::path typed = files::PathFromText(expanded.toStdString());
    return typed.is_absolute() ? typed : folder / typed;
}

fs::path EntryName(const QListWidgetItem& item) {
    return files::PathFromText(item.data(kNameRole).toByteArray().toStdString());
}

bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

}  // namespace

IconOpenDialog::IconOpenDialog(QWidget* owner, const QString& title, const QString& filter,
                               const fs::path& folder, ListedFiles files)
    : QDialog(owner),
      files_(files),
      folderLine_(new QLineEdit(this)),
      upButton_(new QToolButton(this)),
      entries_(new QListWidget(this)),
      nameLine_(new QLineEdit(this)),
      filterBox_(new QComboBox(this)),
      showHidden_(new QAction(Shown(ViewerText::OpenHiddenCommand), this)) {
    setWindowTitle(title);
    folderLine_->setObjectName(QStringLiteral("folderLine"));
    upButton_->setObjectName(QStringLiteral("upButton"));
    entries_->setObjectName(QStringLiteral("entryList"));
    nameLine_->setObjectName(QStringLiteral("nameLine"));
    filterBox_->setObjectName(QStringLiteral("filterBox"));
    showHidden_->setObjectName(QStringLiteral("showHiddenAction"));

    auto* up = new QAction(style()->standardIcon(QStyle::SP_FileDialogToParent),
                           Shown(ViewerText::OpenUpTip), this);
    up->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    upButton_->setDefaultAction(up);
    connect(up, &QAction::triggered, this, &IconOpenDialog::GoUp);

    // The one type the dialog opens; the list shows folders and the files of that type.
    filterBox_->addItem(filter);

    showHidden_->setCheckable(true);
    showHidden_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    entries_->setContextMenuPolicy(Qt::ActionsContextMenu);
    entries_->addAction(showHidden_);
    addAction(showHidden_);
    connect(showHidden_, &QAction::toggled, this, &IconOpenDialog::Relist);

    connect(folderLine_, &QLineEdit::returnPressed, this, &IconOpenDialog::GoToTypedFolder);
    connect(entries_, &QListWidget::itemDoubleClicked, this, &IconOpenDialog::EntryChosen);
    connect(entries_, &QListWidget::currentItemChanged, this, &IconOpenDialog::CurrentEntryChanged);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &IconOpenDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    const auto addLabel = [&](ViewerText text, QWidget* buddy, int row) {
        auto* label = new QLabel(Shown(text), this);
        label->setBuddy(buddy);
        grid->addWidget(label, row, 0);
    };
    addLabel(ViewerText::OpenFolderLabel, folderLine_, 0);
    grid->addWidget(folderLine_, 0, 1);
    grid->addWidget(upButton_, 0, 2);
    grid->addWidget(entries_, 1, 0, 1, 3);
    addLabel(ViewerText::OpenNameLabel, nameLine_, 2);
    grid->addWidget(nameLine_, 2, 1, 1, 2);
    addLabel(ViewerText::OpenTypeLabel, filterBox_, 3);
    grid->addWidget(filterBox_, 3, 1, 1, 2);
    grid->addWidget(buttons, 4, 0, 1, 3);
    resize(560, 400);

    const fs::path start = folder.empty() ? fs::path(".") : folder;
    ShowFolder(IsFolder(start) ? Normalized(start) : Normalized("."));
    nameLine_->setFocus();
}

void IconOpenDialog::ShowFolder(const fs::path& folder) {
    folder_ = folder;
    folderLine_->setText(PathText(folder_));
    upButton_->defaultAction()->setEnabled(folder_.has_relative_path());
    nameLine_->clear();
    Relist();
}

void IconOpenDialog::Relist() {
    entries_->clear();
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const FolderEntry& entry : OpenableEntriesOf(folder_, showHidden_->isChecked(), files_)) {
        auto* item = new QListWidgetItem(entry.isFolder ? folderIcon : fileIcon,
                                         QString::fromStdString(DisplayName(entry.name)), entries_);
        item->setData(kNameRole, QByteArray::fromStdString(files::TextFromPath(entry.name)));
        item->setData(kFolderRole, entry.isFolder);
    }
}

void IconOpenDialog::GoUp() {
    if (folder_.has_relative_path()) ShowFolder(folder_.parent_path());
}

void IconOpenDialog::GoToTypedFolder() {
    const QString typed = folderLine_->text();
    // The line shows U+FFFD for bytes that are not UTF-8: unchanged, it stays where it is.
    if (typed == PathText(folder_)) return;
    const fs::path folder = TypedPath(typed, folder_);
    if (IsFolder(folder)) {
        ShowFolder(Normalized(folder));
        return;
    }
    QMessageBox::warning(this, windowTitle(),
                         Shown(ViewerText::MissingFolder).arg(PathText(Normalized(folder))));
    folderLine_->setText(PathText(folder_));
}

void IconOpenDialog::CurrentEntryChanged(QListWidgetItem* item) {
    if (item != nullptr) nameLine_->setText(item->text());
}

void IconOpenDialog::EntryChosen(QListWidgetItem* item) {
    if (item == nullptr) return;
    nameLine_->setText(item->text());
    Choose(folder_ / EntryName(*item));
}

fs::path IconOpenDialog::NamedPath() const {
    const QListWidgetItem* item = entries_->currentItem();
    // The entry's own bytes, which the name shown may not carry.
    if (item != nullptr && item->text() == nameLine_->text()) return folder_ / EntryName(*item);
    return TypedPath(nameLine_->text(), folder_);
}

void IconOpenDialog::accept() {
    // Return in the folder line goes to that folder, which the line has done.
    if (folderLine_->hasFocus()) return;
    if (nameLine_->text().isEmpty()) return;
    Choose(NamedPath());
}

void IconOpenDialog::Choose(const fs::path& path) {
    if (IsFolder(path)) {
        ShowFolder(Normalized(path));
        return;
    }
    const fs::path file = Normalized(path);
    // The file may be missing (the reader reports that), its folder may not: say so in front
    // of the dialog and let the user choose again.
    if (!IsFolder(file.parent_path())) {
        QMessageBox::warning(this, windowTitle(),
                             Shown(ViewerText::MissingFolder).arg(PathText(file)));
        return;
    }
    chosen_ = file;
    QDialog::accept();
}

}  // namespace bitloom
