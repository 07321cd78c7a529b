/*
 * Checks, repairs and converts text of uncertain encoding. DecodeUtf8 judges one sequence at a
 * time, and the checking, replacing and icon text functions walk the text by the lengths it
 * returns.
 */
#include <bitloom/utf8.h>

#include <cstdint>

namespace bitloom {

// The caller must keep at below text.size(), since the lead byte is read unchecked. For c3 a9 the
// lead gives 3, and (3 << 6) | 0x29 is U+00E9 with length 2.
std::optional<std::pair<std::size_t, char32_t>> DecodeUtf8(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) return std::pair<std::size_t, char32_t>{1, lead};
    std::size_t length;
    char32_t point;
    char32_t smallest;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2, point = lead & 0x1f, smallest = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3, point = lead & 0x0f, smallest = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4, point = lead & 0x07, smallest = 0x10000;
    } else {
        // Bytes 80 to bf cannot start a sequence, c0 and c1 could only start overlong forms, and
        // f5 and up lie past U+10FFFF.
        return std::nullopt;
    }
    if (text.size() - at < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80) return std::nullopt;
        point = (point << 6) | (byte(at + i) & 0x3f);
    }
    // Catches what the lead byte alone does not: e0 80 80 is overlong, ed a0 80 is the surrogate
    // U+D800 and f4 90 80 80 is 0x110000.
    if (point < smallest || (point >= 0xd800 && point <= 0xdfff) || point > 0x10ffff)
        return std::nullopt;
    return std::pair<std::size_t, char32_t>{length, point};
}

bool IsUtf8(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const auto decoded = DecodeUtf8(text, at);
        if (!decoded) return false;
        at += decoded->first;
    }
    return true;
}

std::string ReplaceInvalidUtf8(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = DecodeUtf8(text, at);
        if (!decoded) {
            shown += "\xEF\xBF\xBD";
            // Moves on by one byte only, so a good character after a broken lead survives. A lone
            // e2 82 becomes two marks.
            ++at;
            continue;
        }
        shown.append(text.substr(at, decoded->first));
        at += decoded->first;
    }
    return shown;
}

std::string Latin1ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += char(c);
        } else {
            // Two bytes hold any value up to 0xff: e9 gives c3 and a9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::optional<std::string> IconText(std::string_view text) {
    // Malformed text is taken to be ISO 8859-1 already.
    if (!IsUtf8(text)) return std::string(text);
    std::string latin1;
    for (std::size_t at = 0; at < text.size();) {
        const auto [length, code] = *DecodeUtf8(text, at);
        // U+00E9 becomes the byte e9, but U+20AC has no single byte and refuses the whole text.
        if (code > 0xFF) return std::nullopt;
        latin1.push_back(char(code));
        at += length;
    }
    return latin1;
}

}  // namespace bitloom
