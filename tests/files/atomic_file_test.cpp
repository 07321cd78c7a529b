// Replacing files: what lands on disk, the modes, links, and failures that leave the old
// file and no temporary file behind.
#include <bitloom/atomic_file.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "read_whole.h"
#include "temp_folder.h"
#include "write_cause.h"

// Every write() of the program comes here (the test is linked with --wrap=write). While
// gTakeNothing is set, writes to files take nothing, as on a disk that has filled up.
// While gHang is set, a write to a file never returns, as if the disk had stopped.
namespace {
std::atomic<bool> gTakeNothing{false};
std::atomic<bool> gHang{false};
}  // namespace
extern "C" ssize_t __real_write(int fd, const void* data, size_t size);
extern "C" ssize_t __wrap_write(int fd, const void* data, size_t size) {
    if (gTakeNothing && fd > STDERR_FILENO) return 0;
    while (gHang && fd > STDERR_FILENO) pause();
    return __real_write(fd, data, size);
}

namespace bitloom::files {
namespace {

using testing::ReadText;
using testing::TempFolder;

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

unsigned ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

std::string Cause(const std::error_code& cause) {
    return testing::ConditionText(cause);
}

// Writes as WriteAtomically does; the cause of a failure as ConditionText says it, or "" for
// none.
std::string CauseOfWrite(const std::filesystem::path& path, std::string_view text,
                         const AtomicWriteOptions& options = {}) {
    const Result<void> written = WriteAtomically(path, text, testing::TellingTheCause(options));
    if (written) return "";
    EXPECT_EQ(written.error().code, ErrorCode::FileAccess);
    return written.error().message;
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override { WriteText(folder / "old.txt", "old content"); }

    // The folder holds only its file from SetUp, unchanged: no temporary file stayed.
    void ExpectFolderUntouched() {
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"old.txt"});
        EXPECT_EQ(ReadText(folder / "old.txt"), "old content");
    }

    TempFolder folder;
};

TEST_F(AtomicFileTest, ReplacesAndCreatesFilesWithTheWholeContent) {
    const std::string big(1 << 20, 'x');  // more than one write() may take at once
    EXPECT_TRUE(WriteAtomically(folder / "old.txt", std::string_view("new")));
    EXPECT_TRUE(WriteAtomically(folder / "big.bin", big));
    EXPECT_TRUE(WriteAtomically(folder / "empty", std::string_view()));
    EXPECT_EQ(ReadText(folder / "old.txt"), "new");
    EXPECT_EQ(ReadText(folder / "big.bin"), big);
    EXPECT_EQ(ReadText(folder / "empty"), "");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"big.bin", "empty", "old.txt"}));
}

TEST_F(AtomicFileTest, TargetsThatCannotBeReplacedGiveTheSystemError) {
    struct Case {
        std::string path;
        int error;
    };
    const Case cases[] = {
        {"", ENOENT},
        {folder / "no such folder/a.txt", ENOENT},
        {folder / "old.txt/a.txt", ENOTDIR},
        {folder.Path(), EISDIR},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CauseOfWrite(c.path, "new"), Cause({c.error, std::system_category()})) << c.path;
    }
    ExpectFolderUntouched();
}

// Without a failure text of its own, a caller gets the writers' and the converter's words.
TEST_F(AtomicFileTest, AFailureSaysOpeningThePathFailedAndWhy) {
    const std::string path = folder / "no such folder/a.txt";
    const Result<void> written = WriteAtomically(path, std::string_view("new"));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), (Error{ErrorCode::FileAccess,
                                      "Opening " + path + " failed: " + std::strerror(ENOENT)}));
    ExpectFolderUntouched();
}

TEST_F(AtomicFileTest, WriteThatTakesNothingIsAFullDisk) {
    gTakeNothing = true;
    const std::string cause = CauseOfWrite(folder / "old.txt", "new");
    gTakeNothing = false;
    EXPECT_EQ(cause, Cause({ENOSPC, std::system_category()}));
    ExpectFolderUntouched();
}

