// Writing files: replacing through a temporary file, and failing without leaving anything
// behind or harming an existing file.
#include <bitloom/export.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "export_test_support.h"
#include "file_size_limit.h"

namespace bitloom {
namespace {

using testing::Bytes;
using testing::TempFolder;

// The tests expect this one wording whichever step failed, so a full device or a file size limit
// is also reported as a failed opening, with the system's text for the errno value.
std::string OpeningFailed(const std::string& path, int error) {
    return "Opening " + path + " failed: " + std::strerror(error);
}

// The text of a failure to write the file, or "" when the action succeeded.
std::string ErrorOf(const std::function<Result<void>()>& action) {
    const Result<void> written = action();
    if (written) return "";
    // A wrong code fails the test but does not stop it, so the caller still gets the message to
    // compare.
    EXPECT_EQ(written.error().code, ErrorCode::FileAccess);
    return written.error().message;
}

// Runs action as a user whom permissions bind. Under root, whom they do not bind, the
// action runs in a child process that has given up root. Returns the action's result, or
// nothing when root could not be given up.
std::optional<std::string> AsOrdinaryUser(const std::function<std::string()>& action) {
    if (geteuid() != 0) return action();
    // The child's result comes back through this pipe, since changes the child makes to its own
    // memory do not reach the parent. For the same reason a failed EXPECT inside the action would
    // not count in the parent; actions should return what they find as text.
    int channel[2];
    if (pipe(channel) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const uid_t nobody = 65534;
        std::string result = "cannot give up root";
        // The order matters: groups first, then the group id, and the user id last, because
        // changing groups needs the privilege that giving up the user id takes away. All three ids
        // (real, effective, saved) are set so that root cannot be regained.
        bool dropped = setgroups(0, nullptr) == 0 && setresgid(nobody, nobody, nobody) == 0 &&
                       setresuid(nobody, nobody, nobody) == 0;
        // The prefix tells an action that ran and returned "" from one that never ran.
        if (dropped) result = "ran:" + action();
        const ssize_t ignored = write(channel[1], result.data(), result.size());
        (void)ignored;
        // Ends the child at once, without running exit handlers or flushing output buffers copied
        // from the parent, and without returning into the test, which would then run on in both
        // processes.
        _exit(0);
    }
    // The parent must close its own writing end, or the read loop below would never see the end of
    // the data and would hang.
    close(channel[1]);
    std::string result;
    char buffer[256];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) {
        result.append(buffer, std::size_t(got));
    }
    close(channel[0]);
    int status = 0;
    // Collects the finished child so that it does not stay behind as a zombie. The exit status is
    // not used; the prefix decides.
    waitpid(child, &status, 0);
    if (result.rfind("ran:", 0) != 0) return std::nullopt;
    // Drops the four characters of "ran:", so "ran:" alone becomes "", a successful action.
    return result.substr(4);
}

// A failure's code and text, as "code: text" ("file access" or the code's number), or ""
// when the action succeeded.
std::string CodeAndText(const std::function<Result<void>()>& action) {
    const Result<void> written = action();
    if (written) return "";
    // The code travels as text, because the check on it has to happen in the parent when
    // AsOrdinaryUser runs the action in a child process.
    const ErrorCode code = written.error().code;
    return (code == ErrorCode::FileAccess ? std::string("file access")
                                          : std::to_string(int(code))) +
           ": " + written.error().message;
}

// Gives each test a folder of its own with one old file in it. The old content is no valid PNG, so
// an encoding written over it cannot go unnoticed.
class FileWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::PaintGradient(picture, 46, 46);
        testing::WriteFileBytes(folder / "existing.png", existing);
    }

    // The folder holds exactly its file from SetUp, unchanged, and nothing else.
    void ExpectFolderUntouched() {
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"existing.png"});
        EXPECT_EQ(testing::ReadFileBytes(folder / "existing.png"), existing);
    }

    TempFolder folder;
    Bitmap picture;
    const Bytes existing = {'o', 'l', 'd', 0, 1, 2};
};

TEST_F(FileWriterTest, TargetThatIsAFolderIsRefused) {
    // The target is an empty folder, which a careless replacement could remove or fill; the checks
    // at the end rule out both, as well as a leftover temporary file.
    ASSERT_EQ(mkdir((folder / "pictures").c_str(), 0755), 0);
    const std::string path = folder / "pictures";
    EXPECT_EQ(ErrorOf([&] { return PngEncoder().EncodeToFile(path, picture); }),
              OpeningFailed(path, EISDIR));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"existing.png", "pictures"}));
    EXPECT_TRUE(std::filesystem::is_empty(path));
}

