// Text that came from a file or a file name, made safe to show on a terminal.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace bitloom::cli {

// The text with every byte a terminal could act on shown as "\xHH": control characters
// (line breaks included, so one message stays one line), DEL, the C1 controls, the marks
// that turn the direction of text around, and bytes that are not UTF-8. On POSIX systems a
// backslash is shown as "\\" so the escapes cannot be forged; on Windows it is the folder
// separator of every path shown and passes unchanged. Printable UTF-8 passes unchanged.
std::string EscapeForTerminal(std::string_view text);

// Text of several lines (CLI11's messages, which repeat what was typed, a file name perhaps)
// written to a stream one escaped line at a time.
void PrintEscapedLines(const std::string& text, std::ostream& out);

// "1 icon", "2 icons".
std::string CountOf(std::uint64_t n, const char* one, const char* many);

}  // namespace bitloom::cli