TEST_F(AtomicFileTest, ReplacedFileKeepsItsModeAndNewFileGetsTheAskedOrUsualMode) {
    for (const bool syncToDisk : {true, false}) {
        SCOPED_TRACE(syncToDisk ? "synced" : "not synced");
        ASSERT_EQ(chmod((folder / "old.txt").c_str(), 0640), 0);
        const mode_t previousMask = umask(027);
        const AtomicWriteOptions readableByAll{.newFileMode = 0644, .syncToDisk = syncToDisk};
        const AtomicWriteOptions usual{.syncToDisk = syncToDisk};
        EXPECT_TRUE(WriteAtomically(folder / "old.txt", std::string_view("1"), readableByAll));
        EXPECT_TRUE(WriteAtomically(folder / "asked.txt", std::string_view("2"), readableByAll));
        EXPECT_TRUE(WriteAtomically(folder / "usual.txt", std::string_view("3"), usual));
        umask(previousMask);

        EXPECT_EQ(ModeOf(folder / "old.txt"), 0640u);
        EXPECT_EQ(ModeOf(folder / "asked.txt"), 0644u)
            << "the umask does not apply to an asked mode";
        EXPECT_EQ(ModeOf(folder / "usual.txt"), 0640u) << "0666 less the umask";
        EXPECT_EQ(ReadText(folder / "old.txt"), "1");
        for (const char* name : {"asked.txt", "usual.txt"}) unlink((folder / name).c_str());
    }
}

TEST_F(AtomicFileTest, LinkToAFileIsWrittenThroughAndLinkToNothingIsReplaced) {
    ASSERT_EQ(symlink("old.txt", (folder / "link").c_str()), 0);
    ASSERT_EQ(symlink("missing", (folder / "dangling").c_str()), 0);
    EXPECT_TRUE(WriteAtomically(folder / "link", std::string_view("through")));
    EXPECT_TRUE(WriteAtomically(folder / "dangling", std::string_view("replaced")));

    struct stat status {};
    ASSERT_EQ(lstat((folder / "link").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(ReadText(folder / "old.txt"), "through");
    ASSERT_EQ(lstat((folder / "dangling").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(ReadText(folder / "dangling"), "replaced");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"dangling", "link", "old.txt"}));
}

TEST_F(AtomicFileTest, DeviceTakesTheBytesInPlace) {
    struct stat status {};
    if (stat("/dev/full", &status) != 0) GTEST_SKIP() << "this system has no /dev/full";
    EXPECT_EQ(CauseOfWrite("/dev/full", "x"), Cause({ENOSPC, std::system_category()}));
    EXPECT_TRUE(WriteAtomically("/dev/null", std::string_view("x")));
    ASSERT_EQ(stat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode)) << "the device was replaced";
}

