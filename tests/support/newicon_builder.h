// Writes NewIcon tooltype lines for tests: the header line, the palette and the pixels,
// each value packed most significant bit first into 7-bit groups of one character each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bitloom::testing {

// Packs `values` of `width` bits into characters 0x20 + group. Lines are filled with a
// multiple of seven values, so no line ends with padding bits that could be read as values.
inline std::string EncodeNewIconValues(const std::vector<std::uint16_t>& values, int width) {
    std::string out;
    std::uint32_t accumulator = 0;
    int bits = 0;
    for (std::uint32_t v : values) {
        accumulator = (accumulator << width) | (v & ((1u << width) - 1u));
        bits += width;
        while (bits >= 7) {
            bits -= 7;
            out.push_back(char(0x20 + ((accumulator >> bits) & 0x7F)));
        }
    }
    if (bits > 0) out.push_back(char(0x20 + ((accumulator << (7 - bits)) & 0x7F)));
    return out;
}

inline int NewIconBitsPerPixel(int paletteSize) {
    int bits = 1;
    while (((paletteSize - 1) >> bits) != 0) ++bits;
    return bits;
}

struct NewIconPicture {
    int width = 3;
    int height = 2;
    std::vector<std::uint8_t> palette;      // red, green, blue per entry
    std::vector<std::uint8_t> pixels;       // width x height palette indices
    std::vector<std::uint16_t> widePixels;  // used instead when set: indices above 255
    char transparency = 'B';
    int valuesPerLine = 70;  // a multiple of seven
};

inline std::vector<std::string> NewIconLines(const std::string& prefix, const NewIconPicture& p) {
    const int colours = int(p.palette.size() / 3);
    std::string header = prefix;
    header.push_back(p.transparency);
    header.push_back(char(p.width + 0x21));
    header.push_back(char(p.height + 0x21));
    header.push_back(char((colours >> 6) + 0x21));
    header.push_back(char((colours & 0x3F) + 0x21));

    std::vector<std::string> lines;
    auto emit = [&](const auto& values, int width, std::string first) {
        std::size_t at = 0;
        bool useFirst = !first.empty();
        do {
            const std::size_t n = std::min(values.size() - at, std::size_t(p.valuesPerLine));
            const std::vector<std::uint16_t> chunk(values.begin() + long(at),
                                                   values.begin() + long(at + n));
            std::string line = useFirst ? first : prefix;
            useFirst = false;
            line += EncodeNewIconValues(chunk, width);
            lines.push_back(line);
            at += n;
        } while (at < values.size());
    };
    emit(p.palette, 8, header);
    if (p.widePixels.empty()) {
        emit(p.pixels, NewIconBitsPerPixel(colours), "");
    } else {
        emit(p.widePixels, NewIconBitsPerPixel(colours), "");
    }
    return lines;
}

}  // namespace bitloom::testing
