#include <bitloom/viewer_files.h>
#include <bitloom/viewer_session.h>

#include <bitloom/atomic_file.h>
#include <bitloom/file_names.h>
#include <bitloom/limits.h>

#include <algorithm>
#include <system_error>

namespace bitloom {

namespace fs = std::filesystem;

// The view is held by reference and must outlive its use by the session. It is not called here, so
// it may still be under construction.
ViewerSession::ViewerSession(SessionView& view) : view_(view) {}

ViewerSession::~ViewerSession() = default;

void ViewerSession::Open(const fs::path& path) {
    if (!MayDiscardChanges()) return;
    OpenNow(path);
}

void ViewerSession::OpenNow(const fs::path& path) {
    position_.reset();
    Load(path, Boxes::Shown);
}

void ViewerSession::Load(const fs::path& path, Boxes boxes) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    current_ = error ? path : absolute;
    history_.reset();
    pictureChoices_.kinds.reset();
    shownBytes_.clear();
    Result<std::unique_ptr<IconSource>> opened = OpenIconFile(path);
    if (!opened) {
        Show(nullptr, nullptr, boxes);
        // Nothing to load, and no box: the status line says why.
        description_->error = WhyNotOpened(path);
        ReportFailure(path, description_->error);
        view_.SessionChanged();
        return;
    }
    std::unique_ptr<IconSource> file = std::move(opened).value();
    // The whole file when it is small enough to be looked at, as the converter reads it; else
    // the load reads the open file.
    auto bytes = ReadRest(*file, kMaxIconFileBytes);
    if (!bytes) {
        Show(std::move(file), nullptr, boxes);
        return;
    }
    shownBytes_ = std::move(*bytes);
    // An icon that is no document is shown as far as it can be, and not edited: the details
    // say what is wrong.
    if (Result<IconDocument> document = IconDocument::Read(shownBytes_))
        history_.emplace(std::move(document).value());
    Show(nullptr, &shownBytes_, boxes);
}

// The icon of the open file, or of the bytes when there are any, with the rendering in force;
// without either only the emptied pictures and the report's start.
void ViewerSession::Show(std::unique_ptr<IconSource> file, const std::vector<std::uint8_t>* bytes,
                         Boxes boxes) {
    status_.clear();
    description_.emplace();
    description_->path = files::TextFromPath(*current_);
    Clear();
    if (!file && !bytes) return;
    description_->structure = bytes ? InspectIcon(*bytes) : NotInspected(file->Size());
    RenderResult result = RenderIcon(bytes ? MemoryIconSource(*bytes) : std::move(file), options_,
                                     unselected_, selected_);
    const bool layerPresent = result.layerPresent;
    DescribeLoad(*description_, std::move(result), unselected_, selected_);
    // The first message of a load says what went wrong first.
    if (!description_->messages.empty()) {
        ReportFailure(*current_, description_->messages.front().text);
    } else if (!layerPresent) {
        ReportFailure(*current_,
                      Filled(Text(ViewerText::LayerMissing), {IconLayerName(options_.layer)}));
    }
    view_.SessionChanged();
    // The boxes come once the pictures are shown, so the areas repaint right behind them.
    if (boxes == Boxes::Shown) {
        for (const ShownBox& box : LoadBoxes(description_->messages))
            view_.ShowBox(box.text, box.caption, box.kind);
    }
}

// The document after a change: what its load says goes to the status line and the details,
// not into a box after every change.
void ViewerSession::ShowDocument() {
    shownBytes_ = history_->Document().Write();
    Show(nullptr, &shownBytes_, Boxes::Quiet);
}

bool ViewerSession::SetRendering(const Rendering& rendering) {
    RenderOptions options;
    options.palette = rendering.palette;
    if (!rendering.paletteFile.empty()) {
        Result<Palette> colours = ReadGimpPaletteFile(rendering.paletteFile);
        if (!colours) {
            view_.ShowBox(Filled(Text(ViewerText::PaletteFileFailed),
                                 {DisplayName(rendering.paletteFile), colours.error().message}),
                          kErrorCaption, MessageKind::Warning);
            return false;
        }
        options.paletteColours = std::move(colours).value();
    }
    options.layer = rendering.layer;
    options.selected = rendering.selected;
    rendering_ = rendering;
    options_ = std::move(options);
    // The document, changes and all, is drawn again; a file that is none is read again.
    if (history_) {
        ShowDocument();
    } else if (current_) {
        Load(*current_, Boxes::Quiet);
    }
    return true;
}

std::string ViewerSession::DetailsText() const {
    return description_ ? DescriptionText(*description_) : std::string();
}

