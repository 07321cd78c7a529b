// How the viewer shows its pictures: the zoom steps and fitting, the background behind
// transparent pixels, and the view settings kept between runs in a small store.
#pragma once

#include <bitloom/palette.h>
#include <bitloom/render.h>
#include <bitloom/viewer_texts.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace bitloom {

// Zoom factors: whole multiples from 1 to 8, or kFitZoom to fit the picture into the area.
inline constexpr int kFitZoom = 0;
inline constexpr int kMinZoom = 1;
inline constexpr int kMaxZoom = 8;

// A zoom factor or kFitZoom as given, anything else brought into 1 to 8.
int ValidZoom(int zoom);

// The scale at which a picture of width by height fits an area: the largest whole multiple
// that fits, or the reduction that fits when the picture is larger than the area; 1 for an
// empty picture or area.
double FitScale(int width, int height, int areaWidth, int areaHeight);

// The scale a picture of width by height shows at with a zoom, in an area of areaWidth by
// areaHeight pixels of the screen with pixelsPerPoint of them to a point: the zoom itself, or
// for kFitZoom the fitting scale in points.
double ShownScale(int zoom, int width, int height, int areaWidth, int areaHeight,
                  int pixelsPerPoint = 1);

// The side of a picture at a scale in pixels of the screen, at least one; nothing for an empty
// picture.
int ShownSide(int side, double scale);

// The zoom after Zoom In or Zoom Out, from the zoom in force and the scale the pictures are
// shown at (which differs from the zoom when they are fitted): the next whole step above
// (below) the scale shown, or the zoom in force when there is none.
int ZoomedIn(int zoom, double shownScale);
int ZoomedOut(int zoom, double shownScale);

// How far the pictures are moved to show a part of a zoomed picture larger than its area, in
// pixels of the screen: the picture's pixel shown at the area's top left corner.
struct PanOffset {
    int x = 0;
    int y = 0;
    bool operator==(const PanOffset&) const = default;
};

// How far a picture of shownWidth by shownHeight screen pixels can move in an area: the part
// that does not fit, nothing along a side where it fits.
PanOffset PanLimit(int shownWidth, int shownHeight, int areaWidth, int areaHeight);
// The offset moved by a step (stepRight, stepDown) and kept between none and the limit.
PanOffset Panned(PanOffset offset, int stepRight, int stepDown, PanOffset limit);
// The larger limit along each side: both pictures move together, as far as the one that can
// move further.
PanOffset LargerLimit(PanOffset first, PanOffset second);

// What shows through transparent pixels and around the picture.
enum class Background { White, WorkbenchGrey, Checkerboard };

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};
// The colour of a background: white, the Workbench's grey (colour 0 of its palette), or for
// the checkerboard the colour of its light squares.
Rgb BackgroundColour(Background background);
// The checkerboard's dark squares, and the side of every square in pixels of the screen.
inline constexpr Rgb kCheckerDark{0xCC, 0xCC, 0xCC};
inline constexpr int kCheckerSquare = 8;

// The choices of background in menu order, with their menu texts.
struct BackgroundChoice {
    Background background;
    ViewerText text;
    const char* key;  // how the settings keep it
};
inline constexpr BackgroundChoice kBackgroundChoices[] = {
    {Background::White, ViewerText::WhiteBackground, "white"},
    {Background::WorkbenchGrey, ViewerText::WorkbenchGreyBackground, "workbench"},
    {Background::Checkerboard, ViewerText::CheckerboardBackground, "checkerboard"},
};

// How far an arrow key moves the pictures, in pixels of the screen.
inline constexpr int kPanStep = 16;

// What the zoom display shows: "3×" for a zoom, "Fit, 2.5×" for a fitted picture at the
// scale it is shown at (at most two decimals).
std::string ZoomDisplay(int zoom, double shownScale);

// How classic pictures are coloured, which layer of the icon is shown, and whether a classic
// icon without a selected picture gets the one Workbench draws: the converter's choices.
struct Rendering {
    PaletteName palette = PaletteName::MagicWB;
    // When not empty, this GIMP palette file's colours replace the named palette.
    std::filesystem::path paletteFile;
    IconLayer layer = IconLayer::Best;
    SelectedMode selected = SelectedMode::Stored;
    bool operator==(const Rendering&) const = default;
};

// The named palettes and the layers in menu order, with their menu texts.
struct PaletteChoice {
    PaletteName palette;
    ViewerText text;
};
inline constexpr PaletteChoice kPaletteChoices[] = {
    {PaletteName::Auto, ViewerText::AutoPalette},
    {PaletteName::MagicWB, ViewerText::MagicWBPalette},
    {PaletteName::Wb13, ViewerText::Os1Palette},
    {PaletteName::Wb2, ViewerText::Os2Palette},
};
struct LayerChoice {
    IconLayer layer;
    ViewerText text;
};
inline constexpr LayerChoice kLayerChoices[] = {
    {IconLayer::Best, ViewerText::BestLayer},
    {IconLayer::Classic, ViewerText::ClassicLayer},
    {IconLayer::NewIcon, ViewerText::NewIconLayer},
    {IconLayer::Colour, ViewerText::ColourLayer},
};

// Where settings are kept between runs: QSettings on Linux, the registry on Windows.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // A value as a whole number, nothing when it is missing or not a number.
    virtual std::optional<int> ReadNumber(const std::string& key) const = 0;
    // A value as text, nothing when it is missing.
    virtual std::optional<std::string> ReadText(const std::string& key) const = 0;
    virtual void WriteNumber(const std::string& key, int value) = 0;
    virtual void WriteText(const std::string& key, const std::string& value) = 0;
};

// Where the store keeps the view settings.
inline constexpr const char* kSettingsOrganisation = "Bitloom";
inline constexpr const char* kSettingsApplication = "Bitloom";
inline constexpr const char* kZoomKey = "view/zoom";
inline constexpr const char* kBackgroundKey = "view/background";
inline constexpr const char* kDetailsKey = "view/details";
inline constexpr const char* kPaletteKey = "render/palette";  // a palette's name, or "file"
inline constexpr const char* kPaletteFileKey = "render/palette_file";
inline constexpr const char* kLayerKey = "render/layer";
inline constexpr const char* kWorkbenchSelectedKey = "render/workbench_selected";

struct ViewSettings {
    int zoom = kMinZoom;
    Background background = Background::White;
    bool detailsShown = false;
    Rendering rendering;
};

// The stored view settings; a value that is missing or makes no sense gives the default.
ViewSettings LoadViewSettings(const SettingsStore& store);
void SaveViewSettings(SettingsStore& store, const ViewSettings& settings);

}  // namespace bitloom
