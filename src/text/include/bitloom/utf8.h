// Reading UTF-8 text that came from files and file names, where nothing promises it is
// well-formed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace bitloom {

// Length of the well-formed UTF-8 sequence at text[at] and its code point, or nothing
// (overlong forms, surrogates and values past U+10FFFF are not UTF-8).
std::optional<std::pair<std::size_t, char32_t>> DecodeUtf8(std::string_view text, std::size_t at);

// Whether text is well-formed UTF-8.
bool IsUtf8(std::string_view text);

// The text with every byte that is not part of a well-formed sequence shown as U+FFFD.
std::string ReplaceInvalidUtf8(std::string_view text);

// Amiga text is ISO 8859-1; everything we show or print wants UTF-8.
std::string Latin1ToUtf8(std::string_view text);

// Text as an icon holds it (ISO 8859-1) from text as command lines, text files and windows
// give it: UTF-8 when it is well-formed, else the bytes as they are. Nothing when a character
// has no place in ISO 8859-1.
std::optional<std::string> IconText(std::string_view text);

}  // namespace bitloom