void ViewerSession::Drop(const std::vector<fs::path>& names) {
    if (!MayDiscardChanges()) return;
    // Names are taken whole: a cut at some length could match or open a different file.
    for (const fs::path& name : names) {
        if (HasIconFileName(name)) {
            OpenNow(name);
            return;
        }
    }
    // A drop always discards the pictures, also when it brings no icon file.
    history_.reset();
    current_.reset();
    position_.reset();
    description_.reset();
    status_.clear();
    if (!names.empty()) {
        std::error_code error;
        const bool folder = fs::is_directory(names.front(), error);
        ReportFailure(names.front(),
                      Text(folder ? ViewerText::IsAFolder : ViewerText::NotAnIconName));
    }
    Clear();
}

void ViewerSession::Browse(BrowseStep step) {
    if (!current_) return;
    const fs::path folder = ListedFolder(*current_);
    const std::vector<fs::path> names = IconFilesOf(folder);
    const auto index = BrowseIndex(names, current_->filename(), step);
    if (!index || !MayDiscardChanges()) return;
    position_ = BrowsePosition{*index + 1, names.size()};
    Load(current_->parent_path() / names[*index], Boxes::Quiet);
}

void ViewerSession::ShowNext() {
    Browse(BrowseStep::Next);
}

void ViewerSession::ShowPrevious() {
    Browse(BrowseStep::Previous);
}

void ViewerSession::ShowFirst() {
    Browse(BrowseStep::First);
}

void ViewerSession::ShowLast() {
    Browse(BrowseStep::Last);
}

void ViewerSession::Say(const std::string& status) {
    status_ = status;
    view_.SessionChanged();
}

void ViewerSession::Clear() {
    unselected_.Clear();
    selected_.Clear();
    view_.SessionChanged();
}

void ViewerSession::PicturesChanged() {
    view_.SessionChanged();
}

const Bitmap& ViewerSession::PictureBitmap(Picture picture) const {
    return picture == Picture::Selected ? selected_ : unselected_;
}

bool ViewerSession::HasPicture() const {
    return !unselected_.Empty() || !selected_.Empty();
}

std::string ViewerSession::Title() const {
    const std::string title = WindowTitle(current_, position_);
    return Unsaved() ? Filled(Text(ViewerText::UnsavedTitle), {title}) : title;
}

EnabledCommands ViewerSession::Enabled() const {
    EnabledCommands enabled;
    enabled.saveUnselected = enabled.copyUnselected = !unselected_.Empty();
    enabled.saveSelected = enabled.copySelected = !selected_.Empty();
    enabled.copy = HasPicture();
    enabled.edit = Editable();
    enabled.undo = history_ && history_->CanUndo();
    enabled.redo = history_ && history_->CanRedo();
    return enabled;
}

// Gives nothing exactly when the copy flag of Enabled is false, so the two must change together.
std::optional<Picture> ViewerSession::PictureToCopy(bool mouseOverSelected) const {
    if (mouseOverSelected && !selected_.Empty()) return Picture::Selected;
    if (!unselected_.Empty()) return Picture::Unselected;
    if (!selected_.Empty()) return Picture::Selected;
    return std::nullopt;
}

Picture ViewerSession::ScaledPicture() const {
    return unselected_.Empty() && !selected_.Empty() ? Picture::Selected : Picture::Unselected;
}

SaveRequest ViewerSession::SaveRequestFor(Picture picture) {
    if (picture == Picture::Selected) {
        return {Text(ViewerText::SaveSelectedTitle), Text(ViewerText::SelectedDefaultName)};
    }
    return {Text(ViewerText::SaveUnselectedTitle), Text(ViewerText::UnselectedDefaultName)};
}

// Sets the status without telling the view; the callers do that afterwards.
void ViewerSession::ReportFailure(const fs::path& file, const std::string& message) {
    std::string oneLine = message;
    // One line under the pictures: the message's own line breaks become blanks.
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    status_ = Filled(Text(ViewerText::StatusLine), {DisplayName(file), oneLine});
}

std::vector<ShownBox> LoadBoxes(const std::vector<LoadMessage>& messages) {
    std::vector<ShownBox> boxes;
    boxes.reserve(messages.size());
    for (const LoadMessage& message : messages)
        boxes.push_back({message.text, kErrorCaption, MessageKind::Warning});
    return boxes;
}

// --- editing ---

void ViewerSession::DropOnPicture(Picture picture, const std::vector<fs::path>& names) {
    const bool anIcon = std::any_of(names.begin(), names.end(), HasIconFileName);
    if (!anIcon && Editable() && !names.empty() && HasPictureFileName(names.front())) {
        ReplacePicture(picture, names.front());
        return;
    }
    Drop(names);
}

IconInformation ViewerSession::Information() const {
    return history_ ? InformationOf(history_->Document()) : IconInformation{};
}

bool ViewerSession::ApplyInformation(const IconInformation& shown, const IconInformation& wanted) {
    if (!history_) return false;
    const Result<bool> changed = history_->Change(
        [&](IconDocument& document) { return bitloom::ApplyInformation(document, shown, wanted); });
    if (!changed) {
        view_.ShowBox(changed.error().message, kErrorCaption, MessageKind::Warning);
        return false;
    }
    if (*changed) ShowDocument();
    return *changed;
}

