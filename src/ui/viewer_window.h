// The viewer window: both pictures of the current icon side by side, the buttons that open an
// icon and save either picture, the drop areas, zoom, backgrounds, browsing the icon's folder,
// the clipboard, the window menu, the About box and help.
#pragma once

#include "desktop_services.h"
#include "picture_view.h"
#include "settings_store.h"
#include "status_line.h"

#include <bitloom/bitmap.h>
#include <bitloom/icon.h>
#include <bitloom/viewer_commands.h>
#include <bitloom/viewer_controller.h>
#include <bitloom/viewer_session.h>
#include <bitloom/viewer_view.h>

#include <QDialog>
#include <QStringList>

#include <array>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QActionGroup;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace bitloom {

class ClickableIcon;

// Registers the ".info" file type; a failure shows in the owner's box and is returned.
using FileTypeRegistration = std::function<Result<void>(MessageOwner&)>;
// Asks for a picture file to put into the icon, or for the name Save Icon As writes, starting
// in a folder (and with a name); nothing when the user cancels.
using PictureFileChooser = std::function<std::optional<std::filesystem::path>(
    QWidget* owner, const std::filesystem::path& startFolder)>;
using IconSaveChooser = std::function<std::optional<std::filesystem::path>(
    QWidget* owner, const std::filesystem::path& icon)>;
// Asks for a GIMP palette file, starting in a folder; nothing when the user cancels.
using PaletteFileChooser = std::function<std::optional<std::filesystem::path>(
    QWidget* owner, const std::filesystem::path& startFolder)>;

// The services the window uses. Null members (and an empty registration) mean the
// desktop's own; tests put in their own to answer and record.
struct ViewerServices {
    MessageBoxes* messageBoxes = nullptr;
    OpenFileDialog* openFileDialog = nullptr;
    SaveDialog* saveDialog = nullptr;
    HelpDesk* helpDesk = nullptr;
    FileTypeRegistration registerFileType;
    PaletteFileChooser choosePaletteFile;
    PictureFileChooser choosePictureFile;
    IconSaveChooser chooseIconName;
    // Where the help document is looked for; empty for the program's own folder and the
    // folder the documentation is installed to.
    std::filesystem::path programFolder;
    std::filesystem::path installedHelpFolder;
};

class ViewerWindow : public QDialog, public MessageOwner, private ViewerFace {
    Q_OBJECT

public:
    // startPath: the icon to load before the window first shows; empty for none.
    explicit ViewerWindow(const std::string& startPath = {}, ViewerServices services = {},
                          QWidget* parent = nullptr);
    ~ViewerWindow() override;

    // Loads the start path, shows the window and returns when it has ended, with Accepted
    // for "Exit" and Ctrl+Q and Rejected for Escape, the close box or "Close".
    int Run();
    // Ends the window as a cancel does; asked before the window shows (while an error box
    // for the start path is open), it ends the window before it ever shows.
    void RequestEnd();

    // Opens an icon as the session does; a name from Qt is taken in the file system's
    // encoding.
    void OpenIconFile(const std::filesystem::path& path);
    void OpenIconFile(const QString& path);
    void OpenIcon();
    void SaveUnselected();
    void SaveSelected();
    // Hands the dropped names to the session; a drop on a picture area may replace it.
    void DropFiles(const QStringList& names);
    void DropFilesOnPicture(Picture picture, const QStringList& names);
    // Ends the window with the result once unsaved changes are saved or given up.
    void done(int result) override;
    void ShowNextIcon();
    void ShowPreviousIcon();
    void ShowFirstIcon();
    void ShowLastIcon();
    void CopyUnselected();
    void CopySelected();
    // The picture under the mouse, or else the unselected one.
    void CopyPictureUnderMouse();
    void ZoomIn();
    void ZoomOut();
    void ShowActualSize();
    void FitPictures();
    void SetZoom(int zoom);
    int Zoom() const { return controller_.Zoom(); }
    void SetBackground(Background background);
    Background CurrentBackground() const { return controller_.CurrentBackground(); }
    // Draws the icons with the rendering (kept between runs); false when its palette file
    // cannot be used, which the error box says.
    bool SetRendering(const Rendering& rendering);
    // Asks for a palette file and draws with its colours.
    void ChoosePaletteFile();
    void SetDetailsShown(bool shown);
    bool DetailsShown() const;
    // Moves both pictures by a step of the arrow keys, in whole steps right and down.
    void Pan(int stepsRight, int stepsDown);
    void ShowAboutBox() override;
    void ShowHelp();

