// An icon file as a document of parts that each keep their own bytes, for editing icons
// without losing anything: a classic icon (DiskObject) splits into its header, drawer block,
// images, strings, tooltypes, second drawer block, colour icon block and trailing bytes; a PNG
// icon into its two PNG streams, with the attribute chunk of the first read into its tags.
//
// Writing copies every part as it was read unless an edit changed it, so a document read and
// written with no edit gives the file back byte for byte, and an edit rewrites only the parts
// it touches (a new position rewrites 8 bytes of the header). An edit that brings a part back
// to what was read gives back the bytes that were read.
//
// Knows no window and no command line. A file that cannot be read and an edit the icon cannot
// take are reported as an Error in the user's words ("the file ends inside the tooltypes",
// "the icon has no drawer window"): BadData or Unsupported for a file, Refused for an edit.
#pragma once

#include <bitloom/icon_sections.h>
#include <bitloom/result.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bitloom {

// The do_Type values.
enum class IconType : std::uint8_t {
    Disk = 1,
    Drawer = 2,
    Tool = 3,
    Project = 4,
    Garbage = 5,
    Device = 6,
    Kick = 7,
    AppIcon = 8,
};
// "disk", "drawer", "tool", "project", "garbage", "device", "kick", "appicon"; nothing else.
std::optional<IconType> IconTypeFromName(std::string_view name);
// Disk, drawer and garbage icons open a window, and carry its drawer block.
bool IconTypeHasDrawer(IconType type);

// "No position": Workbench places the icon itself.
inline constexpr std::int32_t kNoPosition = std::int32_t(0x80000000u);

struct IconPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const IconPosition&) const = default;
};

// The window a drawer, disk or garbage icon opens.
struct DrawerWindow {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    bool operator==(const DrawerWindow&) const = default;
};

// How a drawer shows its contents (icons written since OS 2), as the second drawer block
// stores it.
enum class DrawerView : std::uint16_t {
    Default = 0,
    Icons = 1,
    Name = 2,
    Date = 3,
    Size = 4,
    Type = 5
};
enum class DrawerShow : std::uint32_t { Default = 0, Icons = 1, All = 2 };
std::optional<DrawerView> DrawerViewFromName(std::string_view name);  // icons|name|date|size|type
std::optional<DrawerShow> DrawerShowFromName(std::string_view name);  // all|icons

// The NewIcon lines of the tooltypes: the " " line, the marker and the picture lines.
inline constexpr std::string_view kNewIconSpacer = " ";
inline constexpr std::string_view kNewIconMarker = "*** DON'T EDIT THE FOLLOWING LINES!! ***";
// Whether a tooltype holds NewIcon picture data ("IM1=" or "IM2=" lines).
bool IsNewIconPictureLine(std::string_view text);

// One planar image record: the 20-byte image header and its plane data, as stored.
struct PlanarImageRecord {
    std::vector<std::uint8_t> bytes;
    PlanarImageHeader Header() const;
};

// One string record as stored: a 32-bit length counting the closing zero, then the bytes.
struct StringRecord {
    std::vector<std::uint8_t> bytes;
    // The text up to its first zero.
    std::string Text() const;
    // A record as icon.library writes one: the text, its zero, the length counting both.
    static StringRecord FromText(std::string_view text);
};

// One tag of a PNG icon's attribute chunk: a number, or a string (the default tool and
// each tooltype) kept without its closing zero.
struct PngIconTag {
    std::uint32_t tag = 0;
    std::uint32_t value = 0;
    std::optional<std::string> text;
    bool operator==(const PngIconTag&) const = default;
};

class IconDocument {
public:
    enum class Kind { DiskObject, PngIcon };

