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
    StopWriteBack();
    for (auto& [device, fileSystem] : fileSystems_) {
        if (fileSystem.fd >= 0) ::close(fileSystem.fd);
        if (fileSystem.writeBackFd >= 0) ::close(fileSystem.writeBackFd);
    }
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
    // Opened anew rather than duplicated: a flush reports a write failure once on each open
    // file, so the one at the end must not share its file with the early ones.
    const int writeBackFd = ::open(existing.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    fileSystems_.emplace(status.st_dev, FileSystem{existing, fd, writeBackFd});
}

void WrittenFileSystems::StartWriteBack() {
    std::lock_guard lock(writeBackMutex_);
    if (writeBackBusy_ || writeBackStop_) return;
    writeBackFds_.clear();
    for (const auto& [device, fileSystem] : fileSystems_)
        if (fileSystem.writeBackFd >= 0) writeBackFds_.push_back(fileSystem.writeBackFd);
    if (writeBackFds_.empty()) return;
    writeBackBusy_ = true;
    if (!writeBack_.joinable()) writeBack_ = std::thread([this] { WriteBackLoop(); });
    writeBackWanted_.notify_one();
}

void WrittenFileSystems::WriteBackLoop() {
    std::unique_lock lock(writeBackMutex_);
    while (true) {
        writeBackWanted_.wait(lock, [&] { return writeBackBusy_ || writeBackStop_; });
        // A write-back asked for is done even when the stop came first.
        if (!writeBackBusy_) return;
        const std::vector<int> fds = writeBackFds_;
        lock.unlock();
        for (int fd : fds) ::syncfs(fd);  // failures are the final flush's to report
        lock.lock();
        writeBackBusy_ = false;
    }
}

void WrittenFileSystems::StopWriteBack() {
    {
        std::lock_guard lock(writeBackMutex_);
        writeBackStop_ = true;
        writeBackWanted_.notify_one();
    }
    if (writeBack_.joinable()) writeBack_.join();
}

std::vector<std::string> WrittenFileSystems::FlushAll(const FileSystemFlush& flush) {
    // An early write-back still going on finishes first; what it wrote is then done.
    StopWriteBack();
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
