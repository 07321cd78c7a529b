#include <bitloom/utf8.h>
#include <bitloom/viewer_files.h>
#include <bitloom/viewer_texts.h>

#include <bitloom/file_names.h>
#include <bitloom/icon_name.h>

#include <algorithm>
#include <system_error>

namespace bitloom {

namespace fs = std::filesystem;

bool HasIconFileName(const fs::path& path) {
    return IsIconFileName(files::TextFromPath(path.filename()));
}

bool HasPictureFileName(const fs::path& path) {
    const std::string name = files::TextFromPath(path.filename());
    for (const char* ending : {".png", ".bmp", ".tif", ".tiff", ".jpg", ".jpeg"}) {
        if (HasEndingInAnyCase(name, ending)) return true;
    }
    return false;
}

std::string DisplayName(const fs::path& path) {
#ifdef _WIN32
    // Windows names are UTF-16; the conversion is exact.
    const std::u8string utf8 = path.filename().u8string();
    return std::string(utf8.begin(), utf8.end());
#else
    return ReplaceInvalidUtf8(path.filename().string());
#endif
}

std::string WindowTitle(const std::optional<fs::path>& icon,
                        const std::optional<BrowsePosition>& position) {
    const std::string caption = Text(ViewerText::Caption);
    if (!icon || icon->filename().empty()) return caption;
    if (!position) return DisplayName(*icon) + " - " + caption;
    return Filled(Text(ViewerText::TitlePosition),
                  {DisplayName(*icon), std::to_string(position->number),
                   std::to_string(position->count)}) +
           " - " + caption;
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

bool IsListedFileName(const fs::path& path, ListedFiles files) {
    if (files == ListedFiles::Icons) return HasIconFileName(path);
    return HasEndingInAnyCase(files::TextFromPath(path.filename()), ".gpl");
}

std::vector<FolderEntry> OpenableEntriesOf(const fs::path& folder, bool withHidden,
                                           ListedFiles files) {
    std::vector<FolderEntry> entries;
    std::error_code error;
    fs::directory_iterator listing(folder, error);
    if (error) return entries;
    for (const fs::directory_entry& entry : listing) {
        if (!withHidden && IsHiddenEntry(entry)) continue;
        // Both tests follow links, as a file manager lists a link to a folder or a file.
        std::error_code statusError;
        if (entry.is_directory(statusError) && !statusError) {
            entries.push_back({entry.path().filename(), true});
        } else if (entry.is_regular_file(statusError) && !statusError &&
                   IsListedFileName(entry.path(), files)) {
            entries.push_back({entry.path().filename(), false});
        }
    }
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        if (a.isFolder != b.isFolder) return a.isFolder;
        return CompareFileNames(a.name, b.name) < 0;
    });
    return entries;
}

std::optional<std::size_t> BrowseIndex(const std::vector<fs::path>& names, const fs::path& name,
                                       BrowseStep step) {
    if (names.empty()) return std::nullopt;
    if (step == BrowseStep::First) return 0;
    if (step == BrowseStep::Last) return names.size() - 1;
    const std::ptrdiff_t direction = step == BrowseStep::Next ? 1 : -1;
    const auto at = std::find(names.begin(), names.end(), name);
    std::ptrdiff_t next = 0;
    if (at != names.end()) {
        next = (at - names.begin()) + direction;
    } else {
        // The file is gone: the neighbours are where it would stand.
        const std::ptrdiff_t after =
            std::count_if(names.begin(), names.end(),
                          [&](const fs::path& n) { return CompareFileNames(n, name) < 0; });
        next = direction > 0 ? after : after - 1;
    }
    if (next < 0 || next >= std::ptrdiff_t(names.size())) return std::nullopt;
    return std::size_t(next);
}

fs::path ListedFolder(const fs::path& icon) {
    const fs::path folder = icon.parent_path();
    return folder.empty() ? fs::path(".") : folder;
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

std::string SaveFailureText(const fs::path& path, const std::error_code& cause) {
    return Filled(Text(ViewerText::SaveFailed),
                  {files::TextFromPath(path), files::SystemErrorText(cause)});
}

}  // namespace bitloom
