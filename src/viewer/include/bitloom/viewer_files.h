// The viewer's rules about files: which names are icons, how a name is shown and makes the
// window's title, the order in which a folder's icons are browsed, and where help is found.
// File names stay std::filesystem::path throughout, so a name that is not UTF-8 keeps its
// bytes from the command line or the folder listing to the open.
#pragma once

#include <bitloom/export.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace bitloom {

// Whether a file name ends in ".info", compared without regard to case: the rule of open,
// drop and browse alike, as the Amiga's file systems and Windows take names.
bool HasIconFileName(const std::filesystem::path& path);
// Whether a file name ends in ".png", ".bmp", ".tif", ".tiff", ".jpg" or ".jpeg", in any case:
// the pictures a drop on a picture area puts into the icon.
bool HasPictureFileName(const std::filesystem::path& path);

// A path's file name as UTF-8 text for titles and messages; bytes that are not UTF-8 show
// as U+FFFD (the name itself is never changed).
std::string DisplayName(const std::filesystem::path& path);

// Where the icon shown stands among its folder's icons while the user browses them.
struct BrowsePosition {
    std::size_t number;  // from 1
    std::size_t count;
};

// "NAME.info - Bitloom 1.0" for the icon the window shows, the caption alone without one;
// "NAME.info (2 of 5) - Bitloom 1.0" while browsing.
std::string WindowTitle(const std::optional<std::filesystem::path>& icon,
                        const std::optional<BrowsePosition>& position = std::nullopt);

// Two file names in the order a file manager of this platform lists them: <0 when a comes
// before b, >0 after, 0 only for the same name. On Linux case is ignored and runs of digits
// compare by their value; on Windows it is Explorer's order.
int CompareFileNames(const std::filesystem::path& a, const std::filesystem::path& b);

// The icon files of a folder (HasIconFileName, files or links to files, hidden ones too)
// in CompareFileNames order, as file names. An unreadable folder has none.
std::vector<std::filesystem::path> IconFilesOf(const std::filesystem::path& folder);

// One entry the open dialog lists: a folder to go into or an icon file to open.
struct FolderEntry {
    std::filesystem::path name;  // the file name, with its bytes
    bool isFolder = false;
    bool operator==(const FolderEntry&) const = default;
};

// The files an open dialog lists: icons (".info") or GIMP palettes (".gpl"), the ending
// compared without regard to case.
enum class ListedFiles { Icons, Palettes };
bool IsListedFileName(const std::filesystem::path& path, ListedFiles files);

// What an open dialog lists in a folder: its subfolders, then its files of the kind asked
// for, each group in CompareFileNames order. Links count as what they point to. Hidden
// entries only when asked for. An unreadable folder has none.
std::vector<FolderEntry> OpenableEntriesOf(const std::filesystem::path& folder, bool withHidden,
                                           ListedFiles files = ListedFiles::Icons);

// Whether a file manager of this platform hides the entry unless asked: a name starting
// with a dot on POSIX systems; the hidden attribute on Windows.
bool IsHiddenEntry(const std::filesystem::directory_entry& entry);

enum class BrowseStep { First, Previous, Next, Last };

// The index in names (a folder's IconFilesOf) of the icon a browse step from the named one
// goes to; Next and Previous also work when that file is no longer there. Nothing at either
// end and in a folder without icons.
std::optional<std::size_t> BrowseIndex(const std::vector<std::filesystem::path>& names,
                                       const std::filesystem::path& name, BrowseStep step);

// The folder whose icons are browsed from an icon: its parent, or "." for a bare name.
std::filesystem::path ListedFolder(const std::filesystem::path& icon);

// Why a file could not be opened for reading (it is missing, a folder, or unreadable), in
// the words of the status line.
std::string WhyNotOpened(const std::filesystem::path& path);

// What a window says when a save could not write its file: "Saving PATH failed: CAUSE", the
// cause in the words of the system the program runs on. A failure text for the atomic writer
// (files::AtomicWriteOptions).
std::string SaveFailureText(const std::filesystem::path& path, const std::error_code& cause);

// The help document: Bitloom.chm beside the program, else in the folder it is installed
// to; never in the current folder. Nothing when neither holds one.
std::optional<std::filesystem::path> FindHelpDocument(
    const std::filesystem::path& programFolder, const std::filesystem::path& installedHelpFolder);

}  // namespace bitloom