    void ResetBitmaps();
    // Shows both pictures as the bitmaps hold them now, with the session's title and
    // enabled commands.
    void RedrawPictures();
    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageKind kind) override;

    // The save flow for one picture; its errors appear in the error box.
    void SaveImage(Picture picture);

    // The window menu, offered as the window's context menu.
    QMenu* WindowMenu() const { return windowMenu_; }
    Bitmap& UnselectedBitmap() { return controller_.Session().UnselectedBitmap(); }
    Bitmap& SelectedBitmap() { return controller_.Session().SelectedBitmap(); }
    const ViewerSession& Session() const { return controller_.Session(); }
    const std::string& StartPath() const { return startPath_; }
    // The file the pictures were last loaded from (also when that failed), else empty.
    QString CurrentFile() const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void CreateControls();
    void CreatePictureViews();
    QHBoxLayout* CreateDecorations();
    QHBoxLayout* CreateStatusRow();
    void CreateDetailsPanel();
    void CreateWindowMenu();
    void ConnectButton(QPushButton* button, Command command, const char* name);
    QAction* Action(Command command) const { return actions_[std::size_t(command)]; }
    // The actions' enabled states and check marks as the controller has them.
    void ShowCommandStates();
    void ShowWindowMenu(const QPoint& globalPosition);
    // The window menu at the control that has the focus, as the keyboard opens it.
    void ShowWindowMenuAtFocus();
    void ShowZoom();
    void AdoptServices(ViewerServices services);

    // ViewerFace
    void ShowBox(const std::string& text, const std::string& caption, MessageKind kind) override;
    void SessionChanged() override;
    void ViewChanged() override;
    void ShowDetails(bool shown) override;
    PictureArea AreaOf(Picture picture) const override;
    bool MouseOverSelected() const override;
    std::optional<std::filesystem::path> AskForIconFile(
        const std::filesystem::path& startFolder) override;
    std::optional<std::filesystem::path> AskForPaletteFile(
        const std::filesystem::path& startFolder) override;
    SaveDialog& SaveDialogs() override;
    void CopyToClipboard(const Bitmap& bitmap) override;
    std::optional<std::string> OpenHelp(
        const std::optional<std::filesystem::path>& document) override;
    bool RegisterInfoFiles() override;
    void Exit() override;
    SaveAnswer AskToSave(const std::string& question) override;
    std::optional<IconInformation> AskForInformation(const IconInformation& shown) override;
    std::optional<std::filesystem::path> AskForPictureFile(
        const std::filesystem::path& startFolder) override;
    std::optional<std::filesystem::path> AskForIconName(const std::filesystem::path& icon) override;

    QtSettingsStore settings_;
    ViewController controller_;
    std::string startPath_;
    bool endRequested_ = false;

    PictureView* unselectedView_ = nullptr;
    PictureView* selectedView_ = nullptr;
    QPushButton* openButton_ = nullptr;
    StatusLine* statusLine_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    QPlainTextEdit* details_ = nullptr;
    QMenu* windowMenu_ = nullptr;

    // One action for each command of the table, and the window menu's entries of the
    // desktop's own.
    std::array<QAction*, std::size_t(Command::Count)> actions_{};
    QAction* minimizeAction_ = nullptr;
    QAction* closeAction_ = nullptr;
    QAction* windowMenuAction_ = nullptr;

    // The services in use, and the desktop's own where the caller gave none.
    MessageBoxes* messageBoxes_ = nullptr;
    OpenFileDialog* openFileDialog_ = nullptr;
    SaveDialog* saveDialog_ = nullptr;
    HelpDesk* helpDesk_ = nullptr;
    FileTypeRegistration registerFileType_;
    PaletteFileChooser choosePaletteFile_;
    PictureFileChooser choosePictureFile_;
    IconSaveChooser chooseIconName_;
    std::unique_ptr<QtMessageBoxes> ownMessageBoxes_;
    std::unique_ptr<QtOpenFileDialog> ownOpenFileDialog_;
    std::unique_ptr<QtSaveDialog> ownSaveDialog_;
    std::unique_ptr<DesktopHelpDesk> ownHelpDesk_;
};

}  // namespace bitloom
