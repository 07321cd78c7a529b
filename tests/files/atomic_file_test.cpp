// Replacing files: what lands on disk, the modes, links, and failures that leave the old
// file and no temporary file behind.
#include <bitloom/atomic_file.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "temp_folder.h"

// Every write() of the program comes here (the test is linked with --wrap=write). While
// gTakeNothing is set, writes to files take nothing, as on a disk that has filled up.
namespace {
std::atomic<bool> gTakeNothing{false};
}
extern "C" ssize_t __real_write(int fd, const void* data, size_t size);
extern "C" ssize_t __wrap_write(int fd, const void* data, size_t size) {
    if (gTakeNothing && fd > STDERR_FILENO) return 0;
    return __real_write(fd, data, size);
}

namespace bitloom::files {
namespace {

using testing::TempFolder;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

unsigned ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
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
    EXPECT_FALSE(WriteAtomically(folder / "old.txt", std::string_view("new")));
    EXPECT_FALSE(WriteAtomically(folder / "big.bin", big));
    EXPECT_FALSE(WriteAtomically(folder / "empty", std::string_view()));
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
        const std::error_code error = WriteAtomically(c.path, std::string_view("new"));
        EXPECT_EQ(error, std::error_code(c.error, std::system_category())) << c.path;
    }
    ExpectFolderUntouched();
}

TEST_F(AtomicFileTest, WriteThatTakesNothingIsAFullDisk) {
    gTakeNothing = true;
    const std::error_code error = WriteAtomically(folder / "old.txt", std::string_view("new"));
    gTakeNothing = false;
    EXPECT_EQ(error, std::error_code(ENOSPC, std::system_category()));
    ExpectFolderUntouched();
}

TEST_F(AtomicFileTest, ReplacedFileKeepsItsModeAndNewFileGetsTheAskedOrUsualMode) {
    ASSERT_EQ(chmod((folder / "old.txt").c_str(), 0640), 0);
    const mode_t previousMask = umask(027);
    const AtomicWriteOptions readableByAll{.newFileMode = 0644};
    EXPECT_FALSE(WriteAtomically(folder / "old.txt", std::string_view("1"), readableByAll));
    EXPECT_FALSE(WriteAtomically(folder / "asked.txt", std::string_view("2"), readableByAll));
    EXPECT_FALSE(WriteAtomically(folder / "usual.txt", std::string_view("3")));
    umask(previousMask);

    EXPECT_EQ(ModeOf(folder / "old.txt"), 0640u);
    EXPECT_EQ(ModeOf(folder / "asked.txt"), 0644u) << "the umask does not apply to an asked mode";
    EXPECT_EQ(ModeOf(folder / "usual.txt"), 0640u) << "0666 less the umask";
}

TEST_F(AtomicFileTest, LinkToAFileIsWrittenThroughAndLinkToNothingIsReplaced) {
    ASSERT_EQ(symlink("old.txt", (folder / "link").c_str()), 0);
    ASSERT_EQ(symlink("missing", (folder / "dangling").c_str()), 0);
    EXPECT_FALSE(WriteAtomically(folder / "link", std::string_view("through")));
    EXPECT_FALSE(WriteAtomically(folder / "dangling", std::string_view("replaced")));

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
    EXPECT_EQ(WriteAtomically("/dev/full", std::string_view("x")),
              std::error_code(ENOSPC, std::system_category()));
    EXPECT_FALSE(WriteAtomically("/dev/null", std::string_view("x")));
    ASSERT_EQ(stat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode)) << "the device was replaced";
}

}  // namespace
}  // namespace bitloom::files
