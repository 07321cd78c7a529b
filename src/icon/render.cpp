#include <bitloom/render.h>

#include "indexed_picture.h"
#include "load_sequence.h"

#include <array>
#include <vector>

namespace bitloom {
namespace {

bool IsColourSource(PictureSource source) {
    return source == PictureSource::ColourIcon || source == PictureSource::Argb ||
           source == PictureSource::Png;
}

// Pixels of colour 0 that reach the picture's border through colour-0 neighbours above, below,
// left or right: the background around the drawing, as opposed to colour 0 inside it.
// A picture with a side of 0 has no border and no pixels.
std::vector<std::uint8_t> ZeroAroundPicture(const detail::IndexedPicture& picture) {
    const int width = picture.width;
    const int height = picture.height;
    std::vector<std::uint8_t> around(picture.indices.size(), 0);
    if (width <= 0 || height <= 0 ||
        picture.indices.size() != std::size_t(width) * std::size_t(height)) {
        return around;
    }
    // Pixel numbers fit in 32 bits (a bitmap holds at most 16 Mi pixels), which halves what
    // the stack of pixels still to look at can take when a whole picture is colour 0.
    static_assert(Bitmap::kMaxPixelBytes / 4 <= 0xFFFFFFFFu);
    std::vector<std::uint32_t> pending;
    const auto visit = [&](int x, int y) {
        const std::size_t at = std::size_t(y) * std::size_t(width) + std::size_t(x);
        if (picture.indices[at] != 0 || around[at]) return;
        around[at] = 1;
        pending.push_back(std::uint32_t(at));
    };
    for (int x = 0; x < width; ++x) {
        visit(x, 0);
        visit(x, height - 1);
    }
    for (int y = 0; y < height; ++y) {
        visit(0, y);
        visit(width - 1, y);
    }
    while (!pending.empty()) {
        const std::size_t at = pending.back();
        pending.pop_back();
        const int x = int(at % std::size_t(width));
        const int y = int(at / std::size_t(width));
        if (x > 0) visit(x - 1, y);
        if (x + 1 < width) visit(x + 1, y);
        if (y > 0) visit(x, y - 1);
        if (y + 1 < height) visit(x, y + 1);
    }
    return around;
}

Palette ClassicPalette(const RenderOptions& options, std::uint8_t revision, int depth) {
    if (options.paletteColours) return *options.paletteColours;
    return NamedPalette(ChoosePalette(options.palette, revision, depth));
}

void DrawClassic(const detail::IndexedPicture& picture, const RenderOptions& options,
                 std::uint8_t revision, Bitmap& bitmap) {
    const Palette palette = ClassicPalette(options, revision, picture.depth);
    detail::DrawIndexed(picture, palette.rgb, options.classicTransparency, bitmap);
    if (!options.classicTransparency) return;
    // Only the background around the drawing becomes transparent. Classic icons use colour 0
    // inside the drawing too (window interiors, the grey of MagicWB shading), where it is
    // meant as that grey, not as a hole; Workbench's own backfill draws the same line.
    const std::vector<std::uint8_t> around = ZeroAroundPicture(picture);
    for (int y = 0; y < picture.height; ++y) {
        std::uint8_t* row = bitmap.Line(y);
        for (int x = 0; x < picture.width; ++x) {
            const std::size_t at = std::size_t(y) * std::size_t(picture.width) + std::size_t(x);
            if (picture.indices[at] == 0 && !around[at]) row[4 * x + 3] = 255;
        }
    }
}

// The picture as Workbench shows it selected: every plane of the picture inverted, for
// backfill except colour 0 around the drawing.
detail::IndexedPicture Highlighted(const detail::IndexedPicture& picture, HighlightMode mode) {
    detail::IndexedPicture out = picture;
    if (mode == HighlightMode::None) return out;
    const std::uint16_t planes = std::uint16_t((1u << std::min(picture.depth, 8)) - 1u);
    std::vector<std::uint8_t> keep;
    if (mode == HighlightMode::Backfill) keep = ZeroAroundPicture(picture);
    for (std::size_t i = 0; i < out.indices.size(); ++i) {
        if (keep.empty() || !keep[i]) out.indices[i] ^= planes;
    }
    return out;
}

bool NeedsRedraw(const RenderOptions& options) {
    return options.paletteColours || options.palette != PaletteName::MagicWB ||
           options.classicTransparency;
}

}  // namespace

const char* IconLayerName(IconLayer layer) {
    return NameIn(kIconLayerNames, layer, "best");
}

std::optional<IconLayer> ParseIconLayer(std::string_view text) {
    return ValueNamed(kIconLayerNames, text);
}

std::optional<SelectedMode> ParseSelectedMode(std::string_view text) {
    return ValueNamed(kSelectedModeNames, text);
}

HighlightMode HighlightFromFlags(std::uint16_t gadgetFlags) {
    static constexpr std::array<HighlightMode, 4> kModes = {
        HighlightMode::Complement, HighlightMode::Backfill, HighlightMode::Image,
        HighlightMode::None};
    return kModes[gadgetFlags & 3u];
}

const char* HighlightModeName(HighlightMode mode) {
    switch (mode) {
        case HighlightMode::Complement:
            return "complement";
        case HighlightMode::Backfill:
            return "backfill";
        case HighlightMode::Image:
            return "image";
        case HighlightMode::None:
            return "none";
    }
    return "complement";
}

RenderResult RenderIcon(std::unique_ptr<IconSource> source, const RenderOptions& options,
                        Bitmap& unselected, Bitmap& selected) {
    unselected.Clear();
    selected.Clear();
    detail::LoadSequence reader(unselected, selected);
    reader.maxPicturePixels = options.maxPicturePixels;
    LoadOutcome outcome = reader.Load(std::move(source));

    RenderResult result;
    result.messages = std::move(outcome.messages);
    result.revision = std::uint8_t(reader.userData);
    result.gadgetFlags = reader.gadgetFlags;
    result.unselectedSource = reader.UnselectedSource();
    result.selectedSource = reader.SelectedSource();
    result.shown = outcome.complete;
    const detail::DecodedLayers& layers = reader.Layers();

    // The classic or NewIcon pair of pictures replaces whatever the load showed.
    const auto showPair = [&](const detail::IndexedPicture(&pair)[2], PictureSource kind,
                              bool classic) {
        result.layerPresent = pair[0].Present();
        result.unselectedSource = PictureSource::None;
        result.selectedSource = PictureSource::None;
        unselected.Clear();
        selected.Clear();
        if (!result.layerPresent) return;
        result.shown = true;
        for (int i = 0; i < 2; ++i) {
            if (!pair[i].Present()) continue;
            Bitmap& bitmap = i == 0 ? unselected : selected;
            if (classic) {
                DrawClassic(pair[i], options, result.revision, bitmap);
            } else {
                detail::DrawIndexed(pair[i], pair[i].palette, pair[i].transparentZero, bitmap);
            }
            (i == 0 ? result.unselectedSource : result.selectedSource) = kind;
        }
    };

    switch (options.layer) {
        case IconLayer::Best:
            if (NeedsRedraw(options)) {
                if (result.unselectedSource == PictureSource::Planar)
                    DrawClassic(layers.planar[0], options, result.revision, unselected);
                if (result.selectedSource == PictureSource::Planar)
                    DrawClassic(layers.planar[1], options, result.revision, selected);
            }
            break;
        case IconLayer::Classic:
            showPair(layers.planar, PictureSource::Planar, true);
            break;
        case IconLayer::NewIcon:
            showPair(layers.newIcon, PictureSource::NewIcon, false);
            break;
        case IconLayer::Colour:
            result.layerPresent =
                IsColourSource(result.unselectedSource) || IsColourSource(result.selectedSource);
            if (!result.layerPresent) {
                unselected.Clear();
                selected.Clear();
                result.unselectedSource = result.selectedSource = PictureSource::None;
            }
            break;
    }

    if (options.selected == SelectedMode::Workbench &&
        result.unselectedSource == PictureSource::Planar &&
        result.selectedSource == PictureSource::None) {
        HighlightMode mode = HighlightFromFlags(result.gadgetFlags);
        // Without a picture of its own to show, the icon is complemented.
        if (mode == HighlightMode::Image) mode = HighlightMode::Complement;
        DrawClassic(Highlighted(layers.planar[0], mode), options, result.revision, selected);
        result.selectedSource = PictureSource::Planar;
        result.selectedHighlighted = true;
    }

    return result;
}

RenderResult RenderIconData(std::span<const std::uint8_t> bytes, const RenderOptions& options,
                            Bitmap& unselected, Bitmap& selected) {
    return RenderIcon(MemoryIconSource(bytes), options, unselected, selected);
}

}  // namespace bitloom
