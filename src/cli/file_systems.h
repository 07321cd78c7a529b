// The file systems a run writes its pictures to, and the one flush of each at the end that
// makes everything the run wrote durable at once, far cheaper than syncing file by file.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace bitloom::cli {

// A folder held open (a descriptor on POSIX systems), or kNoFolder.
using FolderHandle = std::intptr_t;
inline constexpr FolderHandle kNoFolder = -1;

// Whether this system can flush a whole file system without special rights. Where it cannot
// (Windows), a run asked to flush at the end flushes each file as it is written instead, so
// that no file is reported written that a crash of the machine could lose.
bool FileSystemsCanBeFlushed();

// Flushes the file system an open folder lies on: 0, or -1 with errno set, as syncfs.
using FileSystemFlush = std::function<int(FolderHandle folder)>;
int FlushWithSyncfs(FolderHandle folder);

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
        std::filesystem::path folder;          // a folder on it, as the user will know it
        FolderHandle fd = kNoFolder;           // that folder, open; kNoFolder when it could not be
        FolderHandle writeBackFd = kNoFolder;  // the same folder, opened again for StartWriteBack
    };

    void WriteBackLoop();
    void StopWriteBack();

    std::filesystem::path last_;
    bool noted_ = false;
    std::map<std::uint64_t, FileSystem> fileSystems_;  // by the file system's number

    std::mutex writeBackMutex_;
    std::condition_variable writeBackWanted_;
    std::vector<FolderHandle> writeBackFds_;  // for the thread: a copy made when it is started
    bool writeBackBusy_ = false;
    bool writeBackStop_ = false;
    std::thread writeBack_;
};

// Flushes each file system written to, saying on err which could not be, a line for each
// after the program's name. False when one could not be.
bool FlushAndReport(WrittenFileSystems& fileSystems, const FileSystemFlush& flush,
                    std::string_view program, std::ostream& err);

}  // namespace bitloom::cli
