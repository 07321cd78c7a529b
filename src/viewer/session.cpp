#include <bitloom/viewer_files.h>
#include <bitloom/viewer_session.h>

#include <bitloom/file_names.h>
#include <bitloom/limits.h>

#include <algorithm>
#include <system_error>

namespace bitloom {

namespace fs = std::filesystem;

ViewerSession::ViewerSession(SessionView& view) : view_(view) {}

ViewerSession::~ViewerSession() = default;

void ViewerSession::Open(const fs::path& path) {
    position_.reset();
    Load(path, Boxes::Shown);
}

void ViewerSession::Load(const fs::path& path, Boxes boxes) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    current_ = error ? path : absolute;
    status_.clear();
    description_.emplace();
    description_->path = files::TextFromPath(*current_);
    Clear();
    std::unique_ptr<IconSource> file = OpenIconFile(path);
    if (!file) {
        // Nothing to load, and no box: the status line says why.
        description_->error = WhyNotOpened(path);
        ReportFailure(path, description_->error);
        view_.SessionChanged();
        return;
    }
    // The whole file when it is small enough to be looked at, as the converter reads it; else
    // the load reads the open file.
    const auto bytes = ReadRest(*file, kMaxIconFileBytes);
    description_->structure = bytes ? InspectIcon(*bytes) : NotInspected(file->Size());
    RenderResult result = RenderIcon(bytes ? MemoryIconSource(*bytes) : std::move(file), options_,
                                     unselected_, selected_);
    const bool layerPresent = result.layerPresent;
    DescribeLoad(*description_, std::move(result), unselected_, selected_);
    // The first message of a load says what went wrong first.
    if (!description_->messages.empty()) {
        ReportFailure(*current_, description_->messages.front().text);
    } else if (!layerPresent) {
        ReportFailure(path,
                      Filled(Text(ViewerText::LayerMissing), {IconLayerName(options_.layer)}));
    }
    view_.SessionChanged();
    // The boxes come once the pictures are shown, so the areas repaint right behind them.
    if (boxes == Boxes::Shown) {
        for (const ShownBox& box : LoadBoxes(description_->messages))
            view_.ShowBox(box.text, box.caption, box.kind);
    }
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
    if (current_) Load(*current_, Boxes::Quiet);
    return true;
}

std::string ViewerSession::DetailsText() const {
    return description_ ? DescriptionText(*description_) : std::string();
}

void ViewerSession::Drop(const std::vector<fs::path>& names) {
    // Names are taken whole: a cut at some length could match or open a different file.
    for (const fs::path& name : names) {
        if (HasIconFileName(name)) {
            Open(name);
            return;
        }
    }
    // A drop always discards the pictures, also when it brings no icon file.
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
    if (!index) return;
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
    return WindowTitle(current_, position_);
}

EnabledCommands ViewerSession::Enabled() const {
    EnabledCommands enabled;
    enabled.saveUnselected = enabled.copyUnselected = !unselected_.Empty();
    enabled.saveSelected = enabled.copySelected = !selected_.Empty();
    enabled.copy = HasPicture();
    return enabled;
}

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

}  // namespace bitloom
