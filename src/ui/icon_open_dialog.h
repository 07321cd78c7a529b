// The dialog that picks an icon file (or a palette file) to open. It lists a folder by the
// bytes of its names:
// Qt's own file dialog leaves out names that are not in the system's encoding, such as the
// Latin-1 names of icons unpacked from old archives. Here such a name is listed (shown with
// U+FFFD where its bytes are not UTF-8) and opened by its own bytes.
#pragma once

#include <bitloom/viewer_files.h>

#include <QDialog>
#include <QString>

#include <filesystem>
#include <optional>

class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QToolButton;

namespace bitloom {

class IconOpenDialog : public QDialog {
    Q_OBJECT

public:
    // Lists folder, or the current folder when that is empty or no folder, with its files of
    // the kind given.
    IconOpenDialog(QWidget* owner, const QString& title, const QString& filter,
                   const std::filesystem::path& folder, ListedFiles files = ListedFiles::Icons);

    // The folder listed, absolute.
    const std::filesystem::path& Folder() const { return folder_; }
    // Lists another folder, which must exist; the name field is emptied.
    void ShowFolder(const std::filesystem::path& folder);
    // The file chosen, once the dialog is accepted: its exact bytes. It need not exist; its
    // folder does.
    const std::optional<std::filesystem::path>& Chosen() const { return chosen_; }

    // Open: a chosen folder is entered, a file is chosen. A typed name may be a full path
    // or one in the folder listed; a typed name in a folder that does not exist is refused
    // with a box in front of the dialog, which stays open for another choice.
    void accept() override;

private:
    void Relist();
    void GoUp();
    void GoToTypedFolder();
    void EntryChosen(QListWidgetItem* item);
    void CurrentEntryChanged(QListWidgetItem* item);
    // What Open (or a double-click) names: the entry chosen in the list while the name
    // field shows its name, else the typed name.
    std::filesystem::path NamedPath() const;
    void Choose(const std::filesystem::path& path);

    ListedFiles files_;
    std::filesystem::path folder_;
    std::optional<std::filesystem::path> chosen_;
    QLineEdit* folderLine_;
    QToolButton* upButton_;
    QListWidget* entries_;
    QLineEdit* nameLine_;
    QComboBox* filterBox_;
    QAction* showHidden_;
};

}  // namespace bitloom
