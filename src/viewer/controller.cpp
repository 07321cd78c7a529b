/*
 * Carries out the viewer's commands between the window, reached through ViewerFace, and the
 * session that holds the open icon. Execute sends a command to a choice table, to the session or
 * to a dialog of the window, while Enabled and Checked answer how the same command is to be shown.
 * The controller keeps the view settings, the pan offset and the unused part of a wheel turn; the
 * rendering and the picture choices belong to the session. A changed setting is stored by
 * SaveSettings and then announced by ViewChanged. The pan offset is held within PanLimits, so it
 * is worked out again whenever the zoom, the areas or the pictures change.
 */
#include <bitloom/viewer_controller.h>

#include <bitloom/viewer_files.h>

#include <algorithm>
#include <cstddef>
#include <exception>

namespace bitloom {

namespace {

// One notch of a mouse wheel, in eighths of a degree, on every system.
constexpr int kWheelNotch = 120;

// The index of a command among the run of commands that starts at first, when it is one of
// the count commands there.
std::optional<std::size_t> IndexIn(Command command, Command first, std::size_t count) {
    // Commands are compared as numbers, so the commands of one run must stay next to each other
    // and in the order of their table.
    const auto at = std::size_t(command);
    const auto start = std::size_t(first);
    // With start 10 and count 3, command 12 gives index 2 and command 13 gives nothing. The test
    // against start comes before the subtraction, which is unsigned and would wrap round below it.
    if (at < start || at >= start + count) return std::nullopt;
    return at - start;
}

// The first command of the run stands for entry 0 of its table, here and in the three functions
// below. An entry added to a table needs its command at the same place in the run.
std::optional<std::size_t> BackgroundIndex(Command command) {
    return IndexIn(command, Command::WhiteBackground, std::size(kBackgroundChoices));
}
std::optional<std::size_t> PaletteIndex(Command command) {
    return IndexIn(command, Command::AutoPalette, std::size(kPaletteChoices));
}
std::optional<std::size_t> LayerIndex(Command command) {
    return IndexIn(command, Command::BestLayer, std::size(kLayerChoices));
}
std::optional<std::size_t> KindIndex(Command command) {
    return IndexIn(command, Command::ClassicKind, std::size(kKindChoices));
}

}  // namespace

// The session is handed this controller before the controller's own construction has finished.
ViewController::ViewController(ViewerFace& face, SettingsStore& settings)
    : face_(face), settings_(settings), session_(*this) {}

// Belongs before any change of a setting, since SaveSettings hands over the whole of view_ and
// would replace the stored values with those view_ started with.
void ViewController::LoadSettings() {
    view_ = LoadViewSettings(settings_);
    // A palette file that has gone since is said once; the pictures are then drawn as they
    // always were, and the settings forget it.
    if (!session_.SetRendering(view_.rendering)) SaveSettings();
    // The panel is set directly rather than through SetDetailsShown, which would store again the
    // value just read.
    face_.ShowDetails(view_.detailsShown);
    ViewChanged();
}

// True means that the command belongs to one of the tables, not that the choice took effect: a
// rendering the session refuses still returns true, and Execute looks no further.
bool ViewController::ExecuteChoice(Command command) {
    if (const auto index = BackgroundIndex(command)) {
        SetBackground(kBackgroundChoices[*index].background);
        return true;
    }
    if (const auto index = PaletteIndex(command)) {
        // A copy of the rendering in force is altered, so the fields this command does not name
        // keep their values.
        Rendering rendering = session_.CurrentRendering();
        rendering.palette = kPaletteChoices[*index].palette;
        // A palette file takes precedence in Checked, so without this the chosen palette would not
        // show as checked.
        rendering.paletteFile.clear();
        SetRendering(rendering);
        return true;
    }
    if (const auto index = LayerIndex(command)) {
        Rendering rendering = session_.CurrentRendering();
        rendering.layer = kLayerChoices[*index].layer;
        SetRendering(rendering);
        return true;
    }
    if (const auto index = KindIndex(command)) {
        SwitchPictureKind(kKindChoices[*index].kind);
        return true;
    }
    return false;
}

// Any mode other than Workbench turns into Workbench, and Workbench turns into Stored.
void ViewController::SwitchWorkbenchSelected() {
    Rendering rendering = session_.CurrentRendering();
    rendering.selected = rendering.selected == SelectedMode::Workbench ? SelectedMode::Stored
                                                                       : SelectedMode::Workbench;
    SetRendering(rendering);
}

// Dither is one of the session's picture choices and no part of the view settings, so nothing is
// stored here, unlike in SetRendering.
void ViewController::SwitchDither() {
    PictureChoices choices = session_.CurrentPictureChoices();
    choices.dither = choices.dither == Dither::On ? Dither::Off : Dither::On;
    session_.SetPictureChoices(choices);
    ViewChanged();
}

// Enabled is not consulted here. ShowInformation, ReplacePicture and SaveIconAs test for an
// editable icon themselves, and Copy tests for a picture.
void ViewController::Execute(Command command) {
    if (ExecuteChoice(command)) return;
    switch (command) {
        case Command::Open:
            OpenIcon();
            break;
        case Command::SaveUnselected:
            Save(Picture::Unselected);
            break;
        case Command::SaveSelected:
            Save(Picture::Selected);
            break;
        case Command::Exit:
            face_.Exit();
            break;
        case Command::Help:
            ShowHelp();
            break;
        case Command::ZoomIn:
            ZoomIn();
            break;
        case Command::ZoomOut:
            ZoomOut();
            break;
        case Command::ActualSize:
            SetZoom(kMinZoom);
            break;
        case Command::Fit:
            SetZoom(kFitZoom);
            break;
        case Command::PaletteFile:
            ChoosePaletteFile();
            break;
        case Command::WorkbenchSelected:
            SwitchWorkbenchSelected();
            break;
        case Command::Details:
            SetDetailsShown(!DetailsShown());
            break;
        case Command::NextIcon:
            session_.ShowNext();
            break;
        case Command::PreviousIcon:
            session_.ShowPrevious();
            break;
        case Command::FirstIcon:
            session_.ShowFirst();
            break;
        case Command::LastIcon:
            session_.ShowLast();
            break;
        case Command::PanLeft:
            PanBy(-1, 0);
            break;
        case Command::PanRight:
            PanBy(1, 0);
            break;
        case Command::PanUp:
            PanBy(0, -1);
            break;
        case Command::PanDown:
            PanBy(0, 1);
            break;
        // Plain Copy names no picture: the session decides, told whether the mouse is over the
        // selected one, and may answer with none.
        case Command::Copy:
            Copy(session_.PictureToCopy(face_.MouseOverSelected()));
            break;
        case Command::CopyUnselected:
            Copy(Picture::Unselected);
            break;
        case Command::CopySelected:
            Copy(Picture::Selected);
            break;
        case Command::Register:
            RegisterFileType();
            break;
        case Command::About:
            face_.ShowAboutBox();
            break;
        case Command::Information:
            ShowInformation();
            break;
        case Command::ReplaceUnselected:
            ReplacePicture(Picture::Unselected);
            break;
        case Command::ReplaceSelected:
            ReplacePicture(Picture::Selected);
            break;
        case Command::Dither:
            SwitchDither();
            break;
        case Command::Undo:
            session_.Undo();
            break;
        case Command::Redo:
            session_.Redo();
            break;
        case Command::SaveIcon:
            session_.SaveIcon();
            break;
        case Command::SaveIconAs:
            SaveIconAs();
            break;
        // Commands of the choice tables do not get this far, since ExecuteChoice has returned true
        // for them.
        default:
            break;
    }
}

bool ViewController::Enabled(Command command) const {
    const EnabledCommands enabled = session_.Enabled();
    switch (command) {
        case Command::SaveUnselected:
            return enabled.saveUnselected;
        case Command::SaveSelected:
            return enabled.saveSelected;
        case Command::CopyUnselected:
            return enabled.copyUnselected;
        case Command::CopySelected:
            return enabled.copySelected;
        case Command::Copy:
            return enabled.copy;
        case Command::Information:
        case Command::ReplaceUnselected:
        case Command::ReplaceSelected:
        case Command::SaveIcon:
        case Command::SaveIconAs:
            return enabled.edit;
        case Command::Undo:
            return enabled.undo;
        case Command::Redo:
            return enabled.redo;
        default:
            // The kind commands change the icon and so need one that can be edited. Whatever else
            // is not listed above, such as Open, zooming and panning, stays enabled.
            return !KindIndex(command) || enabled.edit;
    }
}

// The background comes from view_, the rest from the session. Picture kinds are tested as bits, so
// several of them can be checked at once, and a palette from a file unchecks the built-in ones.
bool ViewController::Checked(Command command) const {
    const Rendering& rendering = session_.CurrentRendering();
    if (const auto index = BackgroundIndex(command))
        return kBackgroundChoices[*index].background == view_.background;
    if (const auto index = PaletteIndex(command))
        return rendering.paletteFile.empty() &&
               kPaletteChoices[*index].palette == rendering.palette;
    if (const auto index = LayerIndex(command))
        return kLayerChoices[*index].layer == rendering.layer;
    // The kinds the icon will carry, once there is one.
    if (const auto index = KindIndex(command))
        return session_.Editable() &&
               (session_.PictureKinds() & unsigned(kKindChoices[*index].kind)) != 0;
    switch (command) {
        case Command::PaletteFile:
            return !rendering.paletteFile.empty();
        case Command::WorkbenchSelected:
            return rendering.selected == SelectedMode::Workbench;
        case Command::Details:
            return view_.detailsShown;
        case Command::Dither:
            return session_.CurrentPictureChoices().dither == Dither::On;
        default:
            return false;
    }
}

// An empty path means that no icon is open. A bare file name gives "." through ListedFolder, so
// the two cases stay apart.
std::filesystem::path ViewController::IconFolder() const {
    const auto& current = session_.CurrentFile();
    return current ? ListedFolder(*current) : std::filesystem::path();
}

// The folder of the palette file in use comes first; the icon's folder serves only while no such
// file is set.
std::filesystem::path ViewController::PaletteFolder() const {
    const std::filesystem::path& file = session_.CurrentRendering().paletteFile;
    return file.empty() ? IconFolder() : file.parent_path();
}

void ViewController::OpenIcon() {
    if (const auto path = face_.AskForIconFile(IconFolder())) session_.Open(*path);
}

void ViewController::Save(Picture picture) {
    const SaveRequest request = ViewerSession::SaveRequestFor(picture);
    // Both kinds of failure, an error result and an exception, end up in this one text. It stays
    // empty for a cancelled dialog, which SaveImage does not count as a failure, and then no box
    // appears.
    std::string failure;
    try {
        const Result<void> saved = SaveImage(face_.SaveDialogs(), request.title,
                                             request.defaultName, session_.PictureBitmap(picture));
        if (!saved) failure = saved.error().message;
    } catch (const std::exception& error) {
        // Running out of memory is said the same way rather than leaving the window's event
        // loop.
        failure = error.what();
    }
    if (!failure.empty()) face_.ShowBox(failure, kErrorCaption, MessageKind::Warning);
}

// Only a rendering the session accepted is stored. The window is told either way, so that its
// checks match what is in force after a refusal too.
bool ViewController::SetRendering(const Rendering& rendering) {
    const bool drawn = session_.SetRendering(rendering);
    if (drawn) SaveSettings();
    ViewChanged();
    return drawn;
}

void ViewController::ChoosePaletteFile() {
    if (const auto file = face_.AskForPaletteFile(PaletteFolder())) {
        Rendering rendering = session_.CurrentRendering();
        // The built-in palette stays in the rendering beside the file; Checked ignores it while a
        // file is named.
        rendering.paletteFile = *file;
        SetRendering(rendering);
    }
    // A cancelled or refused choice leaves the checks on what is in force.
    ViewChanged();
}

// The size of the bitmap and of its area both go into the result, so the two pictures may be shown
// at different scales under one zoom setting.
double ViewController::Scale(Picture picture) const {
    const Bitmap& bitmap = session_.PictureBitmap(picture);
    const PictureArea area = face_.AreaOf(picture);
    return ShownScale(view_.zoom, bitmap.Width(), bitmap.Height(), area.width, area.height,
                      face_.PixelsPerPoint());
}

// Turns the scale into one in screen pixels: a scale of 3 at 2 pixels per point gives 6. A face
// that reports 0 pixels per point is taken as 1, so the scale does not fall to nothing.
double ViewController::ScreenScale(Picture picture) const {
    return Scale(picture) * std::max(1, face_.PixelsPerPoint());
}

std::string ViewController::ZoomText() const {
    return ZoomDisplay(view_.zoom, Scale(session_.ScaledPicture()));
}

void ViewController::SetZoom(int zoom) {
    view_.zoom = ValidZoom(zoom);
    // A move of 0 by 0 only brings the offset back within its limits. It has to follow the new
    // zoom, because PanLimits reads view_.zoom through ScreenScale.
    pan_ = Panned(pan_, 0, 0, PanLimits());
    SaveSettings();
    ViewChanged();
}

void ViewController::ZoomIn() {
    // The setting alone does not tell how large a fitted picture is, so the scale it is shown at
    // goes along, here and in ZoomOut.
    SetZoom(ZoomedIn(view_.zoom, Scale(session_.ScaledPicture())));
}

void ViewController::ZoomOut() {
    SetZoom(ZoomedOut(view_.zoom, Scale(session_.ScaledPicture())));
}

// Wheels that report parts of a notch are added up until a whole one is reached. Three turns of 50
// make 150: one step in, with 30 kept for the next turn. A turn of -150 after that leaves -120,
// which is one step out and nothing kept.
void ViewController::WheelTurned(int delta) {
    wheelRest_ += delta;
    for (; wheelRest_ >= kWheelNotch; wheelRest_ -= kWheelNotch) ZoomIn();
    for (; wheelRest_ <= -kWheelNotch; wheelRest_ += kWheelNotch) ZoomOut();
}

// One offset serves both pictures, so the limit is the larger one the two need. The sides are
// taken at ScreenScale to compare them with the visible part of the area, viewWidth by viewHeight,
// not with the width and height that Scale uses.
PanOffset ViewController::PanLimits() const {
    PanOffset limit;
    for (const Picture picture : {Picture::Unselected, Picture::Selected}) {
        const Bitmap& bitmap = session_.PictureBitmap(picture);
        const double scale = ScreenScale(picture);
        const PictureArea area = face_.AreaOf(picture);
        limit = LargerLimit(
            limit, PanLimit(ShownSide(bitmap.Width(), scale), ShownSide(bitmap.Height(), scale),
                            area.viewWidth, area.viewHeight));
    }
    return limit;
}

void ViewController::PanBy(int stepsRight, int stepsDown) {
    const PanOffset moved = Panned(pan_, stepsRight * kPanStep, stepsDown * kPanStep, PanLimits());
    // At the edge the offset stays as it was, and the window is spared a needless redraw.
    if (moved == pan_) return;
    pan_ = moved;
    ViewChanged();
}

// Takes a whole offset, where PanBy takes steps from the present one. Neither stores anything,
// since the offset is not among the view settings.
void ViewController::PanTo(PanOffset offset) {
    const PanOffset moved = Panned(offset, 0, 0, PanLimits());
    if (moved == pan_) return;
    pan_ = moved;
    ViewChanged();
}

void ViewController::AreasChanged() {
    // Larger areas leave less of the pictures to move to, and a fitted picture grows.
    pan_ = Panned(pan_, 0, 0, PanLimits());
    ViewChanged();
}

void ViewController::SetBackground(Background background) {
    view_.background = background;
    SaveSettings();
    ViewChanged();
}

void ViewController::SetDetailsShown(bool shown) {
    view_.detailsShown = shown;
    face_.ShowDetails(shown);
    SaveSettings();
    ViewChanged();
}

void ViewController::Copy(std::optional<Picture> picture) {
    // With no picture or an empty one the clipboard keeps what it holds.
    if (!picture || session_.PictureBitmap(*picture).Empty()) return;
    face_.CopyToClipboard(session_.PictureBitmap(*picture));
}

void ViewController::ShowHelp() {
    const auto document = FindHelpDocument(helpFolders_.program, helpFolders_.installed);
    // The document is passed on even when none was found, so the face has to deal with an empty
    // one. What comes back is the reason for a failure, or nothing when the help opened.
    if (const auto why = face_.OpenHelp(document)) {
        session_.Say(Filled(Text(ViewerText::HelpNotOpened), {*why}));
    }
}

void ViewController::RegisterFileType() {
    // A failure has said so in its box; success is said in the status line.
    if (face_.RegisterInfoFiles()) session_.Say(Text(ViewerText::FileTypeRegistered));
}

void ViewController::SaveSettings() {
    // The session has the last word on the rendering, so it is fetched just before writing; a
    // rendering it refused is dropped from view_ in this way.
    view_.rendering = session_.CurrentRendering();
    SaveViewSettings(settings_, view_);
}

void ViewController::ViewChanged() {
    face_.ViewChanged();
}

void ViewController::ShowBox(const std::string& text, const std::string& caption,
                             MessageKind kind) {
    face_.ShowBox(text, caption, kind);
}

SaveAnswer ViewController::AskToSave(const std::string& question) {
    return face_.AskToSave(question);
}

void ViewController::ShowInformation() {
    if (!session_.Editable()) return;
    const IconInformation shown = session_.Information();
    // The values shown are handed back with the wanted ones, because only fields that differ
    // between the two are changed in the icon.
    if (const auto wanted = face_.AskForInformation(shown))
        session_.ApplyInformation(shown, *wanted);
}

void ViewController::ReplacePicture(Picture picture) {
    if (!session_.Editable()) return;
    const auto& current = session_.CurrentFile();
    if (const auto file =
            face_.AskForPictureFile(current ? current->parent_path() : std::filesystem::path())) {
        session_.ReplacePicture(picture, *file);
    }
}

void ViewController::SaveIconAs() {
    if (!session_.Editable()) return;
    const auto& current = session_.CurrentFile();
    // The whole path of the current icon is offered, not just its folder, so the dialog has a name
    // to start from.
    if (const auto name = face_.AskForIconName(current ? *current : std::filesystem::path()))
        session_.SaveIconAs(*name);
}

void ViewController::SwitchPictureKind(IconKind kind) {
    const IconKinds kinds = session_.PictureKinds();
    PictureChoices choices = session_.CurrentPictureChoices();
    // The last argument is true when the kind is missing, which makes this a switch. The set can
    // come back unchanged, as when the only kind is switched off; ViewChanged below then lets the
    // window set its check right.
    choices.kinds = KindsSwitched(kinds, kind, (kinds & unsigned(kind)) == 0);
    session_.SetPictureChoices(choices);
    ViewChanged();
}

void ViewController::SessionChanged() {
    // A new picture may reach less far past its area.
    pan_ = Panned(pan_, 0, 0, PanLimits());
    // The offset already fits the new pictures when the window hears of the change and reads it.
    face_.SessionChanged();
}

// Gives the window's new width when the details panel appears or goes. With room 200, a width of
// 600 becomes 800 when shown and 400 when hidden, or 450 if that is the minimum. The room is added
// or taken on each call, so call it only when the panel really changes.
int WidthWithDetails(int width, int panelRoom, bool shown, int minimumWidth) {
    return std::max(minimumWidth, width + (shown ? panelRoom : -panelRoom));
}

}  // namespace bitloom
