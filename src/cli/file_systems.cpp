#include "file_systems.h"

#include "file_systems_platform.h"

#include <bitloom/file_names.h>

#include <cerrno>
#include <ostream>
#include <system_error>

namespace bitloom::cli {

namespace fs = std::filesystem;

WrittenFileSystems::~WrittenFileSystems() {
    StopWriteBack();
    for (auto& [device, fileSystem] : fileSystems_) {
        if (fileSystem.fd != kNoFolder) CloseFolder(fileSystem.fd);
        if (fileSystem.writeBackFd != kNoFolder) CloseFolder(fileSystem.writeBackFd);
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
    std::optional<std::uint64_t> fileSystem;
    while (!(fileSystem = FileSystemOf(existing))) {
        const fs::path parent = existing.parent_path();
        if (parent.empty() || parent == existing) {
            if (!(fileSystem = FileSystemOf("."))) return;
            existing = ".";
            break;
        }
        existing = parent;
    }
    if (fileSystems_.count(*fileSystem)) return;
    // Held open from now on, so the flush reaches this file system even if the folder is
    // renamed or removed meanwhile.
    const FolderHandle fd = OpenFolder(existing);
    // Opened anew rather than duplicated: a flush reports a write failure once on each open
    // file, so the one at the end must not share its file with the early ones.
    const FolderHandle writeBackFd = OpenFolder(existing);
    fileSystems_.emplace(*fileSystem, FileSystem{existing, fd, writeBackFd});
}

void WrittenFileSystems::StartWriteBack() {
    std::lock_guard lock(writeBackMutex_);
    if (writeBackBusy_ || writeBackStop_) return;
    writeBackFds_.clear();
    for (const auto& [device, fileSystem] : fileSystems_)
        if (fileSystem.writeBackFd != kNoFolder) writeBackFds_.push_back(fileSystem.writeBackFd);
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
        const std::vector<FolderHandle> fds = writeBackFds_;
        lock.unlock();
        for (FolderHandle fd : fds)
            FlushWithSyncfs(fd);  // failures are the final flush's to report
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
        if (fileSystem.fd == kNoFolder) {
            // A folder that can be written but not read cannot be opened to name its file
            // system; flushing every file system covers it, without a result to check.
            if (!syncedAll) FlushEveryFileSystem();
            syncedAll = true;
            continue;
        }
        if (flush(fileSystem.fd) != 0) {
            const int error = errno;
            failures.push_back("flushing the files written below " +
                               files::TextFromPath(fileSystem.folder) +
                               " to disk failed: " + std::generic_category().message(error));
        }
    }
    return failures;
}

bool FlushAndReport(WrittenFileSystems& fileSystems, const FileSystemFlush& flush,
                    std::string_view program, std::ostream& err) {
    bool flushed = true;
    for (const auto& failure : fileSystems.FlushAll(flush)) {
        err << program << ": " << failure << "\n";
        flushed = false;
    }
    return flushed;
}

}  // namespace bitloom::cli
