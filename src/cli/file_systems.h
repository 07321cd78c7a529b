// The file systems a run writes its pictures to, and the one flush of each at the end that
// makes everything the run wrote durable at once, far cheaper than syncing file by file.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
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

    // Flushes each file system once. Returns one message for each flush that failed.
    std::vector<std::string> FlushAll(const FileSystemFlush& flush = FlushWithSyncfs);

    std::size_t Count() const { return fileSystems_.size(); }

private:
    struct FileSystem {
        std::filesystem::path folder;  // a folder on it, as the user will know it
        int fd = -1;                   // that folder, open; -1 when it could not be opened
    };

    std::filesystem::path last_;
    bool noted_ = false;
    std::map<dev_t, FileSystem> fileSystems_;
};

}  // namespace bitloom::cli