namespace {

bool SameSize(const RgbaImage& a, const RgbaImage& b) {
    return a.width == b.width && a.height == b.height;
}

// One picture of the document made anew from `image`, the other as the icon shows it.
Result<void> PutPicture(IconDocument& document, Picture picture, const RgbaImage& image,
                        const std::optional<IconKinds>& kinds, PictureOptions options) {
    Result<OwnPictures> best = BestPictures(document);
    if (!best) return best.error();
    OwnPictures& own = best.value();
    if (picture == Picture::Selected) {
        if (!SameSize(image, own.normal)) {
            return Error{ErrorCode::Refused, Filled(Text(ViewerText::SelectedSizeDiffers),
                                                    {std::to_string(own.normal.width),
                                                     std::to_string(own.normal.height)})};
        }
        options.selectedKind = SelectedKind::Picture;
        options.selectedPicture = image;
        if (auto replaced = ReplacePictures(document, own.normal, kinds, options); !replaced)
            return replaced.error();
        return {};
    }
    // The icon's own selected picture stays while it fits the new one; else there is none,
    // and readers draw the selected state themselves.
    if (own.selected && SameSize(*own.selected, image)) {
        options.selectedKind = SelectedKind::Picture;
        options.selectedPicture = std::move(*own.selected);
    }
    if (auto replaced = ReplacePictures(document, image, kinds, options); !replaced)
        return replaced.error();
    return {};
}

}  // namespace

bool ViewerSession::ReplacePicture(Picture picture, const fs::path& pictureFile) {
    if (!history_) return false;
    PictureOptions options;
    if (options_.paletteColours) {
        options.palette = *options_.paletteColours;
    } else if (rendering_.palette != PaletteName::Auto) {
        options.palette = NamedPalette(rendering_.palette);
    }
    options.dither = pictureChoices_.dither;
    const auto failed = [&](const std::string& why) {
        ReportFailure(pictureFile, why);
        view_.SessionChanged();
        view_.ShowBox(Filled(Text(ViewerText::PictureFailed), {DisplayName(pictureFile), why}),
                      kErrorCaption, MessageKind::Warning);
        return false;
    };
    const Result<RgbaImage> image = ReadPicture(pictureFile);
    if (!image) return failed(image.error().message);
    const Result<bool> changed = history_->Change([&](IconDocument& document) {
        return PutPicture(document, picture, *image, pictureChoices_.kinds, options);
    });
    if (!changed) return failed(changed.error().message);
    if (*changed) ShowDocument();
    return *changed;
}

void ViewerSession::SetPictureChoices(const PictureChoices& choices) {
    pictureChoices_ = choices;
    view_.SessionChanged();
}

IconKinds ViewerSession::PictureKinds() const {
    if (pictureChoices_.kinds) {
        // The menu's switches leave no set the encoders refuse; one would show as chosen.
        const Result<IconKinds> kinds = CompleteKinds(*pictureChoices_.kinds);
        return kinds ? *kinds : *pictureChoices_.kinds;
    }
    return history_ ? KindsOf(history_->Document()) : kDefaultKinds;
}

bool ViewerSession::Undo() {
    if (!history_ || !history_->Undo()) return false;
    ShowDocument();
    return true;
}

bool ViewerSession::Redo() {
    if (!history_ || !history_->Redo()) return false;
    ShowDocument();
    return true;
}

bool ViewerSession::Write(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = history_->Document().Write();
    files::AtomicWriteOptions options;
    options.failureText = files::CauseText;  // said in the session's own sentences
    if (const Result<void> written = files::WriteAtomically(path, bytes, options); !written) {
        const std::string& why = written.error().message;
        ReportFailure(path, Filled(Text(ViewerText::NotSaved), {why}));
        view_.SessionChanged();
        view_.ShowBox(Filled(Text(ViewerText::SaveIconFailed), {DisplayName(path), why}),
                      kErrorCaption, MessageKind::Warning);
        return false;
    }
    history_->MarkSaved();
    status_.clear();
    return true;
}

bool ViewerSession::SaveIcon() {
    if (!history_ || !current_ || !Write(*current_)) return false;
    view_.SessionChanged();
    return true;
}

bool ViewerSession::SaveIconAs(const fs::path& path) {
    if (!history_ || !Write(path)) return false;
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    current_ = error ? path : absolute;
    position_.reset();
    // The report names the new file.
    ShowDocument();
    return true;
}

fs::path ViewerSession::IconFileName() const {
    return current_ ? current_->filename() : fs::path();
}

bool ViewerSession::MayDiscardChanges() {
    if (!Unsaved()) return true;
    switch (view_.AskToSave(Filled(Text(ViewerText::UnsavedQuestion), {DisplayName(*current_)}))) {
        case SaveAnswer::Save:
            return SaveIcon();
        case SaveAnswer::Discard:
            return true;
        case SaveAnswer::Cancel:
            break;
    }
    return false;
}

}  // namespace bitloom