TEST_F(FileWriterTest, MissingFolderOrFileAsFolderIsRefused) {
    struct Case {
        std::string path;
        int error;
    };
    // The system tells these apart: a missing folder gives ENOENT, a plain file used as a folder
    // gives ENOTDIR, and an empty path gives ENOENT.
    const Case cases[] = {
        {folder / "no such folder/pic.png", ENOENT},
        {folder / "existing.png/pic.png", ENOTDIR},
        {"", ENOENT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf([&] { return PngEncoder().EncodeToFile(c.path, picture); }),
                  OpeningFailed(c.path, c.error));
    }
    ExpectFolderUntouched();
}

TEST_F(FileWriterTest, DeviceThatIsFullIsReported) {
    if (!testing::PathExists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
    // /dev/full can be opened, but writing to it fails with ENOSPC, so this reaches the writing
    // step on a target that is no regular file.
    EXPECT_EQ(ErrorOf([&] { return BmpEncoder().EncodeToFile("/dev/full", picture); }),
              OpeningFailed("/dev/full", ENOSPC));
    struct stat status {};
    ASSERT_EQ(stat("/dev/full", &status), 0);
    // Renaming a temporary file over the path would, as root, turn the device into a regular file;
    // it must still be a character device.
    EXPECT_TRUE(S_ISCHR(status.st_mode)) << "the device was replaced";
}

TEST_F(FileWriterTest, FolderWithoutWritePermissionIsRefused) {
    // 0555 lets everyone list and enter the folder but not create or rename files in it, which
    // replacing through a temporary file needs. So the existing file is refused as well as the new
    // one.
    ASSERT_EQ(chmod(folder.Path().c_str(), 0555), 0);
    const std::string path = folder / "existing.png";
    const std::string fresh = folder / "new.png";
    const std::optional<std::string> errors = AsOrdinaryUser([&] {
        // Both attempts go into one string, split by a newline, since AsOrdinaryUser hands back a
        // single text.
        return CodeAndText([&] { return PngEncoder().EncodeToFile(path, picture); }) + "\n" +
               CodeAndText([&] { return PngEncoder().EncodeToFile(fresh, picture); });
    });
    if (!errors) GTEST_SKIP() << "running as root and unable to give root up for this case";
    EXPECT_EQ(*errors, "file access: " + OpeningFailed(path, EACCES) +
                           "\nfile access: " + OpeningFailed(fresh, EACCES));
    ExpectFolderUntouched();
}

TEST_F(FileWriterTest, SystemFolderThatTakesNoFilesIsRefused) {
    // The kernel's /sys refuses new files whatever the permissions of the process.
    const std::string path = "/sys/bitloom-export-test.png";
    const std::string error = ErrorOf([&] { return PngEncoder().EncodeToFile(path, picture); });
    // Only the start of the message is fixed; which error the kernel gives here may differ between
    // systems, so the test asks just for some cause after the prefix.
    const std::string prefix = "Opening " + path + " failed: ";
    EXPECT_EQ(error.substr(0, prefix.size()), prefix);
    EXPECT_GT(error.size(), prefix.size()) << "no cause given";
    EXPECT_FALSE(testing::PathExists(path));
}

TEST_F(FileWriterTest, WriteProtectedFileIsNotReplaced) {
    // Everyone may write into the folder, nobody into the file.
    ASSERT_EQ(chmod(folder.Path().c_str(), 0777), 0);
    // A rename needs permission on the folder, not on the file it replaces. With the folder open
    // to all, only a check of the file's own permissions by the writer can produce this refusal.
    ASSERT_EQ(chmod((folder / "existing.png").c_str(), 0444), 0);
    const std::string path = folder / "existing.png";
    const std::optional<std::string> error = AsOrdinaryUser(
        [&] { return CodeAndText([&] { return PngEncoder().EncodeToFile(path, picture); }); });
    if (!error) GTEST_SKIP() << "running as root and unable to give root up for this case";
    EXPECT_EQ(*error, "file access: " + OpeningFailed(path, EACCES));
    ExpectFolderUntouched();
}

TEST_F(FileWriterTest, WriteThatFailsHalfwayLeavesTheOldFile) {
    const std::string path = folder / "existing.png";
    std::string error;
    {
        // The limit lasts only for this block, so that it is gone before the folder is checked.
        // The error text is kept outside the block for the same reason.
        const testing::FileSizeLimit limit(1000);  // the picture needs several kilobytes
        ASSERT_TRUE(limit.Ok());
        error = ErrorOf([&] { return PngEncoder().EncodeToFile(path, picture); });
    }
    EXPECT_EQ(error, OpeningFailed(path, EFBIG));
    ExpectFolderUntouched();
}

TEST_F(FileWriterTest, FailedEncodingLeavesTheOldFile) {
    Bitmap empty;
    // A bitmap on which Create was never called is refused by the encoder. The code Refused, not
    // FileAccess, shows that the failure comes from encoding, and the old file must survive it.
    EXPECT_EQ(testing::FailureOf(JpegEncoder().EncodeToFile(folder / "existing.png", empty)).code,
              ErrorCode::Refused);
    ExpectFolderUntouched();
}

mode_t ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    // Keeps the permission bits with setuid, setgid and sticky, and drops the file type bits that
    // st_mode also holds.
    return status.st_mode & 07777;
}

