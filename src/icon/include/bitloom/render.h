// Loading an icon with the user's choices: the palette of classic pictures, which layer of the
// icon to show, colour 0 of classic pictures as transparent, and the selected picture as
// Workbench draws it when the icon holds none. With the default options a load gives exactly
// what the loading sequence gives (IconReader).
#pragma once

#include <bitloom/bitmap.h>
#include <bitloom/icon.h>
#include <bitloom/limits.h>
#include <bitloom/palette.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bitloom {

// The pictures an icon can hold, oldest first. Best is the one the loading sequence shows: ARGB,
// then IMAG, then NewIcon, then planar.
enum class IconLayer {
    Best,
    Classic,  // the planar pictures
    NewIcon,  // the "IM1=" and "IM2=" pictures
    Colour,   // the IMAG or ARGB pictures of the colour icon block, or a PNG icon's pictures
};
// The layers' names as the command line and the settings spell them, in the order offered.
inline constexpr NamedValue<IconLayer> kIconLayerNames[] = {
    {IconLayer::Best, "best"},
    {IconLayer::Classic, "classic"},
    {IconLayer::NewIcon, "newicon"},
    {IconLayer::Colour, "colour"},
};
const char* IconLayerName(IconLayer layer);
std::optional<IconLayer> ParseIconLayer(std::string_view text);

enum class SelectedMode {
    Stored,     // the selected picture the icon holds, or none
    Workbench,  // a classic icon without one gets the picture Workbench highlights it with
};
inline constexpr NamedValue<SelectedMode> kSelectedModeNames[] = {
    {SelectedMode::Stored, "stored"},
    {SelectedMode::Workbench, "workbench"},
};
// From "stored" or "workbench".
std::optional<SelectedMode> ParseSelectedMode(std::string_view text);

// How Workbench highlights a selected icon, from the low two bits of its gadget flags.
enum class HighlightMode {
    Complement,  // every plane inverted over the whole picture
    Backfill,    // the same, but colour 0 connected to the picture's border stays
    Image,       // the icon's own selected picture
    None,        // no highlight
};
HighlightMode HighlightFromFlags(std::uint16_t gadgetFlags);
// "complement", "backfill", "image", "none".
const char* HighlightModeName(HighlightMode mode);

struct RenderOptions {
    PaletteName palette = PaletteName::MagicWB;
    // A palette file's colours; when set they replace the named palette for every classic picture.
    std::optional<Palette> paletteColours;
    IconLayer layer = IconLayer::Best;
    // Colour 0 of classic pictures around the drawing (connected to the picture's border)
    // becomes transparent: alpha 0 and the alpha flag. NewIcon pictures follow their own
    // header's mark (every pixel of colour 0) whatever this says; colour and PNG icons keep
    // their alpha.
    bool classicTransparency = false;
    SelectedMode selected = SelectedMode::Stored;
    // Pictures of more pixels are refused before they are made: the load ends with a message
    // saying so. Hosts that run for other programs pass kMaxHostPicturePixels; the default
    // is what a bitmap may hold.
    std::uint64_t maxPicturePixels = Bitmap::kMaxPixelBytes / 4;
};

struct RenderResult {
    // What the loading sequence had to say, in order.
    std::vector<LoadMessage> messages;
    // The loading sequence ran to its end, or the layer asked for was decoded before a later
    // part of the file failed: the pictures are to be shown.
    bool shown = false;
    // The icon holds the layer asked for (always true for Best). When false both pictures are
    // empty.
    bool layerPresent = true;
    PictureSource unselectedSource = PictureSource::None;
    PictureSource selectedSource = PictureSource::None;
    // The selected picture was drawn the way Workbench highlights the icon.
    bool selectedHighlighted = false;
    // The icon's revision (low byte of its gadget's user data) and gadget flags, for classic
    // icons; zero for PNG icons and files whose header could not be read.
    std::uint8_t revision = 0;
    std::uint16_t gadgetFlags = 0;
};

// Loads the icon into the two pictures (emptied first) with the options; the result says what
// the loading sequence said and whether the pictures are to be shown. A source that could not
// be opened (null) gives no message and nothing to show.
RenderResult RenderIcon(std::unique_ptr<IconSource> source, const RenderOptions& options,
                        Bitmap& unselected, Bitmap& selected);
RenderResult RenderIconData(std::span<const std::uint8_t> bytes, const RenderOptions& options,
                            Bitmap& unselected, Bitmap& selected);

}  // namespace bitloom
