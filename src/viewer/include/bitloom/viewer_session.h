// One viewer's state and decisions, without a toolkit: the icon shown and its two pictures,
// opening, dropping and browsing, the title and status line, which commands are enabled,
// and what a save or copy takes. A window shows the session and hands it the user's
// commands; the session reports back through SessionView.
#pragma once

#include <bitloom/bitmap.h>
#include <bitloom/icon.h>
#include <bitloom/icon_report.h>
#include <bitloom/render.h>
#include <bitloom/viewer_boxes.h>
#include <bitloom/viewer_editing.h>
#include <bitloom/viewer_files.h>
#include <bitloom/viewer_texts.h>
#include <bitloom/viewer_view.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bitloom {

enum class Picture { Unselected, Selected };

// The answers to the question about unsaved changes.
enum class SaveAnswer { Save, Discard, Cancel };

// What a window does for its session.
class SessionView {
public:
    virtual ~SessionView() = default;
    // A modal box in front of the window. The session has reported the pictures as the load
    // left them, so the areas repaint right while the box is open. Only an open
    // the user asked for (open, the command line, a drop) and a palette file the user chose
    // show boxes; browsing and a change of rendering say their troubles in the status line
    // and the details, so that nothing stops the user paging through a folder.
    virtual void ShowBox(const std::string& text, const std::string& caption, MessageKind kind) = 0;
    // The pictures, the title, the status line or the enabled commands changed.
    virtual void SessionChanged() = 0;
    // Asks whether the icon's unsaved changes are saved, discarded, or the step that would
    // lose them is cancelled.
    virtual SaveAnswer AskToSave(const std::string& question) = 0;
};

// The commands that depend on the pictures.
struct EnabledCommands {
    bool saveUnselected = false;
    bool saveSelected = false;
    bool copyUnselected = false;
    bool copySelected = false;
    bool copy = false;  // the picture under the mouse, or else the other one
    // Editing: the icon opened as a document.
    bool edit = false;  // Information, Save Icon, Save Icon As, Replace ... Picture
    bool undo = false;
    bool redo = false;
};

// What the save command of one picture asks the save flow.
struct SaveRequest {
    std::string title;
    std::string defaultName;
};

class ViewerSession {
public:
    explicit ViewerSession(SessionView& view);
    ~ViewerSession();
    ViewerSession(const ViewerSession&) = delete;
    ViewerSession& operator=(const ViewerSession&) = delete;

    // Every way of opening an icon ends here: both pictures are emptied and reported empty,
    // then the file is loaded into them with the rendering in force. Unsaved changes are
    // asked about first (see MayDiscardChanges), as for a drop and browsing.
    void Open(const std::filesystem::path& path);
    // Opens the first name that is an icon file's; without one the pictures are emptied
    // and the status line says why nothing opened.
    void Drop(const std::vector<std::filesystem::path>& names);
    // A drop on one picture's area: an icon file opens as any drop does; else a picture file
    // replaces that picture of an icon that can be edited.
    void DropOnPicture(Picture picture, const std::vector<std::filesystem::path>& names);
    // The next or previous icon of the current one's folder; nothing at either end. A file
    // that fails to load shows no box: the status line and the details say why.
    void ShowNext();
    void ShowPrevious();
    // The first or last icon of the current one's folder. Browsing puts the icon's place in
    // the folder into the title until an icon is opened another way.
    void ShowFirst();
    void ShowLast();

    // The palette, layer and selected picture the icons are drawn with; a change draws the
    // current icon again, without boxes (its messages go to the status line and the
    // details). A palette file that cannot be used leaves the rendering as it was, says why
    // in a box, and returns false.
    bool SetRendering(const Rendering& rendering);
    const Rendering& CurrentRendering() const { return rendering_; }
    // What the current icon holds and how it loaded: the converter's --info report. Nothing
    // before the first open and after a drop without an icon.
    const std::optional<IconDescription>& Description() const { return description_; }
    // The same report as text, empty when there is none.
    std::string DetailsText() const;
    // Empties both pictures.
    void Clear();