TEST_F(FileWriterTest, ReplacedFileKeepsItsPermissionsAndNewFileFollowsTheUmask) {
    ASSERT_EQ(chmod((folder / "existing.png").c_str(), 0640), 0);
    // With this mask a new file asked for with 0666 ends up as 0666 & ~027 = 0640. The mask
    // belongs to the whole process, so it is put back below.
    const mode_t previousMask = umask(027);
    ASSERT_TRUE(PngEncoder().EncodeToFile(folder / "existing.png", picture));
    ASSERT_TRUE(PngEncoder().EncodeToFile(folder / "new.png", picture));
    umask(previousMask);

    EXPECT_EQ(ModeOf(folder / "existing.png"), 0640u);
    EXPECT_EQ(ModeOf(folder / "new.png"), 0640u);
    const Bytes encoded = testing::Encoded(PngEncoder().Encode(picture));
    EXPECT_EQ(testing::ReadFileBytes(folder / "existing.png"), encoded);
    EXPECT_EQ(testing::ReadFileBytes(folder / "new.png"), encoded);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"existing.png", "new.png"}));
}

// The umask as the kernel reports it, read without changing it.
std::string UmaskLine() {
    // Calling umask() to learn the mask would also set it, which is the very change the watcher
    // looks for. An empty result means that there is no such line to read.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) return line;
    return {};
}

TEST_F(FileWriterTest, WritersInParallelNeverTouchTheUmask) {
    // Finding the mode of a new file must not change the process's umask, even for a moment:
    // a file or folder that another thread creates meanwhile would get the wrong permissions.
    const mode_t previousMask = umask(022);
    const std::string expected = UmaskLine();
    ASSERT_FALSE(expected.empty());
    std::atomic<bool> writing{true};
    std::atomic<int> changedSeen{0};
    // The watcher samples the mask as fast as it can while the writers run. It may miss a short
    // change but cannot invent one, so a count above 0 is a real finding.
    std::thread watcher([&] {
        while (writing)
            if (UmaskLine() != expected) ++changedSeen;
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t) {
        // t is captured by value, because the loop changes it while the threads run; by reference,
        // threads could share a number and write the same files.
        writers.emplace_back([&, t] {
            for (int i = 0; i < 30; ++i)
                EXPECT_TRUE(BmpEncoder().EncodeToFile(
                    folder / ("w" + std::to_string(t) + "-" + std::to_string(i) + ".bmp"),
                    picture));
        });
    }
    for (auto& writer : writers) writer.join();
    // Cleared only after the writers have finished, so the watcher covers their whole run; joining
    // the watcher first would wait forever.
    writing = false;
    watcher.join();
    // umask() returns the mask it replaces, so one call both restores the old mask and checks that
    // 022 was still in force.
    EXPECT_EQ(umask(previousMask), 022u);
    EXPECT_EQ(changedSeen, 0);
    // All 90 files must have the mode the mask leaves: 0666 & ~022 = 0644.
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ(ModeOf(folder / ("w" + std::to_string(t) + "-" + std::to_string(i) + ".bmp")),
                      0644u);
}

TEST_F(FileWriterTest, LinkToAFileIsFollowedAndKept) {
    // The link's target is relative and so resolved from the folder that holds the link, not from
    // the working folder.
    ASSERT_EQ(symlink("existing.png", (folder / "link.png").c_str()), 0);
    ASSERT_TRUE(files::WriteAtomically(folder / "link.png", Bytes{'n', 'e', 'w'}));
    struct stat status {};
    // lstat looks at the link itself; stat would follow it and report a regular file even with the
    // link intact.
    ASSERT_EQ(lstat((folder / "link.png").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(testing::ReadFileBytes(folder / "existing.png"), (Bytes{'n', 'e', 'w'}));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"existing.png", "link.png"}));
}

TEST_F(FileWriterTest, NameWithoutFolderIsWrittenInTheWorkingFolder) {
    const std::string previous = std::filesystem::current_path();
    // A bare name has no folder part from which to place a temporary file, so the writer has to
    // fall back on the working folder. That folder is process-wide and is restored before the
    // checks.
    std::filesystem::current_path(folder.Path());
    ASSERT_TRUE(files::WriteAtomically("plain.bmp", Bytes{1, 2}));
    std::filesystem::current_path(previous);
    EXPECT_EQ(testing::ReadFileBytes(folder / "plain.bmp"), (Bytes{1, 2}));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"existing.png", "plain.bmp"}));
}

}  // namespace
}  // namespace bitloom
