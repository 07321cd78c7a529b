// bitloom-convert when the file system says no: links and pipes at output names, an output
// folder nobody may write into (root included), a folder where a picture should go, and names
// too long for the file system. Each fault is one line on standard error naming the input, the file
// and the cause; the exit status is 1; no partial or temporary file is left and an existing file
// keeps its bytes. (A missing output folder is made by the program; one that cannot be made
// is covered with the other write failures in program_test.cpp.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "read_whole.h"
#include "temp_folder.h"
#include "write_protected_folder.h"

namespace bitloom {
namespace {

namespace fs = std::filesystem;

using testing::ReadText;

// Every entry of a folder with its kind and, for files, its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink()) {
            entries[name] = "link to " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            entries[name] = fs::is_empty(entry.path()) ? "empty folder" : "folder";
        } else {
            entries[name] = "file:" + ReadText(entry.path());
        }
    }
    return entries;
}

std::string Cause(int error) {
    return std::strerror(error);
}

class ConvertWriteFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "in");
        fs::create_directories(dir / "out");
        fs::copy_file(fs::path(BITLOOM_SAMPLES_DIR) / "planar-Eric_Gerard-New.info",
                      dir / "in" / "a.info");
    }

    // Runs bitloom-convert -q -o out ARGUMENT... in the test folder; returns standard error
    // and sets status to the exit status.
    std::string Convert(const std::string& input) { return Convert(std::vector{input}); }
    std::string Convert(const std::vector<std::string>& inputs) {
        std::vector<const char*> argv = {BITLOOM_CONVERT, "-q", "-o", "out"};
        for (const auto& input : inputs) argv.push_back(input.c_str());
        argv.push_back(nullptr);
        const fs::path errFile = dir / "stderr.txt";
        const pid_t pid = fork();
        if (pid == 0) {
            const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int none = open("/dev/null", O_WRONLY);
            if (err < 0 || none < 0 || dup2(none, 1) < 0 || dup2(err, 2) < 0 ||
                chdir(dir.c_str()) != 0) {
                _exit(127);
            }
            execv(BITLOOM_CONVERT, const_cast<char* const*>(argv.data()));
            _exit(127);
        }
        int waitStatus = 0;
        status = -1;
        if (pid > 0 && waitpid(pid, &waitStatus, 0) == pid && WIFEXITED(waitStatus)) {
            status = WEXITSTATUS(waitStatus);
        }
        const std::string err = ReadText(errFile);
        fs::remove(errFile);
        return err;
    }

    testing::TempFolder folder;
    const fs::path dir{folder.Path()};
    int status = -1;
};

// An unpacked archive may hold links and pipes at the names the converter makes up. A link is
// replaced by the picture and what it points to stays as it was (a file, or a device that
// would swallow the picture); a pipe is refused at once instead of waiting for a reader.
TEST_F(ConvertWriteFaultTest, PlantedLinksAreReplacedAndPipesRefusedWithoutWaiting) {
    std::ofstream(dir / "secret.txt") << "keep me";
    fs::create_symlink("../secret.txt", dir / "out" / "a.unselected.png");
    ASSERT_EQ(mkfifo((dir / "out" / "a.selected.png").c_str(), 0600), 0);
    EXPECT_EQ(Convert("in/a.info"),
              "in/a.info: Opening out/a.selected.png failed: not a regular file\n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadText(dir / "secret.txt"), "keep me");
    EXPECT_EQ(ReadText(dir / "out" / "a.unselected.png").substr(1, 3), "PNG");
    EXPECT_FALSE(fs::is_symlink(dir / "out" / "a.unselected.png"));
    EXPECT_TRUE(fs::is_fifo(dir / "out" / "a.selected.png"));

    // A link to a device: the device is not written, the picture takes the link's place.
    fs::remove(dir / "out" / "a.selected.png");
    fs::remove(dir / "out" / "a.unselected.png");
    fs::create_symlink("/dev/null", dir / "out" / "a.unselected.png");
    EXPECT_EQ(Convert("in/a.info"), "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadText(dir / "out" / "a.unselected.png").substr(1, 3), "PNG");
    EXPECT_TRUE(fs::is_character_file("/dev/null")) << "the device was replaced";
}

// Said once, however many icons there are, and the run stops there.
TEST_F(ConvertWriteFaultTest, WriteProtectedOutputFolderKeepsItsFileAndTakesNoNewOne) {
    for (const char* name : {"b.info", "c.info"})
        fs::copy_file(dir / "in" / "a.info", dir / "in" / name);
    std::ofstream(dir / "out" / "a.unselected.png") << "old picture";
    const auto before = Snapshot(dir / "out");
    testing::WriteProtectedFolder protection((dir / "out").string());
    if (!protection.Ok()) GTEST_SKIP() << "cannot protect a folder from writing here";
    EXPECT_EQ(Convert({"in/a.info", "in/b.info", "in/c.info"}),
              "bitloom-convert: Cannot write into folder out: " + Cause(protection.Error()) +
                  "; stopped\n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Snapshot(dir / "out"), before);
    // With -n, a picture that is there is kept and no fault; only the missing one fails.
    EXPECT_EQ(Convert(std::vector<std::string>{"-n", "in/a.info"}),
              "in/a.info: Opening out/a.selected.png failed: " + Cause(protection.Error()) + "\n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Snapshot(dir / "out"), before);
}

TEST_F(ConvertWriteFaultTest, FolderWhereAPictureShouldGoStaysEmpty) {
    fs::create_directory(dir / "out" / "a.selected.png");
    EXPECT_EQ(Convert("in/a.info"),
              "in/a.info: Opening out/a.selected.png failed: " + Cause(EISDIR) + "\n");
    EXPECT_EQ(status, 1);
    const auto out = Snapshot(dir / "out");
    EXPECT_EQ(out.size(), 2u);
    EXPECT_EQ(out.at("a.selected.png"), "empty folder");
    EXPECT_EQ(out.at("a.unselected.png").substr(0, 9), "file:\x89PNG");
}

TEST_F(ConvertWriteFaultTest, InputNameThatFitsWithOutputNamesThatDoNot) {
    // "NAME.info" fits the file system; "NAME.unselected.png" and "NAME.selected.png" do not.
    const long nameMax = pathconf(dir.c_str(), _PC_NAME_MAX);
    ASSERT_GT(nameMax, 20);
    const std::string name(std::size_t(nameMax) - 5, 'n');
    fs::copy_file(dir / "in" / "a.info", dir / "in" / (name + ".info"));
    const std::string input = "in/" + name + ".info";
    EXPECT_EQ(Convert(input), input + ": Opening out/" + name + ".unselected.png failed: " +
                                  Cause(ENAMETOOLONG) + "\n" + input + ": Opening out/" + name +
                                  ".selected.png failed: " + Cause(ENAMETOOLONG) + "\n");
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(fs::is_empty(dir / "out"));
}

}  // namespace
}  // namespace bitloom
