// Flushing file systems on Windows. A whole volume can be flushed only by an administrator
// (FlushFileBuffers on the volume), so runs flush each file as it is written instead (see
// FileSystemsCanBeFlushed) and nothing is left to flush at the end.
#include "file_systems_platform.h"

namespace bitloom::cli {

bool FileSystemsCanBeFlushed() {
    return false;
}

int FlushWithSyncfs(FolderHandle) {
    return 0;
}

std::optional<std::uint64_t> FileSystemOf(const std::filesystem::path&) {
    return std::nullopt;
}

FolderHandle OpenFolder(const std::filesystem::path&) {
    return kNoFolder;
}

void CloseFolder(FolderHandle) {}

void FlushEveryFileSystem() {}

}  // namespace bitloom::cli
