// One viewer's state and decisions, without a toolkit: the icon shown and its two pictures,
// opening, dropping and browsing, the title and status line, which commands are enabled,
// and what a save or copy takes. A window shows the session and hands it the user's
// commands; the session reports back through SessionView.
#pragma once

#include <bitloom/bitmap.h>
#include <bitloom/icon.h>
#include <bitloom/viewer_texts.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bitloom {

enum class Picture { Unselected, Selected };

// What a window does for its session.
class SessionView {
public:
    virtual ~SessionView() = default;
    // A modal box in front of the window. The session has reported the pictures as a load
    // has left them so far, so the areas repaint right while the box is open.
    virtual void ShowBox(const std::string& text, const std::string& caption, MessageKind kind) = 0;
    // The pictures, the title, the status line or the enabled commands changed.
    virtual void SessionChanged() = 0;
};

// The commands that depend on the pictures.
struct EnabledCommands {
    bool saveUnselected = false;
    bool saveSelected = false;
    bool copyUnselected = false;
    bool copySelected = false;
    bool copy = false;  // the picture under the mouse, or else the other one
};

// What the save command of one picture asks the save flow.
struct SaveRequest {
    std::string title;
    std::string defaultName;
};

class ViewerSession : private MessageOwner {
public:
    explicit ViewerSession(SessionView& view);
    ~ViewerSession() override;
    ViewerSession(const ViewerSession&) = delete;
    ViewerSession& operator=(const ViewerSession&) = delete;

    // Every way of opening an icon ends here: both pictures are emptied and reported empty,
    // then the reader loads the file into them.
    void Open(const std::filesystem::path& path);
    // Opens the first name that is an icon file's; without one the pictures are emptied.
    void Drop(const std::vector<std::filesystem::path>& names);
    // The next or previous icon of the current one's folder; nothing at either end.
    void ShowNext();
    void ShowPrevious();
    // Empties both pictures.
    void Clear();
    // To be called after the pictures were changed from outside (tests).
    void PicturesChanged();

    Bitmap& UnselectedBitmap() { return unselected_; }
    Bitmap& SelectedBitmap() { return selected_; }
    const Bitmap& PictureBitmap(Picture picture) const;
    // The file the pictures were last loaded from (also when that failed), as an absolute
    // path; nothing before the first open and after a drop without an icon.
    const std::optional<std::filesystem::path>& CurrentFile() const { return current_; }

    std::string Title() const;
    EnabledCommands Enabled() const;
    // The picture Copy takes: the selected one when the mouse is over it and it has pixels,
    // else the unselected one when that has, else the selected one; nothing when neither
    // has pixels.
    std::optional<Picture> PictureToCopy(bool mouseOverSelected) const;
    static SaveRequest SaveRequestFor(Picture picture);

private:
    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageKind kind) override;
    void RedrawPictures() override;
    bool HasPicture() const;

    SessionView& view_;
    // The bitmaps come before the reader, which is bound to them.
    Bitmap unselected_;
    Bitmap selected_;
    IconReader reader_;
    std::optional<std::filesystem::path> current_;
};

}  // namespace bitloom
