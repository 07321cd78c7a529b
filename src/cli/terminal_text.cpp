#include "terminal_text.h"

#include <bitloom/escape.h>
#include <bitloom/utf8.h>

#include <algorithm>

#include <cstdint>
#include <optional>

namespace bitloom::cli {
namespace {

// Marks that reorder the text shown around them, so a name could read as another.
bool TurnsDirection(char32_t point) {
    return point == 0x061c || point == 0x200e || point == 0x200f ||
           (point >= 0x202a && point <= 0x202e) || (point >= 0x2066 && point <= 0x2069);
}

#ifdef _WIN32
constexpr bool kBackslashDoubled = false;  // the separator of the paths in every message
#else
constexpr bool kBackslashDoubled = true;
#endif

}  // namespace

std::string EscapeForTerminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const auto decoded = DecodeUtf8(text, at);
        if (!decoded) {
            AppendHexEscapes(out, text.substr(at, 1));
            ++at;
            continue;
        }
        const auto [length, point] = *decoded;
        if (point == '\\' && kBackslashDoubled) {
            out += "\\\\";
        } else if (IsControlCharacter(point) || TurnsDirection(point)) {
            AppendHexEscapes(out, text.substr(at, length));
        } else {
            out.append(text.substr(at, length));
        }
        at += length;
    }
    return out;
}

void PrintEscapedLines(const std::string& text, std::ostream& out) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        out << EscapeForTerminal(std::string_view(text).substr(start, end - start)) << '\n';
        start = end + 1;
    }
}

std::string CountOf(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace bitloom::cli