    // A new classic icon of the type with its planar images, as icon.library writes one: no
    // position, a 4096-byte stack for tools and projects, a drawer block (and the second one)
    // for types with a drawer, no default tool and no tooltypes, revision of OS 2 and later.
    // Refused as SetPlanarImages refuses images.
    static Result<IconDocument> NewDiskObject(IconType type, PlanarImageRecord unselected,
                                              std::optional<PlanarImageRecord> selected);
    // A new PNG icon of the two PNG streams (the second may be empty), with the attribute
    // chunk of a new icon of the type: its stack, and its drawer window for types with one.
    // Refused as SetPngStreams refuses streams.
    static Result<IconDocument> NewPngIcon(IconType type, std::vector<std::uint8_t> first,
                                           std::vector<std::uint8_t> second);

    // Splits a whole icon file into its parts. BadData naming what is wrong when the file is
    // no icon, is cut short, or a size in it points past its end; Unsupported for a PNG icon
    // whose attributes no single edit could keep.
    static Result<IconDocument> Read(std::span<const std::uint8_t> bytes);

    // The file: every part in order, each as read unless an edit changed it.
    std::vector<std::uint8_t> Write() const;

    Kind GetKind() const { return kind_; }

    // --- what the icon says ---
    // The do_Type byte (for a PNG icon its type tag, project when it has none).
    std::uint8_t TypeCode() const;
    std::optional<IconPosition> Position() const;  // nothing: no position
    std::uint32_t StackSize() const;
    std::optional<std::string> DefaultTool() const;
    // Every tooltype in order, NewIcon lines included.
    std::vector<std::string> ToolTypes() const;
    // The tooltypes a user edits: all but the NewIcon lines.
    std::vector<std::string> UserToolTypes() const;
    // The value of the first enabled tooltype KEY (case does not matter): "" for a flag,
    // nothing when there is none.
    std::optional<std::string> ToolTypeValue(std::string_view key) const;
    std::optional<DrawerWindow> GetDrawerWindow() const;  // nothing: the type has none
    // View mode and show setting; nothing when the icon keeps none (no second drawer block).
    std::optional<DrawerView> View() const;
    std::optional<DrawerShow> Show() const;

    // --- edits: each returns whether anything changed; one the icon cannot take changes
    // nothing and is Refused, saying why; those every icon takes give a plain bool ---
    // KEY=VALUE, or the flag KEY without a value. Replaces the first enabled tooltype KEY,
    // else a disabled one, else goes before the NewIcon lines.
    Result<bool> SetToolType(std::string_view key, std::optional<std::string_view> value);
    Result<bool> DisableToolType(std::string_view key);  // KEY=VALUE becomes (KEY=VALUE)
    Result<bool> EnableToolType(std::string_view key);   // (KEY=VALUE) becomes KEY=VALUE
    Result<bool> RemoveToolType(std::string_view key);   // every tooltype KEY, enabled or not
    // Replaces every tooltype but the NewIcon lines, which stay after the new ones.
    Result<bool> ReplaceUserToolTypes(const std::vector<std::string>& toolTypes);
    Result<bool> SetDefaultTool(std::optional<std::string_view> tool);  // nothing removes it
    bool SetStackSize(std::uint32_t bytes);
    bool SetPosition(std::optional<IconPosition> position);  // nothing: no position
    // A type with a drawer gains a drawer block (and the second one for icons written since
    // OS 2) with the values Workbench gives a new drawer; one without loses them.
    bool SetType(IconType type);
    Result<bool> SetDrawerWindow(const DrawerWindow& window);
    Result<bool> SetView(DrawerView view);
    Result<bool> SetShow(DrawerShow show);

    // --- the parts, for encoders that replace pictures ---
    // Classic icons.
    const std::array<std::uint8_t, 78>& Header() const { return header_; }
    const PlanarImageRecord& UnselectedImage() const { return unselected_; }
    const std::optional<PlanarImageRecord>& SelectedImage() const { return selected_; }
    // These refuse a part that is not what it says, or a part a PNG icon does not carry,
    // changing nothing.
    // Replaces the planar images; the header's selected-image mark and highlight mode
    // (alternate image, or complement without one) and the gadget's size follow them.
    Result<void> SetPlanarImages(PlanarImageRecord unselected,
                                 std::optional<PlanarImageRecord> selected);
    // Replaces the NewIcon lines with " ", the marker and the given "IM1="/"IM2=" lines (or
    // removes them all when lines is empty), after the user's tooltypes.
    Result<void> SetNewIconLines(const std::vector<std::string>& pictureLines);
    // The colour icon block ("FORM" ... "ICON") as stored; empty when there is none.
    std::span<const std::uint8_t> ColourIconBlock() const { return colourIcon_; }
    Result<void> SetColourIconBlock(std::vector<std::uint8_t> form);  // empty removes it
    std::span<const std::uint8_t> TrailingBytes() const { return trailing_; }

