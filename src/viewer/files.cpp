#include <bitloom/viewer_files.h>
#include <bitloom/viewer_texts.h>

#include <bitloom/file_names.h>
#include <bitloom/icon_name.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

namespace bitloom {

namespace fs = std::filesystem;

namespace {

#ifndef _WIN32
// The length of the UTF-8 sequence starting at text[at], or 0 when the bytes there are not
// one well-formed sequence (overlong forms, surrogates and values past U+10FFFF included).
std::size_t Utf8SequenceLength(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return std::uint8_t(text[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    return length;
}
#endif

}  // namespace

bool HasIconFileName(const fs::path& path) {
    return IsIconFileName(files::TextFromPath(path.filename()));
}

std::string DisplayName(const fs::path& path) {
#ifdef _WIN32
    // Windows names are UTF-16; the conversion is exact.
    const std::u8string utf8 = path.filename().u8string();
    return std::string(utf8.begin(), utf8.end());
#else
    const std::string name = path.filename().string();
    std::string shown;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = Utf8SequenceLength(name, at);
        if (length == 0) {
            shown += "\xEF\xBF\xBD";  // U+FFFD
            ++at;
        } else {
            shown.append(name, at, length);
            at += length;
        }
    }
    return shown;
#endif
}

std::string WindowTitle(const std::optional<fs::path>& icon) {
    const std::string caption = Text(ViewerText::Caption);
    if (!icon || icon->filename().empty()) return caption;
    return DisplayName(*icon) + " - " + caption;
}

std::vector<fs::path> IconFilesOf(const fs::path& folder) {
    std::vector<fs::path> names;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) return names;
    for (const fs::directory_entry& entry : entries) {
        std::error_code statusError;
        // is_regular_file follows links, as a file manager lists a link to a file.
        if (!entry.is_regular_file(statusError) || statusError) continue;
        if (HasIconFileName(entry.path())) names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end(),
              [](const fs::path& a, const fs::path& b) { return CompareFileNames(a, b) < 0; });
    return names;
}

std::optional<fs::path> NeighbourIcon(const fs::path& icon, int step) {
    const fs::path folder = icon.parent_path();
    const fs::path name = icon.filename();
    const std::vector<fs::path> names = IconFilesOf(folder.empty() ? fs::path(".") : folder);
    const auto at = std::find(names.begin(), names.end(), name);
    std::ptrdiff_t next = 0;
    if (at != names.end()) {
        next = (at - names.begin()) + step;
    } else {
        // The file is gone: the neighbours are where it would stand.
        const std::ptrdiff_t after =
            std::count_if(names.begin(), names.end(),
                          [&](const fs::path& n) { return CompareFileNames(n, name) < 0; });
        next = step > 0 ? after : after - 1;
    }
    if (next < 0 || next >= std::ptrdiff_t(names.size())) return std::nullopt;
    return folder / names[std::size_t(next)];
}

std::string WhyNotOpened(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status)) return Text(ViewerText::FileMissing);
    if (fs::is_directory(status)) return Text(ViewerText::IsAFolder);
    if (!fs::is_regular_file(status)) return Text(ViewerText::NotARegularFile);
    return Text(ViewerText::CannotOpen);
}

std::optional<fs::path> FindHelpDocument(const fs::path& programFolder,
                                         const fs::path& installedHelpFolder) {
    for (const fs::path& folder : {programFolder, installedHelpFolder}) {
        // An empty or relative folder would be the current one, which never counts.
        if (folder.empty() || folder.is_relative()) continue;
        const fs::path document = folder / Text(ViewerText::HelpFileName);
        std::error_code error;
        if (fs::is_regular_file(document, error)) return document;
    }
    return std::nullopt;
}

}  // namespace bitloom
