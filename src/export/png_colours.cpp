#include "png_colours.h"

#include <bitloom/alpha.h>

namespace bitloom::detail {

Rgba32 ColourOfPixel(const std::uint8_t* pixel, bool withAlpha) noexcept {
    if (!withAlpha) return PackRgba(pixel[2], pixel[1], pixel[0], 255);
    const auto rgba = StraightRgba(pixel, true);
    return PackRgba(rgba[0], rgba[1], rgba[2], rgba[3]);
}

bool RepeatsLineAbove(const Bitmap& bitmap, int y) noexcept {
    return y > 0 && std::memcmp(bitmap.Line(y), bitmap.Line(y - 1), bitmap.BytesPerLine()) == 0;
}

std::size_t ColourTable::Find(Rgba32 colour) const noexcept {
    std::size_t slot = Home(colour);
    while (entries_[slot] != 0 && keys_[slot] != colour) slot = (slot + 1) % kSlots;
    return slot;
}

bool ColourTable::Add(Rgba32 colour) noexcept {
    const std::size_t slot = Find(colour);
    if (entries_[slot] != 0) return true;
    if (size_ == kMaxColours) return false;
    keys_[slot] = colour;
    colours_[std::size_t(size_)] = colour;
    entries_[slot] = std::uint16_t(++size_);
    return true;
}

std::uint8_t ColourTable::IndexOf(Rgba32 colour) const noexcept {
    return std::uint8_t(entries_[Find(colour)] - 1);
}

void SurveyColours(const Bitmap& bitmap, bool withAlpha, ColourSurvey& survey) {
    survey.fitsPalette = true;
    survey.translucent = false;
    const auto note = [&](const std::uint8_t* pixel) {
        const Rgba32 colour = ColourOfPixel(pixel, withAlpha);
        survey.translucent = survey.translucent || AlphaOf(colour) != 255;
        survey.fitsPalette = survey.fitsPalette && survey.table.Add(colour);
    };
    bool settled = false;  // nothing more to learn about the colours
    for (int y = 0; y < bitmap.Height(); ++y) {
        if (RepeatsLineAbove(bitmap, y)) {
            ++survey.repeatedRows;
            continue;
        }
        if (settled) continue;
        // Icons have long runs of one colour; only a change of colour needs the table.
        const std::uint8_t* pixel = bitmap.Line(y);
        std::uint32_t previous = StoredPixel(pixel);
        note(pixel);
        for (int x = 1; x < bitmap.Width(); ++x) {
            pixel += 4;
            const std::uint32_t stored = StoredPixel(pixel);
            if (stored == previous) continue;
            previous = stored;
            note(pixel);
        }
        settled = !survey.fitsPalette && (survey.translucent || !withAlpha);
    }
}

}  // namespace bitloom::detail
