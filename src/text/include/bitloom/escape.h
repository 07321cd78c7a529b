// Showing bytes and characters that must not reach a line or a terminal as they are: hex
// digits and the control characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bitloom {

// Two lowercase hex digits for a byte, and for each byte of a text.
std::string HexByte(std::uint8_t byte);
std::string HexBytes(std::string_view bytes);
// Appends "\xHH" for each byte.
void AppendHexEscapes(std::string& out, std::string_view bytes);

// The C0 controls, DEL and the C1 controls: they break a line or act on a terminal.
bool IsControlCharacter(char32_t point);

}  // namespace bitloom
