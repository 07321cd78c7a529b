// The system's part of flushing file systems, one implementation for each platform.
#pragma once

#include "file_systems.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace bitloom::cli {

// The number of the file system an existing folder lies on; none when the folder is not
// there, or when this system cannot flush file systems.
std::optional<std::uint64_t> FileSystemOf(const std::filesystem::path& folder);

// Opens a folder so that its file system can be flushed; kNoFolder when it cannot be opened.
FolderHandle OpenFolder(const std::filesystem::path& folder);
void CloseFolder(FolderHandle folder);

// Flushes every file system there is, without a result.
void FlushEveryFileSystem();

}  // namespace bitloom::cli
