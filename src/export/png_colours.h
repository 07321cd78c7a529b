// The colours of a picture as the compact PNG writer sees them: each pixel as one 32-bit
// value (red in the low byte, then green, blue and alpha), and the table of a picture's
// distinct colours while there are at most 256 of them. Not part of the public interface.
#pragma once

#include <bitloom/bitmap.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace bitloom::detail {

using Rgba32 = std::uint32_t;

inline constexpr Rgba32 PackRgba(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                 std::uint8_t alpha) {
    return Rgba32(red) | Rgba32(green) << 8 | Rgba32(blue) << 16 | Rgba32(alpha) << 24;
}
inline constexpr std::uint8_t RedOf(Rgba32 c) {
    return std::uint8_t(c);
}
inline constexpr std::uint8_t GreenOf(Rgba32 c) {
    return std::uint8_t(c >> 8);
}
inline constexpr std::uint8_t BlueOf(Rgba32 c) {
    return std::uint8_t(c >> 16);
}
inline constexpr std::uint8_t AlphaOf(Rgba32 c) {
    return std::uint8_t(c >> 24);
}

// One pixel's four bytes as they are stored, to tell cheaply whether two pixels are alike:
// equal bytes give equal colours.
inline std::uint32_t StoredPixel(const std::uint8_t* pixel) noexcept {
    std::uint32_t value;
    std::memcpy(&value, pixel, sizeof value);
    return value;
}

// One pixel as a packed colour: with withAlpha the straight colour and alpha that
// StraightRgba gives, otherwise the colour as stored and alpha 255.
Rgba32 ColourOfPixel(const std::uint8_t* pixel, bool withAlpha) noexcept;

// Whether row y holds the same bytes as the row above it. Enlarged pictures repeat each row
// several times, and a repeated row needs neither a look at its colours nor packing again.
bool RepeatsLineAbove(const Bitmap& bitmap, int y) noexcept;

// The distinct colours of a picture, in the order they were first met, up to 256.
class ColourTable {
public:
    static constexpr int kMaxColours = 256;

    // Adds a colour unless it is there; false when it is new and the table is full.
    bool Add(Rgba32 colour) noexcept;
    // The position of a colour that was added.
    std::uint8_t IndexOf(Rgba32 colour) const noexcept;
    int Size() const noexcept { return size_; }
    Rgba32 Colour(int index) const noexcept { return colours_[std::size_t(index)]; }

private:
    // Open addressing at most half full: 512 slots for 256 colours.
    static constexpr std::size_t kSlots = 512;
    static std::size_t Home(Rgba32 colour) noexcept { return (colour * 0x9E3779B1u) >> 23; }
    // The slot holding colour, or the empty slot where it belongs.
    std::size_t Find(Rgba32 colour) const noexcept;

    std::array<Rgba32, kSlots> keys_{};
    std::array<std::uint16_t, kSlots> entries_{};  // 0 for an empty slot, else index + 1
    std::array<Rgba32, kMaxColours> colours_{};
    int size_ = 0;
};

// What a picture needs in a PNG file.
struct ColourSurvey {
    bool translucent = false;  // some pixel has alpha below 255
    bool fitsPalette = false;  // at most 256 colours; then table holds them all
    int repeatedRows = 0;      // rows equal to the row above them
    ColourTable table;
};

// Looks at every distinct row once, and at each pixel only where it differs from the one
// before it. Stops counting colours at the 257th but keeps looking for transparency, and
// counts the repeated rows to the end.
void SurveyColours(const Bitmap& bitmap, bool withAlpha, ColourSurvey& survey);

}  // namespace bitloom::detail
