// Saving through the save flow when the file system says no: a full device, a folder nobody
// may write into (root included), a folder where the file should be, a missing folder and a
// name too long for the file system. Each save ends with the error the window shows, leaves
// no partial or temporary file, and leaves an existing file as it was.
#include <bitloom/export.h>
#include <bitloom/save_dialog.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "export_test_support.h"
#include "write_protected_folder.h"

namespace bitloom {
namespace {

using testing::Bytes;
using testing::TempFolder;

// A dialog confirmed at once with a name and a file type, reported as a dialog reports them.
class ConfirmedDialog : public SaveDialog {
public:
    ConfirmedDialog(std::string path, int fileTypeIndex) {
        answer_.confirmed = true;
        answer_.path = std::move(path);
        answer_.fileTypeIndex = fileTypeIndex;
        const FileNameExtension found = ExtensionOfPath(answer_.path);
        answer_.extension = found.extension;
        answer_.extensionPosition = static_cast<std::uint16_t>(found.position);
    }
    SaveDialogResult Run(const std::string&, const std::string&, const std::string&) override {
        return answer_;
    }
    bool ConfirmReplace(const std::string&) override { return true; }

private:
    SaveDialogResult answer_;
};

// What a folder holds: each name with its kind and, for files, the bytes.
std::map<std::string, std::string> Snapshot(const TempFolder& folder) {
    std::map<std::string, std::string> entries;
    for (const std::string& name : folder.Names()) {
        struct stat status {};
        lstat((folder / name).c_str(), &status);
        if (S_ISREG(status.st_mode)) {
            const Bytes bytes = testing::ReadFileBytes(folder / name);
            entries[name] = "file:" + std::string(bytes.begin(), bytes.end());
        } else if (S_ISLNK(status.st_mode)) {
            entries[name] = "link";
        } else {
            entries[name] = S_ISDIR(status.st_mode) ? "folder" : "other";
        }
    }
    return entries;
}

class SaveWriteFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::PaintGradient(picture, 23, 17);
        testing::WriteFileBytes(folder / "existing.png", existing);
    }

    // Saves under `chosen` with the file type; expects the save to fail with the text
    // "Opening <written> failed: <cause>" and the folder to be as it was.
    void ExpectRefused(const std::string& chosen, int fileTypeIndex, const std::string& written,
                       int cause) {
        const auto before = Snapshot(folder);
        ConfirmedDialog dialog(chosen, fileTypeIndex);
        EXPECT_EQ(testing::FailureOf(
                      SaveImage(dialog, "Save Unselected Image As...", "Unselected", picture)),
                  (Error{ErrorCode::FileAccess,
                         "Opening " + written + " failed: " + std::strerror(cause)}))
            << chosen;
        EXPECT_EQ(Snapshot(folder), before) << "the folder changed";
    }

    // The longest file name the folder's file system takes.
    std::size_t NameMax() const {
        return std::size_t(pathconf(folder.Path().c_str(), _PC_NAME_MAX));
    }

    TempFolder folder;
    Bitmap picture;
    const Bytes existing = {'o', 'l', 'd', 0, 1, 2};
};

TEST_F(SaveWriteFaultTest, FullDeviceBehindALinkIsReportedAndTheLinkStays) {
    if (!testing::PathExists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
    ASSERT_EQ(symlink("/dev/full", (folder / "picture.bmp").c_str()), 0);
    ExpectRefused(folder / "picture.bmp", 1, folder / "picture.bmp", ENOSPC);
    struct stat status {};
    ASSERT_EQ(stat("/dev/full", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode)) << "the device was replaced";
}

TEST_F(SaveWriteFaultTest, WriteProtectedFolderKeepsItsFilesAndTakesNoNewOne) {
    testing::WriteProtectedFolder protection(folder.Path());
    if (!protection.Ok()) GTEST_SKIP() << "cannot protect a folder from writing here";
    ExpectRefused(folder / "existing.png", 3, folder / "existing.png", protection.Error());
    ExpectRefused(folder / "new", 2, folder / "new.jpg", protection.Error());
}

TEST_F(SaveWriteFaultTest, FolderWhereTheFileShouldBeIsLeftEmpty) {
    ASSERT_EQ(mkdir((folder / "picture.tif").c_str(), 0755), 0);
    ExpectRefused(folder / "picture.tif", 4, folder / "picture.tif", EISDIR);
}

TEST_F(SaveWriteFaultTest, MissingFolderIsNotCreated) {
    ExpectRefused(folder / "gone/picture.png", 3, folder / "gone/picture.png", ENOENT);
}

TEST_F(SaveWriteFaultTest, NameMadeTooLongByTheExtensionIsRefused) {
    // The dialog takes the longest name the file system allows; the ".bmp" the flow appends
    // makes it too long.
    const std::string longest(NameMax(), 'n');
    ExpectRefused(folder / longest, 1, folder / (longest + ".bmp"), ENAMETOOLONG);

    // Four characters shorter it fits, and is written whole.
    const std::string fits(NameMax() - 4, 'f');
    ConfirmedDialog dialog(folder / fits, 1);
    ASSERT_TRUE(SaveImage(dialog, "Save Unselected Image As...", "Unselected", picture));
    EXPECT_EQ(testing::ReadFileBytes(folder / (fits + ".bmp")),
              testing::Encoded(BmpEncoder().Encode(picture)));
}

}  // namespace
}  // namespace bitloom
