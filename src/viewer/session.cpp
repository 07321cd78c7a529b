#include <bitloom/viewer_files.h>
#include <bitloom/viewer_session.h>

#include <algorithm>
#include <system_error>

namespace bitloom {

namespace fs = std::filesystem;

ViewerSession::ViewerSession(SessionView& view)
    : view_(view), reader_(*this, unselected_, selected_) {}

ViewerSession::~ViewerSession() = default;

void ViewerSession::Open(const fs::path& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    current_ = error ? path : absolute;
    status_.clear();
    boxShown_ = false;
    loadEnded_ = false;
    Clear();
    reader_.LoadIconFile(path);
    // The reader says nothing of a file it could not open; the status line does.
    if (!boxShown_ && !loadEnded_) ReportFailure(path, WhyNotOpened(path));
    view_.SessionChanged();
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
    status_.clear();
    if (!names.empty()) ReportFailure(names.front(), Text(ViewerText::NotAnIconName));
    Clear();
}

void ViewerSession::ShowNext() {
    if (!current_) return;
    if (const auto next = NeighbourIcon(*current_, 1)) Open(*next);
}

void ViewerSession::ShowPrevious() {
    if (!current_) return;
    if (const auto previous = NeighbourIcon(*current_, -1)) Open(*previous);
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
    return WindowTitle(current_);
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
    std::string line = Text(ViewerText::StatusLine);
    std::string oneLine = message;
    // One line under the pictures: the message's own line breaks become blanks.
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    line.replace(line.find("%2"), 2, oneLine);
    line.replace(line.find("%1"), 2, DisplayName(file));
    status_ = line;
}

void ViewerSession::ShowMessage(const std::string& text, const std::string& caption,
                                MessageKind kind) {
    // The first message of a load says what went wrong first.
    if (!boxShown_ && current_) ReportFailure(*current_, text);
    boxShown_ = true;
    view_.SessionChanged();
    view_.ShowBox(text, caption, kind);
}

void ViewerSession::RedrawPictures() {
    loadEnded_ = true;
    view_.SessionChanged();
}

}  // namespace bitloom
