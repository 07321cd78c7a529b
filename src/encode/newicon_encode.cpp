// NewIcon pictures as tooltype lines: a header, the palette and the pixels, seven bits a
// character, each line holding whole values only.
#include "failures.h"

#include <bitloom/encode.h>

namespace bitloom {
namespace {

constexpr std::size_t kPrefixLength = 4;  // "IM1="
constexpr std::size_t kHeaderCharacters = 5;
constexpr int kDigitZero = 0x21;
constexpr int kGroupBits = 7;
constexpr int kLongestZeroRun = 47;

// The characters of one line's groups: values below 0x50 as themselves + 0x20, the others
// + 0x51, and zero groups as runs (0xD1 for one, up to 0xFF for 47), which also keeps a line
// from ending in a blank that a tooltype editor might trim.
std::string GroupCharacters(const std::vector<std::uint8_t>& groups) {
    std::string out;
    out.reserve(groups.size());
    for (std::size_t i = 0; i < groups.size();) {
        if (groups[i] == 0) {
            int run = 0;
            while (i < groups.size() && groups[i] == 0 && run < kLongestZeroRun) ++run, ++i;
            out.push_back(char(0xD0 + run));
            continue;
        }
        const int value = groups[i++];
        out.push_back(char(value < 0x50 ? value + 0x20 : value + 0x51));
    }
    return out;
}

std::size_t GroupsFor(std::size_t values, int bits) {
    return (values * std::size_t(bits) + kGroupBits - 1) / kGroupBits;
}

// Packs `count` values from `values` at `bits` each into groups of seven, the last padded
// with zeros.
std::vector<std::uint8_t> Groups(const std::uint8_t* values, std::size_t count, int bits) {
    std::vector<std::uint8_t> groups;
    groups.reserve(GroupsFor(count, bits));
    std::uint32_t accumulator = 0;
    int held = 0;
    for (std::size_t i = 0; i < count; ++i) {
        accumulator = accumulator << bits | values[i];
        held += bits;
        while (held >= kGroupBits) {
            held -= kGroupBits;
            groups.push_back(std::uint8_t((accumulator >> held) & 0x7F));
        }
        accumulator &= (1u << held) - 1;
    }
    if (held > 0) groups.push_back(std::uint8_t((accumulator << (kGroupBits - held)) & 0x7F));
    return groups;
}

// The values split into lines of at most `firstRoom` characters for the first and `room` for
// the others. A reader drops the bits left over at a line's end only when they are fewer than
// one value, so every line but the last ends with less than one value's worth of padding.
std::vector<std::string> ValueLines(const std::vector<std::uint8_t>& values, int bits,
                                    std::size_t firstRoom, std::size_t room) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < values.size()) {
        const std::size_t space = lines.empty() ? firstRoom : room;
        std::size_t take = std::min(values.size() - at, space * kGroupBits / std::size_t(bits));
        const bool last = at + take == values.size();
        while (!last && take > 1 &&
               GroupsFor(take, bits) * kGroupBits - take * std::size_t(bits) >= std::size_t(bits))
            --take;
        lines.push_back(GroupCharacters(Groups(values.data() + at, take, bits)));
        at += take;
    }
    return lines;
}

}  // namespace

Result<std::vector<std::string>> EncodeNewIcon(const IndexedImage& picture, int number) {
    const int colours = int(picture.palette.Count());
    if (picture.width < 1 || picture.height < 1 || picture.width > kMaxNewIconEncodeSide ||
        picture.height > kMaxNewIconEncodeSide) {
        return detail::PastLimit(
            "A NewIcon picture is at most " + std::to_string(kMaxNewIconEncodeSide) + " by " +
            std::to_string(kMaxNewIconEncodeSide) + " pixels; this one has " +
            std::to_string(picture.width) + " by " + std::to_string(picture.height) + ".");
    }
    if (colours < 1 || colours > kMaxColourIconColours) {
        return detail::PastLimit("A NewIcon picture has at most 256 colours; this one has " +
                                 std::to_string(colours) + ".");
    }
    const std::string prefix = "IM" + std::to_string(number) + "=";
    std::string header = prefix;
    header.push_back(picture.transparentZero ? 'B' : 'C');
    header.push_back(char(picture.width + kDigitZero));
    header.push_back(char(picture.height + kDigitZero));
    header.push_back(char((colours >> 6) + kDigitZero));
    header.push_back(char((colours & 63) + kDigitZero));

    const std::size_t room = kMaxNewIconLine - kPrefixLength;
    std::vector<std::string> lines;
    const auto paletteLines = ValueLines(picture.palette.rgb, 8, room - kHeaderCharacters, room);
    lines.push_back(header + paletteLines.front());
    for (std::size_t i = 1; i < paletteLines.size(); ++i) lines.push_back(prefix + paletteLines[i]);
    // The pixels start on a line of their own.
    for (const auto& line : ValueLines(picture.indices, BitsForColours(colours), room, room))
        lines.push_back(prefix + line);
    return lines;
}

}  // namespace bitloom
