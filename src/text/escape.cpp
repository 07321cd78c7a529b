/*
 * Turns bytes into lowercase hex text and tells which code points are control characters.
 */
#include <bitloom/escape.h>

namespace bitloom {

std::string HexByte(std::uint8_t byte) {
    static constexpr char kHex[] = "0123456789abcdef";
    // The high half comes first: 0x9c gives "9c".
    return {kHex[byte >> 4], kHex[byte & 15]};
}

std::string HexBytes(std::string_view bytes) {
    std::string hex;
    hex.reserve(bytes.size() * 2);
    // The cast keeps bytes from 0x80 up positive where char is signed.
    for (const char c : bytes) hex += HexByte(static_cast<std::uint8_t>(c));
    return hex;
}

void AppendHexEscapes(std::string& out, std::string_view bytes) {
    for (const char c : bytes) {
        out += "\\x";
        out += HexByte(static_cast<std::uint8_t>(c));
    }
}

bool IsControlCharacter(char32_t point) {
    return point < 0x20 || (point >= 0x7f && point <= 0x9f);
}

}  // namespace bitloom
