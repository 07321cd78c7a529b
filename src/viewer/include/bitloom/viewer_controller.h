// One viewer's logic under both windows: the session, the commands of the command table, the
// rendering choices, zoom (its steps, fitting and the wheel), panning, the background, the
// details panel, which picture Copy takes, saving and its messages, help and the settings
// kept between runs. A window draws what the controller holds, hands it the user's input
// and shows the dialogs it asks for, through ViewerFace.
#pragma once

#include <bitloom/bitmap.h>
#include <bitloom/export.h>
#include <bitloom/save_dialog.h>
#include <bitloom/viewer_boxes.h>
#include <bitloom/viewer_commands.h>
#include <bitloom/viewer_session.h>
#include <bitloom/viewer_view.h>

#include <exception>
#include <filesystem>
#include <optional>
#include <string>

namespace bitloom {

// The room a picture has in its area, in pixels of the screen.
struct PictureArea {
    // The whole inside of the area, which a fitted picture fills.
    int width = 0;
    int height = 0;
    // The part a larger picture shows of itself while it is panned (without scroll bars).
    int viewWidth = 0;
    int viewHeight = 0;
};

// What a window does for its controller: draw, tell where things are, and show the dialogs
// and boxes of its toolkit.
class ViewerFace : public SessionView {
public:
    // The zoom, the background, the pan offset or the commands' checks changed.
    virtual void ViewChanged() = 0;
    // The details panel is to show or hide; the window gives it room of its own.
    virtual void ShowDetails(bool shown) = 0;
    virtual PictureArea AreaOf(Picture picture) const = 0;
    // Pixels of the screen per pixel of a picture at zoom 1.
    virtual int PixelsPerPoint() const { return 1; }
    // Whether the mouse is over the selected picture's area, for Copy.
    virtual bool MouseOverSelected() const = 0;

    // The open dialogs, starting in a folder (empty: where they were last used).
    virtual std::optional<std::filesystem::path> AskForIconFile(
        const std::filesystem::path& startFolder) = 0;
    virtual std::optional<std::filesystem::path> AskForPaletteFile(
        const std::filesystem::path& startFolder) = 0;
    // The save dialog and its question of the toolkit.
    virtual SaveDialog& SaveDialogs() = 0;
    virtual void CopyToClipboard(const Bitmap& bitmap) = 0;
    virtual void ShowAboutBox() = 0;
    // Opens the help document found (when there is one), else the window's own help; nothing
    // when something opened, else why not, in the system's words.
    virtual std::optional<std::string> OpenHelp(
        const std::optional<std::filesystem::path>& document) = 0;
    // Registers the ".info" file type; a failure shows its own box. True on success.
    virtual bool RegisterInfoFiles() = 0;
    // Exit: the window ends.
    virtual void Exit() = 0;

    // Editing: the Information dialog (what the user made of it after OK, nothing after
    // Cancel), the open dialog for a picture file, and the save dialog of Save Icon As in the
    // icon's folder offering its name.
    virtual std::optional<IconInformation> AskForInformation(const IconInformation& shown) = 0;
    virtual std::optional<std::filesystem::path> AskForPictureFile(
        const std::filesystem::path& startFolder) = 0;
    virtual std::optional<std::filesystem::path> AskForIconName(
        const std::filesystem::path& icon) = 0;
};

// Where the help document is looked for: beside the program, then where the documentation
// is installed (empty for none).
struct HelpFolders {
    std::filesystem::path program;
    std::filesystem::path installed;
};

class ViewController : private SessionView {
public:
    ViewController(ViewerFace& face, SettingsStore& settings);
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // Takes the settings kept from the last run; to be called once the window can show a
    // box (a palette file that has gone since is said once) and before the first icon loads.
    void LoadSettings();
    void SetHelpFolders(HelpFolders folders) { helpFolders_ = std::move(folders); }

    // A command of the table, as a menu entry, a button or a key gives it.
    void Execute(Command command);
    bool Enabled(Command command) const;
    bool Checked(Command command) const;

    ViewerSession& Session() { return session_; }
    const ViewerSession& Session() const { return session_; }

    // Opening and saving.
    void OpenIcon();
    void Save(Picture picture);
    // Where the open dialogs start: the folder of the icon shown (as it is listed), and for a
    // palette file the folder of the one in use, else the icon's.
    std::filesystem::path IconFolder() const;
    std::filesystem::path PaletteFolder() const;

    // Rendering: the palette, layer and selected picture; false when a palette file cannot
    // be used, which a box says. Kept between runs.
    bool SetRendering(const Rendering& rendering);
    void ChoosePaletteFile();

    // Zoom: a factor of 1 to 8 or kFitZoom; the steps go from the scale shown.
    void SetZoom(int zoom);
    int Zoom() const { return view_.zoom; }
    void ZoomIn();
    void ZoomOut();
    // A turn of the wheel with Ctrl held, in eighths of a degree (120 a notch); what falls
    // short of a notch is kept for the next turn (touchpads send small ones).
    void WheelTurned(int delta);
    // The scale a picture shows at, in pixels of the picture per point, and in pixels of the
    // screen.
    double Scale(Picture picture) const;
    double ScreenScale(Picture picture) const;
    // What the zoom display says.
    std::string ZoomText() const;

    // Panning: one offset for both pictures, in pixels of the screen, so they move together,
    // as far as the one that can move further.
    PanOffset Pan() const { return pan_; }
    void PanBy(int stepsRight, int stepsDown);
    void PanTo(PanOffset offset);
    // Keeps the offset within what the pictures and areas allow now; to be called when an
    // area changed its size.
    void AreasChanged();

    void SetBackground(Background background);
    Background CurrentBackground() const { return view_.background; }

    void SetDetailsShown(bool shown);
    bool DetailsShown() const { return view_.detailsShown; }

    // Copy: a picture, or the one under the mouse (else the other one).
    void Copy(std::optional<Picture> picture);
    void ShowHelp();
    void RegisterFileType();

    // Editing the icon: each through its dialog; the kinds a replaced picture is made in.
    void ShowInformation();
    void ReplacePicture(Picture picture);
    void SaveIconAs();
    void SwitchPictureKind(IconKind kind);

private:
    // SessionView: the session's reports pass through to the window.
    void ShowBox(const std::string& text, const std::string& caption, MessageKind kind) override;
    void SessionChanged() override;
    SaveAnswer AskToSave(const std::string& question) override;
    // The commands that pick one of a group of choices (background, palette, layer, picture
    // kind); false for any other command.
    bool ExecuteChoice(Command command);
    void SwitchWorkbenchSelected();
    void SwitchDither();
    PanOffset PanLimits() const;
    void SaveSettings();
    void ViewChanged();

    ViewerFace& face_;
    SettingsStore& settings_;
    ViewerSession session_;
    ViewSettings view_;
    HelpFolders helpFolders_;
    PanOffset pan_;
    int wheelRest_ = 0;
};

// The width of a window whose details panel shows or hides: the panel takes room of its own
// rather than from the pictures, and gives it back; never below the window's smallest width.
int WidthWithDetails(int width, int panelRoom, bool shown, int minimumWidth);

}  // namespace bitloom
