// The texts of the freedesktop registration.
#include "freedesktop_format.h"

#include "embedded_texts.h"

#include <bitloom/registration.h>
#include <bitloom/utf8.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace bitloom::freedesktop {

namespace {

// Calls visit(codePoint) for each character; false when the bytes are not UTF-8
// (overlong forms, surrogates and values above U+10FFFF included).
template <typename Visit>
bool ForEachCodePoint(std::string_view text, Visit visit) {
    for (std::size_t i = 0; i < text.size();) {
        const auto decoded = DecodeUtf8(text, i);
        if (!decoded || !visit(std::uint32_t(decoded->second))) return false;
        i += decoded->first;
    }
    return true;
}

bool IsXmlCharacter(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Control characters a desktop entry value can carry only through an escape.
bool IsEscapableControl(std::uint32_t c) {
    return c == '\n' || c == '\t' || c == '\r';
}

bool IsControl(std::uint32_t c) {
    return c < 0x20 || c == 0x7F;
}

// Characters that make an Exec argument need quotes.
bool IsReservedInExec(char c) {
    static constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    return reserved.find(c) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> XmlEscape(std::string_view text) {
    if (!ForEachCodePoint(text, IsXmlCharacter)) return std::nullopt;
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&apos;";
                break;
            // Line breaks in attribute values would be normalised to blanks by a parser.
            case '\n':
                escaped += "&#10;";
                break;
            case '\r':
                escaped += "&#13;";
                break;
            case '\t':
                escaped += "&#9;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::optional<std::string> DesktopEntryString(std::string_view text) {
    const bool representable = ForEachCodePoint(
        text, [](std::uint32_t c) { return !IsControl(c) || IsEscapableControl(c); });
    if (!representable) return std::nullopt;
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case ' ':
                escaped += (i == 0 || i + 1 == text.size()) ? "\\s" : " ";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string ExecArgument(std::string_view argument) {
    bool needsQuotes = argument.empty();
    for (char c : argument) needsQuotes = needsQuotes || IsReservedInExec(c);
    std::string written;
    if (needsQuotes) written += '"';
    for (char c : argument) {
        if (needsQuotes && (c == '"' || c == '`' || c == '$' || c == '\\')) written += '\\';
        written += c;
        if (c == '%') written += '%';
    }
    if (needsQuotes) written += '"';
    return written;
}

std::optional<std::string> ExecValue(std::string_view program) {
    std::string exec;
    if (program.find('%') != std::string_view::npos) {
        // Desktops look for the program named first on the line before they turn %% back
        // into %, so a program path holding % would never be found. /bin/sh starts it
        // instead, taking the path as $0 and the file as $1.
        exec = "/bin/sh -c " + ExecArgument("exec \"$0\" \"$@\"") + " ";
    }
    exec += ExecArgument(program) + " %f";
    return DesktopEntryString(exec);
}

std::string WithoutMnemonic(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            plain += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '&') {
            plain += '&';
            ++i;
        }
    }
    return plain;
}

std::optional<std::string> MimePackage(std::string_view extension) {
    const std::optional<std::string> glob = XmlEscape("*" + std::string(extension));
    if (!glob) return std::nullopt;
    // The installed package names ".info"; another extension takes its place in every
    // pattern, so the icon type and text/plain keep sharing it.
    constexpr std::string_view installedPattern = "pattern=\"*.info\"";
    const std::string pattern = "pattern=\"" + *glob + "\"";
    std::string package(MimePackageSource());
    for (std::size_t at = package.find(installedPattern); at != std::string::npos;
         at = package.find(installedPattern, at + pattern.size())) {
        package.replace(at, installedPattern.size(), pattern);
    }
    return package;
}

std::optional<std::string> DesktopEntry(std::string_view program) {
    const std::optional<std::string> exec = ExecValue(program);
    if (!exec) return std::nullopt;
    // The installed entry with every Exec line starting this program instead.
    constexpr std::string_view kExecKey = "\nExec=";
    std::string entry(DesktopEntrySource());
    for (std::size_t at = entry.find(kExecKey); at != std::string::npos;
         at = entry.find(kExecKey, at + 1)) {
        const std::size_t valueAt = at + kExecKey.size();
        const std::size_t end = std::min(entry.find('\n', valueAt), entry.size());
        entry.replace(valueAt, end - valueAt, *exec);
    }
    return entry;
}

namespace {

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

bool IsGroupHeader(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    return !trimmed.empty() && trimmed.front() == '[';
}

std::string_view KeyOf(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return {};
    return Trim(line.substr(0, equals));
}

}  // namespace

std::string SetDefaultApplication(std::string_view mimeappsList, std::string_view mimeType,
                                  std::string_view desktopId) {
    constexpr std::string_view group = "[Default Applications]";
    const std::string entry = std::string(mimeType) + "=" + std::string(desktopId) + ";\n";
    const std::vector<std::string_view> lines = SplitLines(mimeappsList);

    // The type's line in a default group, if any; otherwise the new line goes after the
    // last non-blank line of the first default group, so blank lines before the next
    // group stay where they are.
    std::optional<std::size_t> replaced;
    std::optional<std::size_t> lastOfFirstGroup;
    bool inDefaults = false;
    bool inFirstGroup = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (IsGroupHeader(lines[i])) {
            inDefaults = Trim(lines[i]) == group;
            inFirstGroup = inDefaults && !lastOfFirstGroup;
            if (inFirstGroup) lastOfFirstGroup = i;
            continue;
        }
        if (inFirstGroup && !Trim(lines[i]).empty()) lastOfFirstGroup = i;
        if (inDefaults && !replaced && KeyOf(lines[i]) == mimeType) replaced = i;
    }

    std::string updated;
    updated.reserve(mimeappsList.size() + entry.size() + group.size() + 2);
    auto append = [&updated](std::string_view text) {
        if (!updated.empty() && updated.back() != '\n') updated += '\n';
        updated += text;
    };
    inDefaults = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool header = IsGroupHeader(lines[i]);
        if (header) inDefaults = Trim(lines[i]) == group;
        if (replaced && i == *replaced) {
            append(entry);
        } else if (replaced && i > *replaced && inDefaults && !header &&
                   KeyOf(lines[i]) == mimeType) {
            // A later line for the same type would win over ours: it goes.
        } else {
            append(lines[i]);
        }
        if (!replaced && lastOfFirstGroup && i == *lastOfFirstGroup) append(entry);
    }
    if (!replaced && !lastOfFirstGroup) {
        if (!updated.empty()) append("\n");
        append(std::string(group) + "\n" + entry);
    }
    return updated;
}

}  // namespace bitloom::freedesktop