// Names the program makes up: a link planted there is replaced, what it points to untouched.
TEST_F(AtomicFileTest, WithReplaceALinkIsReplacedAndWhatItPointsToKeptAsItWas) {
    const AtomicWriteOptions replaceLinks{.links = AtomicWriteOptions::Links::Replace};
    ASSERT_EQ(symlink("old.txt", (folder / "to-file").c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", (folder / "to-device").c_str()), 0);
    ASSERT_EQ(symlink("missing", (folder / "to-nothing").c_str()), 0);
    for (const char* name : {"to-file", "to-device", "to-nothing"}) {
        EXPECT_TRUE(WriteAtomically(folder / name, std::string_view("new"), replaceLinks)) << name;
        struct stat status {};
        ASSERT_EQ(lstat((folder / name).c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode)) << name;
        EXPECT_EQ(ReadText(folder / name), "new");
    }
    EXPECT_EQ(ReadText(folder / "old.txt"), "old content");
    struct stat device {};
    ASSERT_EQ(stat("/dev/null", &device), 0);
    EXPECT_TRUE(S_ISCHR(device.st_mode));
}

TEST_F(AtomicFileTest, PipesNeverHoldTheWriter) {
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto started = std::chrono::steady_clock::now();
    // Refused outright.
    const AtomicWriteOptions refuse{.specialFiles = AtomicWriteOptions::SpecialFiles::Refuse};
    EXPECT_EQ(CauseOfWrite(fifo, "x", refuse), Cause(WriteError::NotARegularFile));
    EXPECT_EQ(WriteAtomically(fifo, std::string_view("x"), refuse).error().message,
              "Opening " + fifo + " failed: not a regular file");
    // Written in place: nobody reads.
    EXPECT_EQ(CauseOfWrite(fifo, "x"), Cause(WriteError::NoReader));
    EXPECT_EQ(WriteAtomically(fifo, std::string_view("x")).error().message,
              "Opening " + fifo + " failed: no reader");

    // A reader that takes the bytes gets them; one that stops reading is given up on.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(WriteAtomically(fifo, std::string_view("hello")));
    char got[16] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 5);
    EXPECT_EQ(std::string(got), "hello");
    AtomicWriteOptions impatient;
    impatient.readerPatience = std::chrono::milliseconds(200);
    EXPECT_EQ(CauseOfWrite(fifo, std::string(4 << 20, 'x'), impatient),
              Cause(WriteError::ReaderStalled));
    EXPECT_EQ(make_error_code(WriteError::ReaderStalled).message(), "the reader takes nothing");
    close(reader);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    struct stat status {};
    ASSERT_EQ(lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST_F(AtomicFileTest, ReplacingAFileTakesAwaySetuidAndSetgid) {
    for (const unsigned mode : {04755u, 02755u, 06775u}) {
        ASSERT_EQ(chmod((folder / "old.txt").c_str(), mode), 0);
        EXPECT_TRUE(WriteAtomically(folder / "old.txt", std::string_view("new")));
        EXPECT_EQ(ModeOf(folder / "old.txt"), mode & 0777u) << std::oct << mode;
    }
}

// Expecting a file to replace changes only the order of the writer's steps: what lands on disk
// is the same, also where the expectation is wrong.
TEST_F(AtomicFileTest, ExpectingAReplacementGivesTheSameOutcome) {
    const AtomicWriteOptions replacing{.specialFiles = AtomicWriteOptions::SpecialFiles::Refuse,
                                       .expect = AtomicWriteOptions::Expect::Replacement};
    ASSERT_EQ(chmod((folder / "old.txt").c_str(), 06640), 0);
    ASSERT_EQ(symlink("old.txt", (folder / "link").c_str()), 0);
    ASSERT_EQ(symlink("missing", (folder / "dangling").c_str()), 0);
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    EXPECT_TRUE(WriteAtomically(folder / "old.txt", std::string_view("replaced"), replacing));
    EXPECT_EQ(ReadText(folder / "old.txt"), "replaced");
    EXPECT_EQ(ModeOf(folder / "old.txt"), 0640u) << "its mode less setuid and setgid";
    EXPECT_TRUE(WriteAtomically(folder / "link", std::string_view("through"), replacing));
    EXPECT_EQ(ReadText(folder / "old.txt"), "through");
    EXPECT_TRUE(WriteAtomically(folder / "dangling", std::string_view("made"), replacing));
    EXPECT_TRUE(WriteAtomically(folder / "new.txt", std::string_view("new"), replacing));
    EXPECT_EQ(ReadText(folder / "new.txt"), "new");
    EXPECT_EQ(CauseOfWrite(folder.Path(), "x", replacing), Cause({EISDIR, std::system_category()}));
    EXPECT_EQ(CauseOfWrite(folder / "fifo", "x", replacing), Cause(WriteError::NotARegularFile));
    gTakeNothing = true;
    const std::string full = CauseOfWrite(folder / "old.txt", "x", replacing);
    gTakeNothing = false;
    EXPECT_EQ(full, Cause({ENOSPC, std::system_category()}));
    EXPECT_EQ(ReadText(folder / "old.txt"), "through");
    struct stat status {};
    ASSERT_EQ(lstat((folder / "link").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    ASSERT_EQ(lstat((folder / "dangling").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"dangling", "fifo", "link", "new.txt", "old.txt"}));
}

// A writer killed in the middle of writing, for a new file and for one it replaces, leaves
// the folder as it was.
TEST_F(AtomicFileTest, AWriterKilledMidWriteLeavesNoTemporaryFile) {
    const int probe = open(folder.Path().c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0) GTEST_SKIP() << "this file system makes no unnamed files";
    close(probe);
    using Expect = AtomicWriteOptions::Expect;
    const std::pair<const char*, Expect> writes[] = {{"new.txt", Expect::NewFile},
                                                     {"old.txt", Expect::NewFile},
                                                     {"old.txt", Expect::Replacement}};
    for (const auto& [name, expect] : writes) {
        const pid_t pid = fork();
        if (pid == 0) {
            gHang = true;
            (void)WriteAtomically(folder / name, std::string_view("never finished"),
                                  AtomicWriteOptions{.expect = expect});
            _exit(0);
        }
        ASSERT_GT(pid, 0);
        // Waits until the writer sleeps inside its write.
        for (int tries = 0; tries < 200; ++tries) {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string pidText, command, state;
            stat >> pidText >> command >> state;
            if (state == "S") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status));
        ExpectFolderUntouched();
    }
}

}  // namespace
}  // namespace bitloom::files
