// The viewer window: both pictures of the current icon side by side, the buttons that open
// an icon and save either picture, the drop areas, the window menu, the About box and help.
#pragma once

#include "desktop_services.h"
#include "drop_static.h"

#include <bitloom/bitmap.h>
#include <bitloom/icon.h>

#include <QDialog>
#include <QIcon>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

class QMenu;
class QPushButton;

namespace bitloom {

// Registers the ".info" file type; reports through the owner's boxes; 0 on success.
using FileTypeRegistration = std::function<int(MessageOwner&)>;

// The services the window uses. Null members (and an empty registration) mean the
// desktop's own; tests put in their own to answer and record.
struct ViewerServices {
    MessageBoxes* messageBoxes = nullptr;
    OpenFileDialog* openFileDialog = nullptr;
    SaveDialog* saveDialog = nullptr;
    HelpDesk* helpDesk = nullptr;
    FileTypeRegistration registerFileType;
};

inline constexpr const char* kViewerCaption = "Bitloom 1.0";
inline constexpr const char* kHelpFileName = "Bitloom.chm";

// Adds the program's commands to a window menu: a separator and the registration command
// when its text is not empty, then the About command when its text is not empty.
void AppendProgramCommands(QMenu& menu, const std::function<QString(int)>& loadString);

class CViewerDlg : public QDialog, public MessageOwner {
    Q_OBJECT

public:
    // path: the icon to load when the window opens, or null for none.
    explicit CViewerDlg(const char* path = nullptr, QWidget* parent = nullptr,
                        ViewerServices services = {});
    ~CViewerDlg() override;

    // Prepares the window (OnInitDialog), shows it and returns when it has ended, with
    // Accepted for "Exit" and Rejected for Escape, the close box or "Close".
    int DoModal();
    // Ends the window as a cancel does; asked before the window shows (while an error box
    // for the start path is open), it ends the window before it ever shows.
    void RequestEnd();

    // Extends the window menu, sets the window icon and loads the start path, all before
    // the window is first shown; puts the focus on "Open Amiga Icon".
    bool OnInitDialog();

    // Window-menu commands: the id masked with 0xFFF1 is 16 for the About box, 17 for the
    // registration; everything else is a standard command.
    void OnSysCommand(unsigned id, long long parameter = 0);
    void OnOpenIcon();
    void OnSaveUnselected();
    void OnSaveSelected();
    // Opens the first name ending exactly in ".info"; the pictures are emptied first.
    void OnDropFiles(const QStringList& names);
    void OnIconClicked();
    void OnHelpButton();

    void ResetBitmaps();
    void ClearPictures();
    void RedrawPictures() override;
    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageKind kind) override;

    // The save flow for one picture; its errors appear in the error box.
    void SaveImage(const std::string& title, const std::string& defaultName, const Bitmap& bitmap);
    int RegisterFileType();

    // The control with a numeric id, or null.
    QWidget* Control(int id) const;
    // The window menu, offered as the dialog's context menu.
    QMenu* WindowMenu() const { return windowMenu; }
    Bitmap& UnselectedBitmap() { return *unselectedBitmap; }
    Bitmap& SelectedBitmap() { return *selectedBitmap; }
    const std::string& StartPath() const { return startPath; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
#ifdef Q_OS_WIN
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

private:
    void OnPaint(QPaintEvent* event);
    void CreateControls();
    void CreateWindowMenu();
    void DefaultSysCommand(unsigned id);
    void ShowAboutBox();
    void ShowWindowMenu(const QPoint& globalPosition);
    void AdoptServices(ViewerServices services);
    void PicturesChanged();

    NotifyingIcon* iconControl = nullptr;
    CDropStatic* unselectedPicture = nullptr;
    CDropStatic* selectedPicture = nullptr;
    QIcon appIcon;
    // The bitmaps come before the reader, which is bound to them.
    std::unique_ptr<Bitmap> unselectedBitmap;
    std::unique_ptr<Bitmap> selectedBitmap;
    IconReader iconReader;
    std::string startPath;

    QPushButton* openButton = nullptr;
    QPushButton* saveUnselectedButton = nullptr;
    QPushButton* saveSelectedButton = nullptr;
    QMenu* windowMenu = nullptr;
    bool initialised = false;
    bool endRequested = false;

    // The services in use, and the desktop's own where the caller gave none.
    MessageBoxes* messageBoxes = nullptr;
    OpenFileDialog* openFileDialog = nullptr;
    SaveDialog* saveDialog = nullptr;
    HelpDesk* helpDesk = nullptr;
    FileTypeRegistration registerFileType;
    std::unique_ptr<QtMessageBoxes> ownMessageBoxes;
    std::unique_ptr<QtOpenFileDialog> ownOpenFileDialog;
    std::unique_ptr<QtSaveDialog> ownSaveDialog;
    std::unique_ptr<DesktopHelpDesk> ownHelpDesk;
};

}  // namespace bitloom
