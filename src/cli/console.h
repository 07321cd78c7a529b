// Standard output and standard error: the system's part, one implementation for each
// platform. Text is UTF-8 on Windows and the bytes given elsewhere.
#pragma once

#include <string_view>

namespace bitloom::cli {

enum class StandardStream { Output, Error };

// Writes all of text, going on after short writes and interruptions. Returns 0, or the errno
// value of the failure (ENOSPC for a write that took nothing). On a Windows console the
// text is shown as the characters it encodes; in a pipe or file it goes as bytes, unchanged.
int WriteToStandardStream(StandardStream stream, std::string_view text);

// Whether the stream is a terminal that can show the progress line (which redraws itself
// with "\r" and an erase-line sequence).
bool StandardStreamIsTerminal(StandardStream stream);

}  // namespace bitloom::cli
