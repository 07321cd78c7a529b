#include "png_colours.h"

#include <bitloom/alpha.h>

namespace bitloom::detail {

void FillRgbaRow(const Bitmap& bitmap, bool withAlpha, int y, Rgba32* row) noexcept {
    const int width = bitmap.Width();
    if (withAlpha) {
        for (int x = 0; x < width; ++x) {
            const auto rgba = StraightRgba(bitmap, x, y);
            row[x] = PackRgba(rgba[0], rgba[1], rgba[2], rgba[3]);
        }
        return;
    }
    const std::uint8_t* pixel = bitmap.Line(y);
    for (int x = 0; x < width; ++x, pixel += 4) row[x] = PackRgba(pixel[2], pixel[1], pixel[0], 255);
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

void SurveyColours(const Bitmap& bitmap, bool withAlpha, Rgba32* rowBuffer, ColourSurvey& survey) {
    survey.fitsPalette = true;
    survey.translucent = false;
    for (int y = 0; y < bitmap.Height(); ++y) {
        FillRgbaRow(bitmap, withAlpha, y, rowBuffer);
        // Icons have long runs of one colour; only a change of colour needs the table.
        Rgba32 previous = rowBuffer[0];
        survey.fitsPalette = survey.fitsPalette && survey.table.Add(previous);
        for (int x = 0; x < bitmap.Width(); ++x) {
            const Rgba32 colour = rowBuffer[x];
            survey.translucent = survey.translucent || AlphaOf(colour) != 255;
            if (colour == previous) continue;
            previous = colour;
            survey.fitsPalette = survey.fitsPalette && survey.table.Add(colour);
        }
        if (!survey.fitsPalette && (survey.translucent || !withAlpha)) return;
    }
}

}  // namespace bitloom::detail
