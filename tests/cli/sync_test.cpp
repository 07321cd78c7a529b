// --sync: when the converter makes what it wrote durable, and what it says when the flush at
// the end of a run fails. The flush is replaced by one that records each call, and every
// fsync this test program makes is seen on its way to the system.
#include "converter.h"
#include "file_systems.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <temp_folder.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>
#include <utility>

namespace {

// The files fsync or fdatasync was called on in this program, by device and inode; and the
// descriptors syncfs was called on, with their file system.
std::mutex syncedMutex;
std::set<std::pair<dev_t, ino_t>> synced;
std::vector<std::pair<int, dev_t>> syncedFileSystems;

int NoteSynced(int fd, const char* name) {
    struct stat status {};
    if (::fstat(fd, &status) == 0) {
        std::lock_guard lock(syncedMutex);
        synced.insert({status.st_dev, status.st_ino});
    }
    using Sync = int (*)(int);
    const auto real = reinterpret_cast<Sync>(::dlsym(RTLD_NEXT, name));
    return real ? real(fd) : 0;
}

}  // namespace

// These stand in for the C library's for the whole test program, the writer's calls included.
extern "C" int fsync(int fd) {
    return NoteSynced(fd, "fsync");
}
extern "C" int fdatasync(int fd) {
    return NoteSynced(fd, "fdatasync");
}
extern "C" int syncfs(int fd) noexcept {
    struct stat status {};
    if (::fstat(fd, &status) == 0) {
        std::lock_guard lock(syncedMutex);
        syncedFileSystems.push_back({fd, status.st_dev});
    }
    using Sync = int (*)(int);
    const auto real = reinterpret_cast<Sync>(::dlsym(RTLD_NEXT, "syncfs"));
    return real ? real(fd) : 0;
}

namespace bitloom::cli {
namespace {

namespace fs = std::filesystem;

const fs::path kPlanar = fs::path(BITLOOM_SAMPLES_DIR) / "planar-Eric_Gerard-New.info";
const fs::path kNewIcon = fs::path(BITLOOM_SAMPLES_DIR) / "NewIcons-new.info";

struct RunResult {
    int status = -1;
    std::string err;
    std::vector<dev_t> flushed;  // the file system of each flush, in order
};

// Runs the converter in-process with a flush that records its file system and then
// fails with failError, unless that is 0.
RunResult Convert(std::vector<std::string> arguments, int failError = 0) {
    RunResult run;
    ConverterHooks hooks;
    hooks.flushFileSystem = [&](int fd) {
        struct stat status {};
        EXPECT_EQ(::fstat(fd, &status), 0);
        run.flushed.push_back(status.st_dev);
        errno = failError;
        return failError ? -1 : 0;
    };
    std::ostringstream out, err;
    run.status = RunConverter(arguments, out, err, false, hooks);
    run.err = err.str();
    return run;
}

class SyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(kPlanar, folder_ / "a.info");
        fs::copy_file(kNewIcon, folder_ / "b.info");
    }
    std::vector<std::string> Arguments(std::vector<std::string> options) const {
        options.insert(options.end(),
                       {"-j", "2", "-o", folder_ / "out", folder_ / "a.info", folder_ / "b.info"});
        return options;
    }
    std::size_t FilesWritten() const {
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(folder_ / "out"))
            count += entry.is_regular_file();
        return count;
    }

    testing::TempFolder folder_;
};

TEST_F(SyncTest, OnlyTheEndModeFlushesOnceAfterWritingEverything) {
    struct Case {
        std::vector<std::string> options;
        std::size_t flushes;
    };
    const Case cases[] = {
        {{}, 1},
        {{"--sync", "end"}, 1},
        {{"--sync", "each"}, 0},
        {{"--sync", "none"}, 0},
        {{"--sync", "end", "--exact", "-f", "bmp"}, 1},
    };
    for (const Case& test : cases) {
        std::string shown;
        for (const auto& option : test.options) shown += option + " ";
        SCOPED_TRACE(shown);
        fs::remove_all(folder_ / "out");
        const RunResult run = Convert(Arguments(test.options));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.flushed.size(), test.flushes);
        EXPECT_EQ(FilesWritten(), 4u);
        if (test.flushes == 1) {
            struct stat status {};
            ASSERT_EQ(::stat((folder_ / "out").c_str(), &status), 0);
            EXPECT_EQ(run.flushed[0], status.st_dev);
        }
    }
}

