// The converter's folders: the system's part of walking, making and telling them apart, one
// implementation for each platform. Names are text (see bitloom/file_names.h).
#pragma once

#include "output_names.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace bitloom::cli {

// One entry of a folder. A symbolic link, junction or other reparse point is never a
// folder here, so a walk does not follow it.
struct FolderEntry {
    std::string name;
    bool folder = false;
    std::string error;  // why its kind could not be read: "Cannot read: <cause>"
};

struct FolderReading {
    int openError = 0;  // errno value: the folder could not be read at all
    int readError = 0;  // errno value: reading stopped part way
};

// Hands each entry of folder but "." and ".." to take, in the order the system lists them.
// entryPrefix is the text of an entry's path less its name.
FolderReading ReadFolder(const std::filesystem::path& folder, const std::string& entryPrefix,
                         const std::function<void(FolderEntry&&)>& take);

// The identity of an existing folder (a link to one followed); none, with errno set, for
// anything else.
std::optional<FolderIdentity> IdentityOfFolder(const std::filesystem::path& folder);

// Makes one folder. Returns 0 or an errno value: EEXIST when something has the name, ENOENT
// when the folder above it is missing.
int MakeFolder(const std::filesystem::path& folder);

// Whether a file can be made in an existing folder: 0, or the errno value that says why not
// (a folder without write permission, one marked immutable, a read-only file system). No file
// is left behind. 0 also where the system cannot tell without naming a file.
int CanMakeFilesIn(const std::filesystem::path& folder);

// Removes a folder if it is empty; anything else is left alone.
void RemoveFolderIfEmpty(const std::filesystem::path& folder);

}  // namespace bitloom::cli
