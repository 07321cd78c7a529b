// Flushing file systems on POSIX systems: syncfs on a folder held open.
#include "file_systems_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bitloom::cli {

bool FileSystemsCanBeFlushed() {
    return true;
}

int FlushWithSyncfs(FolderHandle folder) {
    return ::syncfs(int(folder));
}

std::optional<std::uint64_t> FileSystemOf(const std::filesystem::path& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) return std::nullopt;
    return std::uint64_t(status.st_dev);
}

FolderHandle OpenFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd < 0 ? kNoFolder : fd;
}

void CloseFolder(FolderHandle folder) {
    ::close(int(folder));
}

void FlushEveryFileSystem() {
    ::sync();
}

}  // namespace bitloom::cli
