// The viewer's rules about files: which names are icons, how a name is shown and makes the
// window's title, the order in which a folder's icons are browsed, and where help is found.
// File names stay std::filesystem::path throughout, so a name that is not UTF-8 keeps its
// bytes from the command line or the folder listing to the open.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bitloom {

// Whether a file name ends in ".info" exactly: the rule of drop and browse.
bool HasIconFileName(const std::filesystem::path& path);

// A path's file name as UTF-8 text for titles and messages; bytes that are not UTF-8 show
// as U+FFFD (the name itself is never changed).
std::string DisplayName(const std::filesystem::path& path);

// "NAME.info - Bitloom 1.0" for the icon the window shows, the caption alone without one.
std::string WindowTitle(const std::optional<std::filesystem::path>& icon);

// Two file names in the order a file manager of this platform lists them: <0 when a comes
// before b, >0 after, 0 only for the same name. On Linux case is ignored and runs of digits
// compare by their value; on Windows it is Explorer's order.
int CompareFileNames(const std::filesystem::path& a, const std::filesystem::path& b);

// The icon files of a folder (HasIconFileName, files or links to files, hidden ones too)
// in CompareFileNames order, as file names. An unreadable folder has none.
std::vector<std::filesystem::path> IconFilesOf(const std::filesystem::path& folder);

// The icon file after (step 1) or before (step -1) the given one in its folder's order,
// also when that file is no longer there; nothing at either end.
std::optional<std::filesystem::path> NeighbourIcon(const std::filesystem::path& icon, int step);

// The help document: Bitloom.chm beside the program, else in the folder it is installed
// to; never in the current folder. Nothing when neither holds one.
std::optional<std::filesystem::path> FindHelpDocument(
    const std::filesystem::path& programFolder, const std::filesystem::path& installedHelpFolder);

}  // namespace bitloom