TEST_F(SyncTest, OnlyTheEachModeSyncsEveryFileAndItsFolder) {
    for (const char* mode : {"each", "end", "none"}) {
        SCOPED_TRACE(mode);
        fs::remove_all(folder_ / "out");
        {
            std::lock_guard lock(syncedMutex);
            synced.clear();
        }
        const RunResult run = Convert(Arguments({"--sync", mode}));
        EXPECT_EQ(run.status, 0) << run.err;
        const bool each = std::string(mode) == "each";
        std::lock_guard lock(syncedMutex);
        std::size_t files = 0;
        for (const auto& entry : fs::directory_iterator(folder_ / "out")) {
            struct stat status {};
            ASSERT_EQ(::stat(entry.path().c_str(), &status), 0);
            EXPECT_EQ(synced.count({status.st_dev, status.st_ino}), each ? 1u : 0u) << entry.path();
            ++files;
        }
        EXPECT_EQ(files, 4u);
        struct stat folder {};
        ASSERT_EQ(::stat((folder_ / "out").c_str(), &folder), 0);
        EXPECT_EQ(synced.count({folder.st_dev, folder.st_ino}), each ? 1u : 0u);
    }
}

TEST(WrittenFileSystems, AnEarlyWriteBackLeavesTheFinalFlushItsOwnFailures) {
    testing::TempFolder folder;
    struct stat status {};
    ASSERT_EQ(::stat(folder.Path().c_str(), &status), 0);
    {
        std::lock_guard lock(syncedMutex);
        syncedFileSystems.clear();
    }
    WrittenFileSystems fileSystems;
    fileSystems.Note(folder.Path());
    fileSystems.StartWriteBack();
    int finalFd = -1;
    const auto failures = fileSystems.FlushAll([&](int fd) {
        finalFd = fd;
        errno = EIO;
        return -1;
    });
    EXPECT_EQ(failures.size(), 1u);
    std::lock_guard lock(syncedMutex);
    // Done by the time the final flush is, on the same file system through another open file.
    ASSERT_EQ(syncedFileSystems.size(), 1u);
    EXPECT_EQ(syncedFileSystems[0].second, status.st_dev);
    EXPECT_GE(finalFd, 0);
    EXPECT_NE(syncedFileSystems[0].first, finalFd);
}

TEST_F(SyncTest, AFailedFlushIsReportedBeforeTheSummaryAndFailsTheRun) {
    const RunResult run = Convert(Arguments({}), EIO);
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.flushed.size(), 1u);
    EXPECT_EQ(run.err, "bitloom-convert: flushing the files written below " + folder_.Path() +
                           "/out to disk failed: Input/output error\n"
                           "2 icons: 2 converted, 0 failed; 4 files written\n");
    EXPECT_EQ(FilesWritten(), 4u);
}

TEST_F(SyncTest, EachFileSystemWrittenToIsFlushedOnce) {
    // Pictures beside their icons in two folders of this file system and, where there is
    // one, a folder on a memory file system.
    fs::create_directories(folder_ / "one");
    fs::create_directories(folder_ / "two");
    fs::copy_file(kPlanar, folder_ / "one/a.info");
    fs::copy_file(kNewIcon, folder_ / "two/b.info");
    std::vector<std::string> arguments = {"-q", folder_ / "one/a.info", folder_ / "two/b.info"};
    std::set<dev_t> expected;
    struct stat status {};
    ASSERT_EQ(::stat(folder_.Path().c_str(), &status), 0);
    expected.insert(status.st_dev);
    std::string memoryFolder = "/dev/shm/bitloom-sync-XXXXXX";
    const bool haveMemory = ::stat("/dev/shm", &status) == 0 && ::mkdtemp(memoryFolder.data());
    if (haveMemory) {
        fs::copy_file(kPlanar, memoryFolder + "/c.info");
        arguments.push_back(memoryFolder + "/c.info");
        ASSERT_EQ(::stat(memoryFolder.c_str(), &status), 0);
        expected.insert(status.st_dev);
    }
    const RunResult run = Convert(arguments);
    if (haveMemory) fs::remove_all(memoryFolder);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.flushed.size(), expected.size());
    EXPECT_EQ(std::set<dev_t>(run.flushed.begin(), run.flushed.end()), expected);
}

TEST_F(SyncTest, NothingToWriteNothingToFlush) {
    const RunResult info = Convert({"--info", folder_ / "a.info"});
    EXPECT_EQ(info.status, 0);
    EXPECT_TRUE(info.flushed.empty());
    const RunResult unreadable = Convert({"-o", folder_ / "out", folder_ / "missing.info"});
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_TRUE(unreadable.flushed.empty());
}

}  // namespace
}  // namespace bitloom::cli
