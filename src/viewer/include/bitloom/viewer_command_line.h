// The viewer's command line: the tail it takes its start path from, the usage request and
// the usage text's two columns.
#pragma once

#include <string>
#include <vector>

namespace bitloom {

// The command-line tail: the arguments after the program's name joined by single blanks,
// with every character from code 1 to 32 at its start dropped. Everything else, inner and
// trailing blanks and quotes included, stays; the bytes are kept as they came.
std::string CommandTail(int argc, const char* const* argv);

// "-h" or "/?" as the tail's first two characters, compared exactly; nothing else counts.
bool IsUsageRequest(const std::string& tail);

// The rows of a text of lines with two columns parted by a run of tabs (and the blanks
// around it): each row's cells, trimmed. A line without a tab is one cell.
std::vector<std::vector<std::string>> ColumnRows(const std::string& text);

// The rows with the first column padded with blanks, so the second starts at one place in
// a fixed-width font (a terminal).
std::string PaddedColumns(const std::string& text);

// The usage text lined up for a terminal.
std::string UsageForTerminal();

}  // namespace bitloom
