// NewIcon pictures: palette pictures carried as text in the "IM1=" and "IM2=" tooltypes.
#include <bitloom/icon.h>

#include "icon_layout.h"
#include "load_sequence.h"

namespace bitloom {
namespace {

using detail::NewIconHeader;
using detail::NewIconHeaderFault;
using detail::newicon::kHeaderLength;
using detail::newicon::kPrefixLength;

// What one character of a data line stands for: `groups` groups of seven bits, each
// with the value `value`.
struct CharacterCode {
    std::uint32_t value;
    int groups;
};

CharacterCode ClassifyCharacter(std::uint8_t c) {
    if (c <= 0x1F) return {0, c + 0x30};                 // a long run of zero groups: 49 to 79
    if (c <= 0x9F) return {std::uint32_t(c - 0x20), 1};  // one group, 0x00 to 0x7F
    if (c <= 0xD0) return {std::uint32_t(c - 0x51), 1};  // one group, 0x4F to 0x7F
    return {0, c - 0xD0};                                // a short run of zero groups: 1 to 47
}

// A NewIcon whose tooltype lines end before its palette or its pixels do.
const char* const kRanOutText = "Ran out of tooltype data";

// Bits per pixel value: the fewest bits, at least one, that hold palette size - 1.
int BitsPerPixel(int paletteSize) {
    int bits = 1;
    while (((paletteSize - 1) >> bits) != 0) ++bits;
    return bits;
}

}  // namespace

std::optional<std::string> detail::LoadSequence::FindToolType(const std::string& prefix) {
    while (toolTypesLeft != 0) {
        std::optional<std::string> toolType = ReadString();
        if (!toolType) return std::nullopt;  // ReadString has shown why
        --toolTypesLeft;
        if (toolType->compare(0, prefix.size(), prefix) == 0) return toolType;
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> detail::LoadSequence::DecodeNewIconBits(
    std::string firstData, const std::string& prefix, int count, int width) {
    auto values = DecodeNewIconValues(std::move(firstData), prefix, count, width);
    if (!values) return std::nullopt;
    return std::vector<std::uint8_t>(values->begin(), values->end());
}

std::optional<std::vector<std::uint16_t>> detail::LoadSequence::DecodeNewIconValues(
    std::string firstData, const std::string& prefix, int count, int width) {
    std::vector<std::uint16_t> values;
    if (count <= 0) return values;
    values.reserve(std::size_t(count));
    const std::uint32_t mask = (1u << width) - 1u;

    std::string line = std::move(firstData);
    std::size_t position = 0;
    // Each line is a bit stream of its own. At most width + 6 bits wait in the
    // accumulator; bits above them are never used.
    std::uint32_t accumulator = 0;
    int waiting = 0;
    for (;;) {
        if (position >= line.size()) {
            std::optional<std::string> next = FindToolType(prefix);
            if (!next) return std::nullopt;
            line = std::move(*next);
            position = kPrefixLength;
            accumulator = 0;
            waiting = 0;
            continue;
        }
        const CharacterCode code = ClassifyCharacter(std::uint8_t(line[position++]));
        for (int g = 0; g < code.groups; ++g) {
            accumulator = (accumulator << 7) | code.value;
            waiting += 7;
            while (waiting >= width) {
                waiting -= width;
                values.push_back(std::uint16_t((accumulator >> waiting) & mask));
                // The rest of the current line is dropped once enough values are taken.
                if (values.size() == std::size_t(count)) return values;
            }
        }
    }
}

Result<detail::NewIconFound> detail::LoadSequence::DecodeNewIcon(const std::string& prefix,
                                                                 Bitmap& bitmap) {
    std::optional<std::string> line = FindToolType(prefix);
    if (!line) return NewIconFound::None;
    // A refused header leaves the planar picture in place.
    const NewIconHeader header = detail::ParseNewIconHeader(*line);
    if (header.fault != NewIconHeaderFault::None)
        return BadData(detail::NewIconHeaderFaultText(header.fault));
    const int width = header.width;
    const int height = header.height;
    const int paletteSize = header.paletteSize;
    // A transparency mark draws the picture with every colour as before; it only gives the
    // bitmap an alpha channel (MarkNewIconTransparency).
    std::optional<std::vector<std::uint8_t>> palette =
        DecodeNewIconBits(line->substr(kHeaderLength), prefix, 3 * paletteSize, 8);
    line.reset();
    if (!palette) return BadData(kRanOutText);
    // The pixel values begin on the data line after the one that gave the last palette
    // value: starting from an empty string fetches that line.
    std::optional<std::vector<std::uint16_t>> pixels =
        DecodeNewIconValues(std::string(), prefix, width * height, BitsPerPixel(paletteSize));
    if (!pixels) return BadData(kRanOutText);
    layers.latest = {
        width, height, std::move(*pixels), std::move(*palette), 0, header.transparentZero, true};
    detail::DrawIndexed(layers.latest, layers.latest.palette, false, bitmap);
    return NewIconFound::Picture;
}

}  // namespace bitloom
