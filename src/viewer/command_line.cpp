#include <bitloom/viewer_command_line.h>
#include <bitloom/viewer_texts.h>

#include <algorithm>
#include <cstdint>

namespace bitloom {

namespace {

// Blanks as Qt's trimming knows them: space, tab, line ends, form feed and vertical tab.
std::string Trimmed(const std::string& text) {
    constexpr const char* kBlanks = " \t\n\r\f\v";
    const std::size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string::npos) return {};
    return text.substr(start, text.find_last_not_of(kBlanks) - start + 1);
}

// The number of characters of UTF-8 text, which is what lines columns up in a terminal.
std::size_t CharacterCount(const std::string& text) {
    return std::size_t(std::count_if(text.begin(), text.end(),
                                     [](char c) { return (std::uint8_t(c) & 0xC0) != 0x80; }));
}

}  // namespace

std::string CommandTail(int argc, const char* const* argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    std::size_t start = 0;
    while (start < tail.size()) {
        const auto code = static_cast<unsigned char>(tail[start]);
        if (code < 1 || code > 32) break;
        ++start;
    }
    return tail.substr(start);
}

bool IsUsageRequest(const std::string& tail) {
    if (tail.size() < 2) return false;
    return (tail[0] == '-' && tail[1] == 'h') || (tail[0] == '/' && tail[1] == '?');
}

std::vector<std::vector<std::string>> ColumnRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            rows.push_back({Trimmed(line)});
        } else {
            rows.push_back({Trimmed(line.substr(0, tab)), Trimmed(line.substr(tab))});
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return rows;
}

std::string PaddedColumns(const std::string& text) {
    const auto rows = ColumnRows(text);
    std::size_t width = 0;
    for (const auto& row : rows) {
        if (row.size() > 1) width = std::max(width, CharacterCount(row[0]));
    }
    std::string lines;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) lines += '\n';
        const auto& row = rows[i];
        lines += row[0];
        if (row.size() > 1) {
            lines.append(width + 3 - CharacterCount(row[0]), ' ');
            lines += row[1];
        }
    }
    return lines;
}

std::string UsageForTerminal() {
    return PaddedColumns(Text(ViewerText::UsageText));
}

}  // namespace bitloom