    // PNG icons: the tags of the attribute chunk, and the two streams as they will be
    // written (index 0 or 1), each from its signature to its IEND chunk, the attribute chunk
    // in the first; the second is empty when there is none.
    const std::vector<PngIconTag>& Tags() const { return png_.tags; }
    std::vector<std::uint8_t> PngStream(std::size_t index) const;
    // Replaces the pictures; the attribute chunk goes into the first stream. Each stream must
    // be PNG chunks from a signature to IEND, with no attribute chunk of its own.
    Result<void> SetPngStreams(std::vector<std::uint8_t> first, std::vector<std::uint8_t> second);

private:
    IconDocument() = default;
    Result<void> ReadDiskObject(std::span<const std::uint8_t> bytes);
    Result<void> ReadPngIcon(std::span<const std::uint8_t> bytes);

    // The tooltypes as their records; `readSize` and `readRecords` are kept so that a list
    // edited back to what was read writes the bytes that were read.
    struct ToolTypeArray {
        std::array<std::uint8_t, 4> size{};
        std::vector<StringRecord> records;
        std::array<std::uint8_t, 4> readSize{};
        std::vector<std::vector<std::uint8_t>> readRecords;
    };
    // The first PNG stream around its attribute chunk, the tags read from the chunk and any
    // bytes at its end that are no whole tag.
    struct PngParts {
        std::vector<std::uint8_t> beforeChunk;
        std::vector<std::uint8_t> chunk;  // length, type, data and CRC, as written
        std::vector<std::uint8_t> afterChunk;
        std::vector<std::uint8_t> second;
        std::vector<PngIconTag> tags;
        std::vector<std::uint8_t> tagTail;
        std::vector<std::uint8_t> readChunk;
        std::vector<PngIconTag> readTags;
    };

    struct ToolTypeEntry;
    std::vector<ToolTypeEntry> ToolTypeEntries() const;
    bool SetToolTypeEntries(const std::vector<ToolTypeEntry>& entries);
    bool SetTags(std::vector<PngIconTag> tags);
    std::optional<std::uint32_t> TagValue(std::uint32_t tag) const;
    bool SetHeader32(std::size_t at, std::uint32_t value);
    bool HasDrawer() const;
    void MarkPresent(std::size_t pointerAt);

    Kind kind_ = Kind::DiskObject;
    std::array<std::uint8_t, 78> header_{};
    std::optional<std::array<std::uint8_t, 56>> drawer_;
    PlanarImageRecord unselected_;
    std::optional<PlanarImageRecord> selected_;
    std::optional<StringRecord> defaultTool_;
    std::optional<ToolTypeArray> toolTypes_;
    std::optional<StringRecord> toolWindow_;
    std::optional<std::array<std::uint8_t, 6>> drawer2_;
    std::vector<std::uint8_t> colourIcon_;
    std::vector<std::uint8_t> trailing_;
    PngParts png_;
    // What was read, for edits that bring a part back to it: the header's pointers, the
    // default tool, the drawer blocks and whether there were tooltypes.
    std::array<std::uint8_t, 78> readHeader_{};
    std::optional<StringRecord> readDefaultTool_;
    std::optional<std::array<std::uint8_t, 56>> readDrawer_;
    std::optional<std::array<std::uint8_t, 6>> readDrawer2_;
    bool readToolTypes_ = false;
};

}  // namespace bitloom
