// Editing the open icon in the window, without a toolkit: what the Information dialog shows
// and changes, the edits of its tooltype list, the choices new pictures are made with, and
// the history of the icon's document since it was opened, for undo and redo and for telling
// whether it has unsaved changes.
#pragma once

#include <bitloom/encode.h>
#include <bitloom/icon_document.h>
#include <bitloom/result.h>
#include <bitloom/viewer_texts.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bitloom {

// What the Information dialog shows of an icon and lets the user change. Texts are UTF-8,
// as windows show them; the icon holds ISO 8859-1.
struct IconInformation {
    std::uint8_t type = 0;    // the do_Type code as stored, also one no type has
    std::string defaultTool;  // empty: none
    std::uint32_t stack = 0;
    // Whether the icon keeps its place in the window; it can only be given up here, as
    // Workbench places an icon without one itself.
    bool hasPosition = false;
    bool keepPosition = false;
    // The tooltypes the user edits: the NewIcon lines are neither shown nor touched.
    std::vector<std::string> toolTypes;
    // For disks, drawers and garbage: the window they open and how it shows its contents
    // (nothing: the icon keeps no view).
    std::optional<DrawerWindow> drawer;
    std::optional<DrawerView> view;
    bool operator==(const IconInformation&) const = default;
};

// The icon's Information.
IconInformation InformationOf(const IconDocument& document);

// Makes the document say what `wanted` says where it differs from `shown` (what the dialog
// showed), and leaves everything else as it is: a field the user did not change is never
// rewritten. Refused, with the document as it was, when the icon cannot take a change or a
// text has characters an icon cannot hold.
Result<void> ApplyInformation(IconDocument& document, const IconInformation& shown,
                              const IconInformation& wanted);

// The types the dialog offers, in the order of their codes, with their names.
struct TypeChoice {
    IconType type;
    ViewerText text;
};
inline constexpr TypeChoice kTypeChoices[] = {
    {IconType::Disk, ViewerText::DiskType},       {IconType::Drawer, ViewerText::DrawerType},
    {IconType::Tool, ViewerText::ToolType},       {IconType::Project, ViewerText::ProjectType},
    {IconType::Garbage, ViewerText::GarbageType}, {IconType::Device, ViewerText::DeviceType},
    {IconType::Kick, ViewerText::KickType},       {IconType::AppIcon, ViewerText::AppIconType},
};
// The name the type list shows for a code: its type's, or "Unknown (N)".
std::string TypeChoiceText(std::uint8_t type);

struct ViewChoice {
    DrawerView view;
    ViewerText text;
};
inline constexpr ViewChoice kViewChoices[] = {
    {DrawerView::Default, ViewerText::DefaultView}, {DrawerView::Icons, ViewerText::IconsView},
    {DrawerView::Name, ViewerText::NameView},       {DrawerView::Date, ViewerText::DateView},
    {DrawerView::Size, ViewerText::SizeView},       {DrawerView::Type, ViewerText::TypeView},
};

// --- the tooltype list ---
// A disabled tooltype is one in parentheses, "(KEY=VALUE)", as Workbench users write them.
bool ToolTypeEnabled(const std::string& line);
std::string ToolTypeWithState(const std::string& line, bool enabled);
// Moves the line at `index` one place up (step -1) or down (+1); the line's new index, or
// `index` when it is at that end already.
std::size_t MoveToolType(std::vector<std::string>& lines, std::size_t index, int step);

// --- new pictures ---
// The kinds a new picture is made in: those asked for, or the icon's own.
struct PictureChoices {
    std::optional<IconKinds> kinds;  // nothing: the kinds the icon holds
    Dither dither = Dither::Off;
};
// The kinds as they will be after switching one on or off: a PNG icon carries no other kind,
// NewIcon and colour pictures need the classic one, and at least one kind stays.
IconKinds KindsSwitched(IconKinds kinds, IconKind kind, bool on);
// The kinds in the order the menu lists them, with their texts.
struct KindChoice {
    IconKind kind;
    ViewerText text;
};
inline constexpr KindChoice kKindChoices[] = {
    {IconKind::Classic, ViewerText::ClassicKind}, {IconKind::NewIcon, ViewerText::NewIconKind},
    {IconKind::Colour, ViewerText::ColourKind},   {IconKind::Argb, ViewerText::ArgbKind},
    {IconKind::Png, ViewerText::PngKind},
};

// --- the history of changes ---
// The document as opened and after each change since, for undo and redo. The document that
// was last saved (at first the one opened) counts as having no unsaved changes.
class EditHistory {
public:
    explicit EditHistory(IconDocument opened);

    const IconDocument& Document() const { return states_[at_]; }
    // Makes a change on a copy of the document and keeps it as one step when it changed the
    // file's bytes; whether it did. The changes a redo would bring back are forgotten. A
    // change that fails leaves the history as it was and gives its error.
    Result<bool> Change(const std::function<Result<void>(IconDocument&)>& change);
    bool CanUndo() const { return at_ > 0; }
    bool CanRedo() const { return at_ + 1 < states_.size(); }
    bool Undo();
    bool Redo();
    bool Unsaved() const { return saved_ != at_; }
    void MarkSaved() { saved_ = at_; }

private:
    std::vector<IconDocument> states_;
    std::size_t at_ = 0;
    std::optional<std::size_t> saved_ = 0;  // nothing: the saved document is undone and gone
};

}  // namespace bitloom
