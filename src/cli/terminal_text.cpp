#include "terminal_text.h"

#include <cstdint>
#include <optional>

namespace bitloom::cli {
namespace {

// Length of the well-formed UTF-8 sequence at text[at] and its code point, or nothing.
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
        return std::nullopt;
    }
    if (text.size() - at < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80) return std::nullopt;
        point = (point << 6) | (byte(at + i) & 0x3f);
    }
    // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not UTF-8.
    if (point < smallest || (point >= 0xd800 && point <= 0xdfff) || point > 0x10ffff)
        return std::nullopt;
    return std::pair<std::size_t, char32_t>{length, point};
}

bool IsControl(char32_t point) {
    return point < 0x20 || (point >= 0x7f && point <= 0x9f);
}

// Marks that reorder the text shown around them, so a name could read as another.
bool TurnsDirection(char32_t point) {
    return point == 0x061c || point == 0x200e || point == 0x200f ||
           (point >= 0x202a && point <= 0x202e) || (point >= 0x2066 && point <= 0x2069);
}

void AppendEscaped(std::string& out, std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char c : bytes) {
        const auto value = static_cast<std::uint8_t>(c);
        out += "\\x";
        out += kHex[value >> 4];
        out += kHex[value & 15];
    }
}

}  // namespace

std::string EscapeForTerminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const auto decoded = DecodeUtf8(text, at);
        if (!decoded) {
            AppendEscaped(out, text.substr(at, 1));
            ++at;
            continue;
        }
        const auto [length, point] = *decoded;
        if (point == '\\') {
            out += "\\\\";
        } else if (IsControl(point) || TurnsDirection(point)) {
            AppendEscaped(out, text.substr(at, length));
        } else {
            out.append(text.substr(at, length));
        }
        at += length;
    }
    return out;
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

}  // namespace bitloom::cli
