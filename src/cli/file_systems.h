// The file systems a run writes its pictures to, and the one flush of each at the end that
// makes everything the run wrote durable at once, far cheaper than syncing file by file.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bitloom::cli {

// Flushes the file system an open descriptor lies on: 0, or -1 with errno set, as syncfs.
using FileSystemFlush = std::function<int(int fd)>;
int FlushWithSyncfs(int fd);

class WrittenFileSystems {
public:
    WrittenFileSystems() = default;
    WrittenFileSystems(const WrittenFileSystems&) = delete;
    WrittenFileSystems& operator=(const WrittenFileSystems&) = delete;
    ~WrittenFileSystems();

    // Remembers the file system pictures for folder go to. The folder need not exist yet: it
    // will be made on the file system of its nearest existing parent. Cheap when folder is
    // the one noted last, as for the icons of one folder in a walk. Not thread-safe.
    void Note(const std::filesystem::path& folder);

    // Starts writing what is on its way to the file systems noted so far, on a thread of its
    // own, unless that is still busy from the last time: the flush at the end then finds
    // little left, and the disk works while the run goes on. A failure found here is not
    // lost: each file system is flushed here through a descriptor of its own, and the flush
    // at the end still reports every failure since the file system was noted.
    void StartWriteBack();

    // Flushes each file system once. Returns one message for each flush that failed.
    std::vector<std::string> FlushAll(const FileSystemFlush& flush = FlushWithSyncfs);

    std::size_t Count() const { return fileSystems_.size(); }

private:
    struct FileSystem {
        std::filesystem::path folder;  // a folder on it, as the user will know it
        int fd = -1;                   // that folder, open; -1 when it could not be opened
        int writeBackFd = -1;          // the same folder, opened again for StartWriteBack
    };

    void WriteBackLoop();
    void StopWriteBack();

    std::filesystem::path last_;
    bool noted_ = false;
    std::map<dev_t, FileSystem> fileSystems_;

    std::mutex writeBackMutex_;
    std::condition_variable writeBackWanted_;
    std::vector<int> writeBackFds_;  // for the thread: a copy made when it is started
    bool writeBackBusy_ = false;
    bool writeBackStop_ = false;
    std::thread writeBack_;
};

}  // namespace bitloom::cli
