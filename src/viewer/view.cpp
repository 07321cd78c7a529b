#include <bitloom/viewer_view.h>

#include <algorithm>
#include <cmath>

namespace bitloom {

int ValidZoom(int zoom) {
    return zoom == kFitZoom ? kFitZoom : std::clamp(zoom, kMinZoom, kMaxZoom);
}

double FitScale(int width, int height, int areaWidth, int areaHeight) {
    if (width <= 0 || height <= 0 || areaWidth <= 0 || areaHeight <= 0) return 1.0;
    const double scale = std::min(double(areaWidth) / width, double(areaHeight) / height);
    // Whole multiples keep every picture pixel a square of the same size.
    return scale >= 1.0 ? std::floor(scale) : scale;
}

int ZoomedIn(int zoom, double shownScale) {
    if (zoom != kFitZoom) return std::min(zoom + 1, kMaxZoom);
    const int above = int(std::floor(shownScale)) + 1;
    return above <= kMaxZoom ? std::max(above, kMinZoom) : kFitZoom;
}

int ZoomedOut(int zoom, double shownScale) {
    if (zoom != kFitZoom) return std::max(zoom - 1, kMinZoom);
    const int below = int(std::ceil(shownScale)) - 1;
    return below >= kMinZoom ? std::min(below, kMaxZoom) : kFitZoom;
}

ViewSettings LoadViewSettings(const SettingsStore& store) {
    ViewSettings settings;
    const std::optional<int> zoom = store.ReadNumber(kZoomKey);
    if (zoom && ValidZoom(*zoom) == *zoom) settings.zoom = *zoom;
    const std::optional<std::string> background = store.ReadText(kBackgroundKey);
    for (const BackgroundChoice& choice : kBackgroundChoices) {
        if (background == choice.key) settings.background = choice.background;
    }
    return settings;
}

void SaveViewSettings(SettingsStore& store, const ViewSettings& settings) {
    store.WriteNumber(kZoomKey, settings.zoom);
    for (const BackgroundChoice& choice : kBackgroundChoices) {
        if (choice.background == settings.background) store.WriteText(kBackgroundKey, choice.key);
    }
}

}  // namespace bitloom