    // --- editing the icon shown ---
    // Whether the icon opened as a document; the edits below do nothing without one.
    bool Editable() const { return history_.has_value(); }
    IconInformation Information() const;
    // The changes of the Information dialog as one step; a change the icon refuses says why
    // in a box and changes nothing. Whether the icon changed.
    bool ApplyInformation(const IconInformation& shown, const IconInformation& wanted);
    // One picture made anew from a picture file, the other kept, in the kinds and with the
    // dithering of the choices and the palette of the rendering (Automatic: MagicWB), as
    // `bitloom-icon set --picture` makes them. A picture that cannot be read or used says why
    // in a box and the status line and changes nothing.
    bool ReplacePicture(Picture picture, const std::filesystem::path& pictureFile);
    const PictureChoices& CurrentPictureChoices() const { return pictureChoices_; }
    void SetPictureChoices(const PictureChoices& choices);
    // The kinds a replaced picture is made in: the choices' kinds or the icon's own.
    IconKinds PictureKinds() const;
    bool Undo();
    bool Redo();
    bool Unsaved() const { return history_ && history_->Unsaved(); }
    // Writes the document to the icon's file, or to another which then is the icon's file,
    // replacing it whole or not at all. A failure says why in the status line and a box
    // and keeps the document open with its changes. Whether it was written.
    bool SaveIcon();
    bool SaveIconAs(const std::filesystem::path& path);
    // The name Save Icon As offers.
    std::filesystem::path IconFileName() const;
    // Whether a step that leaves the icon may go on: with unsaved changes the window is
    // asked once, and a save that fails or a cancel stops it.
    bool MayDiscardChanges();
    // To be called after the pictures were changed from outside (tests).
    void PicturesChanged();

    Bitmap& UnselectedBitmap() { return unselected_; }
    Bitmap& SelectedBitmap() { return selected_; }
    const Bitmap& PictureBitmap(Picture picture) const;
    // The file the pictures were last loaded from (also when that failed), as an absolute
    // path; nothing before the first open and after a drop without an icon.
    const std::optional<std::filesystem::path>& CurrentFile() const { return current_; }

    // "NAME.info - Bitloom 1.0" for the file last opened, also when that failed.
    std::string Title() const;
    // What happened to the last open or drop that failed, as "NAME.info: <the message>" on
    // one line; empty after an open that succeeded. Or what Say said since.
    const std::string& Status() const { return status_; }
    // A word of the window's own for the status line (a command's outcome that concerns no
    // icon), until the next open.
    void Say(const std::string& status);
    EnabledCommands Enabled() const;
    // The picture Copy takes: the selected one when the mouse is over it and it has pixels,
    // else the unselected one when that has, else the selected one; nothing when neither
    // has pixels.
    std::optional<Picture> PictureToCopy(bool mouseOverSelected) const;
    static SaveRequest SaveRequestFor(Picture picture);
    // The picture whose scale the zoom steps go from: the unselected one, or the selected one
    // when only that has pixels.
    Picture ScaledPicture() const;

private:
    bool HasPicture() const;
    void ReportFailure(const std::filesystem::path& file, const std::string& message);
    // Whether a load's messages show as boxes or only in the status line and the details.
    enum class Boxes { Shown, Quiet };
    void Load(const std::filesystem::path& path, Boxes boxes);
    void Show(std::unique_ptr<IconSource> file, const std::vector<std::uint8_t>* bytes,
              Boxes boxes);
    void ShowDocument();
    void OpenNow(const std::filesystem::path& path);
    void Browse(BrowseStep step);
    bool Write(const std::filesystem::path& path);

    SessionView& view_;
    Bitmap unselected_;
    Bitmap selected_;
    Rendering rendering_;
    RenderOptions options_;
    std::optional<std::filesystem::path> current_;
    std::optional<BrowsePosition> position_;
    std::optional<IconDescription> description_;
    std::string status_;
    // The icon as a document with its changes; nothing when it cannot be read as one.
    std::optional<EditHistory> history_;
    std::vector<std::uint8_t> shownBytes_;
    PictureChoices pictureChoices_;
};

}  // namespace bitloom
