#include "file_systems.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace bitloom::cli {

namespace fs = std::filesystem;

int FlushWithSyncfs(int fd) { return ::syncfs(fd); }

WrittenFileSystems::~WrittenFileSystems() {
    for (auto& [device, fileSystem] : fileSystems_)
        if (fileSystem.fd >= 0) ::close(fileSystem.fd);
}

void WrittenFileSystems::Note(const fs::path& folder) {
    if (noted_ && folder == last_) return;
    noted_ = true;
    last_ = folder;
    // A missing folder will be made inside its nearest existing parent, on that one's
    // file system.
    fs::path existing = folder.empty() ? fs::path(".") : folder;
    // "out/" names the folder "out".
    if (!existing.has_filename() && existing.has_parent_path()) existing = existing.parent_path();
    struct stat status {};
    while (::stat(existing.c_str(), &status) != 0) {
        const fs::path parent = existing.parent_path();
        if (parent.empty() || parent == existing) {
            if (::stat(".", &status) != 0) return;
            existing = ".";
            break;
        }
        existing = parent;
    }
    if (fileSystems_.count(status.st_dev)) return;
    // Held open from now on, so the flush reaches this file system even if the folder is
    // renamed or removed meanwhile.
    const int fd = ::open(existing.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    fileSystems_.emplace(status.st_dev, FileSystem{existing, fd});
}

std::vector<std::string> WrittenFileSystems::FlushAll(const FileSystemFlush& flush) {
    std::vector<std::string> failures;
    bool syncedAll = false;
    for (const auto& [device, fileSystem] : fileSystems_) {
        if (fileSystem.fd < 0) {
            // A folder that can be written but not read cannot be opened to name its file
            // system; flushing every file system covers it, without a result to check.
            if (!syncedAll) ::sync();
            syncedAll = true;
            continue;
        }
        if (flush(fileSystem.fd) != 0) {
            const int error = errno;
            failures.push_back("flushing the files written below " + fileSystem.folder.string() +
                               " to disk failed: " + std::generic_category().message(error));
        }
    }
    return failures;
}

}  // namespace bitloom::cli
