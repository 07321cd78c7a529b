// The desktop services the viewer window uses: message boxes, the open and save file
// dialogs and the help. Each sits behind a small interface, so the window runs the same
// code whether a person or a test answers.
#pragma once

#include <bitloom/export.h>
#include <bitloom/save_dialog.h>
#include <bitloom/viewer_boxes.h>
#include <bitloom/viewer_session.h>

#include <QFileDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class QMessageBox;
class QTextBrowser;
class QWidget;

namespace bitloom {

// Modal message boxes with one OK button.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // owner is the window the box belongs to, or null for a box without owner.
    virtual void Show(QWidget* owner, const QString& text, const QString& caption,
                      MessageKind kind) = 0;
    // A box without owner or icon whose text is lines of two columns parted by tabs, shown
    // with the columns lined up.
    virtual void ShowColumns(const QString& text, const QString& caption) = 0;
    // Asks whether unsaved changes are saved, discarded or kept by cancelling.
    virtual SaveAnswer AskToSave(QWidget* owner, const QString& question,
                                 const QString& caption) = 0;
};

// The box Show displays: the warning icon for MessageKind::Warning, none for Plain, one OK
// button, the text taken literally.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, const QString& text,
                                            const QString& caption, MessageKind kind);

// The box ShowColumns displays: the rows of ColumnRows as a table.
std::unique_ptr<QMessageBox> MakeColumnsBox(const QString& text, const QString& caption);

class QtMessageBoxes : public MessageBoxes {
public:
    void Show(QWidget* owner, const QString& text, const QString& caption,
              MessageKind kind) override;
    void ShowColumns(const QString& text, const QString& caption) override;
    SaveAnswer AskToSave(QWidget* owner, const QString& question, const QString& caption) override;
};

// Asks whether to replace an existing file, in a box in front of parent; true for Yes.
bool AskToReplace(QWidget* parent, const QString& title, const QString& path);

// The dialog that picks an icon file to open.
class OpenFileDialog {
public:
    virtual ~OpenFileDialog() = default;
    // The chosen file's full path with its exact bytes, or nothing when the dialog was
    // cancelled. The file need not exist; its folder must. The dialog starts in
    // startFolder, or where it was last used when that is empty.
    virtual std::optional<std::filesystem::path> Run(QWidget* owner, const QString& title,
                                                     const QString& filter,
                                                     const std::filesystem::path& startFolder) = 0;
};

// The open dialog on IconOpenDialog, which lists every name a folder holds, in any encoding.
class QtOpenFileDialog : public OpenFileDialog {
public:
    std::optional<std::filesystem::path> Run(QWidget* owner, const QString& title,
                                             const QString& filter,
                                             const std::filesystem::path& startFolder) override;

private:
    // The folder the dialog showed when it last closed.
    std::filesystem::path lastFolder_;
};

// The name filters of a filter string of pairs "description|pattern|...||", in order. Qt
// reads the patterns from the descriptions, which carry them in parentheses.
QStringList NameFiltersFromFilterString(const std::string& filter);

// Saving mode with the caller's title and initial name, the filters in order with the
// first selected and no default suffix. Qt's own overwrite question is off: it would ask
// about the typed name, which the file type may still change.
void ConfigureSaveDialog(QFileDialog& dialog, const QString& title, const QString& defaultName,
                         const QStringList& nameFilters);

// The save dialog: when accepted, it plans the save of the typed name and the selected file
// type (PlanSave) and, when the plan asks before replacing, asks once, in front of the
// dialog. No keeps the dialog open.
class ImageSaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    void accept() override;
    // The name that will be written, once accepted.
    const QString& FinalPath() const { return finalPath_; }

private:
    QString finalPath_;
};

// What a confirmed save dialog reports for the chosen path and the 0-based position of the
// selected filter: the path in the file system's encoding, the 1-based file type index and
// the extension of the file name with its offset in the path.
SaveDialogResult SaveResultFor(const QString& path, int nameFilterPosition);

// The save dialog of the save flow, on Qt's file dialog.
class QtSaveDialog : public SaveDialog {
public:
    explicit QtSaveDialog(QWidget* owner) : owner_(owner) {}
    SaveDialogResult Run(const std::string& title, const std::string& defaultName,
                         const std::string& filter) override;
    bool ConfirmReplace(const std::string& path) override;

private:
    QWidget* owner_;
    QString title_;
};

// Help: a document opened by the desktop, or the program's own help page.
class HelpDesk {
public:
    virtual ~HelpDesk() = default;
    // Opens a file with the desktop's default handler; false when that could not be done.
    virtual bool OpenDocument(const QString& path) = 0;
    // Shows the bundled help page in a window of its own that does not block the viewer.
    virtual void ShowHelpPage() = 0;
};

class DesktopHelpDesk : public HelpDesk {
public:
    DesktopHelpDesk();
    ~DesktopHelpDesk() override;
    bool OpenDocument(const QString& path) override;
    void ShowHelpPage() override;
    // The help page window once it has been shown, else null.
    QTextBrowser* HelpWindow() const { return window_.get(); }

private:
    // A top-level window of its own, without owner, kept until the help desk ends.
    std::unique_ptr<QTextBrowser> window_;
};

}  // namespace bitloom
