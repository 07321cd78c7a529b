/*
 * Works out how the viewer shows a picture, without drawing anything: zoom steps, the scale on
 * screen, how far the picture can be panned, and the settings kept between runs. A zoom is either
 * a whole factor or kFitZoom, and only ShownScale turns it into the scale in use, which the zoom
 * steps and ZoomDisplay then take as input. ShownSide gives the size at that scale, PanLimit the
 * room left for panning, and Panned keeps an offset inside it. Loading starts from the defaults
 * and replaces just those settings whose stored value is understood.
 */
#include <bitloom/viewer_view.h>

#include <bitloom/file_names.h>
#include <bitloom/icon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace bitloom {

// kFitZoom is a marker and not a factor, so it has to pass before the clamp.
int ValidZoom(int zoom) {
    return zoom == kFitZoom ? kFitZoom : std::clamp(zoom, kMinZoom, kMaxZoom);
}

// The tighter side decides. A 40 by 30 picture in a 100 by 100 area could grow 2.5 times across
// and 3.33 times down, so it gets 2.5, floored to 2. A 200 by 100 picture gets 0.5, which stays a
// fraction. An empty side gives 1.0 and avoids dividing by zero.
double FitScale(int width, int height, int areaWidth, int areaHeight) {
    if (width <= 0 || height <= 0 || areaWidth <= 0 || areaHeight <= 0) return 1.0;
    const double scale = std::min(double(areaWidth) / width, double(areaHeight) / height);
    // Whole multiples keep every picture pixel a square of the same size.
    return scale >= 1.0 ? std::floor(scale) : scale;
}

double ShownScale(int zoom, int width, int height, int areaWidth, int areaHeight,
                  int pixelsPerPoint) {
    if (zoom != kFitZoom) return zoom;
    return FitScale(width, height, areaWidth, areaHeight) / std::max(1, pixelsPerPoint);
}

// A very small scale still leaves a real picture one pixel; 0 is kept for no picture at all.
int ShownSide(int side, double scale) {
    return side > 0 && scale > 0 ? std::max(1, int(std::lround(side * scale))) : 0;
}

// From a fit, goes to the next whole factor above what is shown: 1.5 leads to 2, and exactly 2
// leads to 3. With none left up to kMaxZoom, the fit stays.
int ZoomedIn(int zoom, double shownScale) {
    if (zoom != kFitZoom) return std::min(zoom + 1, kMaxZoom);
    const int above = int(std::floor(shownScale)) + 1;
    return above <= kMaxZoom ? std::max(above, kMinZoom) : kFitZoom;
}

// The mirror of ZoomedIn: a fit shown at 2.5 leads to 2, and one shown at exactly 2 leads to 1.
int ZoomedOut(int zoom, double shownScale) {
    if (zoom != kFitZoom) return std::max(zoom - 1, kMinZoom);
    const int below = int(std::ceil(shownScale)) - 1;
    return below >= kMinZoom ? std::min(below, kMaxZoom) : kFitZoom;
}

PanOffset PanLimit(int shownWidth, int shownHeight, int areaWidth, int areaHeight) {
    return {std::max(0, shownWidth - std::max(areaWidth, 0)),
            std::max(0, shownHeight - std::max(areaHeight, 0))};
}

PanOffset Panned(PanOffset offset, int stepRight, int stepDown, PanOffset limit) {
    // In a wider type: an offset and a step near the ends of int would overflow.
    const auto moved = [](int from, int step, int most) {
        return int(std::clamp(std::int64_t{from} + step, std::int64_t{0},
                              std::int64_t{std::max(most, 0)}));
    };
    return {moved(offset.x, stepRight, limit.x), moved(offset.y, stepDown, limit.y)};
}

PanOffset LargerLimit(PanOffset first, PanOffset second) {
    return {std::max(first.x, second.x), std::max(first.y, second.y)};
}

// The checkerboard gets white here, the colour of its light squares; the dark ones are up to the
// drawing code.
Rgb BackgroundColour(Background background) {
    if (background == Background::WorkbenchGrey) {
        return {StandardPalette[0], StandardPalette[1], StandardPalette[2]};
    }
    return {0xFF, 0xFF, 0xFF};
}

std::string ZoomDisplay(int zoom, double shownScale) {
    if (zoom != kFitZoom) return Filled(Text(ViewerText::ZoomShown), {std::to_string(zoom)});
    char number[32];
    std::snprintf(number, sizeof number, "%.2f", shownScale);
    std::string shown = number;
    // "2.50" reads "2.5", "3.00" reads "3".
    while (shown.back() == '0') shown.pop_back();
    if (shown.back() == '.') shown.pop_back();
    return Filled(Text(ViewerText::FitZoomShown), {shown});
}

namespace {

Rendering LoadRendering(const SettingsStore& store) {
    Rendering rendering;
    const std::optional<std::string> palette = store.ReadText(kPaletteKey);
    const std::optional<std::string> paletteFile = store.ReadText(kPaletteFileKey);
    // A file choice counts only with a path beside it; otherwise the stored text is tried as a
    // palette name, and the default stays if it is none.
    if (palette == "file" && paletteFile && !paletteFile->empty()) {
        rendering.paletteFile = files::PathFromText(*paletteFile);
    } else if (palette) {
        if (const auto name = ParsePaletteName(*palette)) rendering.palette = *name;
    }
    if (const std::optional<std::string> layer = store.ReadText(kLayerKey)) {
        if (const auto parsed = ParseIconLayer(*layer)) rendering.layer = *parsed;
    }
    if (store.ReadNumber(kWorkbenchSelectedKey) == 1) rendering.selected = SelectedMode::Workbench;
    return rendering;
}

void SaveRendering(SettingsStore& store, const Rendering& rendering) {
    // The stored path is left alone when a named palette is chosen. Loading ignores it then,
    // because the palette key no longer says "file".
    if (rendering.paletteFile.empty()) {
        store.WriteText(kPaletteKey, PaletteNameText(rendering.palette));
    } else {
        store.WriteText(kPaletteKey, "file");
        store.WriteText(kPaletteFileKey, files::TextFromPath(rendering.paletteFile));
    }
    store.WriteText(kLayerKey, IconLayerName(rendering.layer));
    store.WriteNumber(kWorkbenchSelectedKey, rendering.selected == SelectedMode::Workbench);
}

}  // namespace

ViewSettings LoadViewSettings(const SettingsStore& store) {
    ViewSettings settings;
    const std::optional<int> zoom = store.ReadNumber(kZoomKey);
    // A stored zoom out of range is dropped for the default and not pulled to the nearest limit.
    if (zoom && ValidZoom(*zoom) == *zoom) settings.zoom = *zoom;
    const std::optional<std::string> background = store.ReadText(kBackgroundKey);
    for (const BackgroundChoice& choice : kBackgroundChoices) {
        if (background == choice.key) settings.background = choice.background;
    }
    settings.detailsShown = store.ReadNumber(kDetailsKey) == 1;
    settings.rendering = LoadRendering(store);
    return settings;
}

void SaveViewSettings(SettingsStore& store, const ViewSettings& settings) {
    store.WriteNumber(kZoomKey, settings.zoom);
    for (const BackgroundChoice& choice : kBackgroundChoices) {
        if (choice.background == settings.background) store.WriteText(kBackgroundKey, choice.key);
    }
    store.WriteNumber(kDetailsKey, settings.detailsShown);
    SaveRendering(store, settings.rendering);
}

}  // namespace bitloom
