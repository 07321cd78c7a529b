// Replacing files on Windows: names beyond the code page and beyond MAX_PATH, and the files
// that must not be replaced (read-only, held open by another program, a junction), each of
// which keeps its content and leaves no temporary file behind.
#include <bitloom/atomic_file.h>
#include <bitloom/file_names.h>

#include <gtest/gtest.h>
#include <temp_folder.h>
#include <windows.h>
#include <windows_folders.h>
#include <write_cause.h>

#include <filesystem>
#include <string>
#include <vector>

namespace bitloom::files {
namespace {

using testing::ConditionText;
using testing::NamesIn;
using testing::TellingTheCause;

namespace fs = std::filesystem;

fs::path Utf8Path(const char8_t* text) {
    return fs::path(std::u8string(text));
}

std::string ReadAll(const fs::path& path) {
    const HANDLE handle = CreateFileW(SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return "<cannot open>";
    std::string content(1 << 16, '\0');
    DWORD got = 0;
    ReadFile(handle, content.data(), DWORD(content.size()), &got, nullptr);
    CloseHandle(handle);
    content.resize(got);
    return content;
}

TEST(AtomicFileWindows, UnicodeNamesAreWrittenAndReplacedUnderTheirOwnName) {
    testing::TempFolder temp;
    const fs::path folder = Utf8Path(u8"アイコン");
    const fs::path inside = fs::path(temp.Path()) / folder;
    ASSERT_TRUE(fs::create_directory(inside));
    for (const char8_t* name : {u8"ディスク.png", u8"\U0001F600 smile.png", u8"Ärger.png"}) {
        const fs::path target = inside / Utf8Path(name);
        ASSERT_TRUE(WriteAtomically(target, std::string_view("first"))) << TextFromPath(target);
        ASSERT_TRUE(WriteAtomically(target, std::string_view("second")));
        EXPECT_EQ(ReadAll(target), "second");
        // The text form goes back to the same name.
        EXPECT_EQ(PathFromText(TextFromPath(target)), target);
    }
    EXPECT_EQ(NamesIn(inside).size(), 3u);
}

TEST(AtomicFileWindows, PathsLongerThanMaxPathAreWritten) {
    testing::TempFolder temp;
    fs::path deep = fs::path(temp.Path());
    // Folders of 60 characters until the path is well past 260.
    while (deep.native().size() < 300) {
        deep /= std::wstring(60, L'd');
        ASSERT_TRUE(CreateDirectoryW(SystemPath(deep).c_str(), nullptr)) << GetLastError();
    }
    const fs::path target = deep / L"picture.png";
    ASSERT_GT(target.native().size(), std::size_t(MAX_PATH));
    ASSERT_TRUE(WriteAtomically(target, std::string_view("old")));
    ASSERT_TRUE(WriteAtomically(target, std::string_view("new")));
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_EQ(NamesIn(deep), std::vector<std::wstring>{L"picture.png"});
}

class RefusedTargetTest : public ::testing::Test {
protected:
    void SetUp() override {
        target_ = fs::path(temp_.Path()) / L"picture.png";
        ASSERT_TRUE(WriteAtomically(target_, std::string_view("kept")));
    }
    // The target still holds its content and is the only file in the folder.
    void ExpectUntouched() {
        EXPECT_EQ(ReadAll(target_), "kept");
        EXPECT_EQ(NamesIn(temp_.Path()), std::vector<std::wstring>{L"picture.png"});
    }

    testing::TempFolder temp_;
    fs::path target_;
};

TEST_F(RefusedTargetTest, AReadOnlyFileIsRefused) {
    ASSERT_TRUE(SetFileAttributesW(target_.c_str(), FILE_ATTRIBUTE_READONLY));
    const Result<void> written =
        WriteAtomically(target_, std::string_view("new"), TellingTheCause());
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message, ConditionText(std::errc::permission_denied));
    ExpectUntouched();
    SetFileAttributesW(target_.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(RefusedTargetTest, AFileHeldOpenWithoutDeleteSharingIsSaidToBeInUse) {
    // What an image viewer that locks its file does.
    const HANDLE held = CreateFileW(target_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const Result<void> told = WriteAtomically(target_, std::string_view("new"), TellingTheCause());
    const Result<void> said = WriteAtomically(target_, std::string_view("new"));
    CloseHandle(held);
    ASSERT_FALSE(told);
    EXPECT_EQ(told.error().message, ConditionText(WriteError::InUse));
    ASSERT_FALSE(said);
    EXPECT_EQ(said.error().message, "Opening " + TextFromPath(target_) +
                                        " failed: the file is in use by another program");
    ExpectUntouched();
    // Once let go, it is replaced.
    ASSERT_TRUE(WriteAtomically(target_, std::string_view("new")));
    EXPECT_EQ(ReadAll(target_), "new");
}

TEST(AtomicFileWindows, AJunctionAtTheNameIsRefusedAndWhatItPointsToIsUntouched) {
    testing::TempFolder temp;
    const fs::path elsewhere = fs::path(temp.Path()) / L"elsewhere";
    ASSERT_TRUE(fs::create_directory(elsewhere));
    const fs::path junction = fs::path(temp.Path()) / L"planted.png";
    if (!testing::MakeJunction(junction, elsewhere)) {
        GTEST_SKIP() << "this system makes no junctions: " << GetLastError();
    }
    for (const auto links :
         {AtomicWriteOptions::Links::Replace, AtomicWriteOptions::Links::WriteThrough}) {
        AtomicWriteOptions options;
        options.links = links;
        const Result<void> written =
            WriteAtomically(junction, std::string_view("picture"), TellingTheCause(options));
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().message, ConditionText(WriteError::NotARegularFile));
    }
    const DWORD attributes = GetFileAttributesW(junction.c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES &&
                (attributes & FILE_ATTRIBUTE_REPARSE_POINT));
    EXPECT_TRUE(NamesIn(elsewhere).empty());
    EXPECT_EQ(NamesIn(temp.Path()).size(), 2u);  // elsewhere and the junction, no temporary
    RemoveDirectoryW(junction.c_str());
}

TEST(AtomicFileWindows, AFolderAndAMissingFolderGiveTheirPosixErrors) {
    testing::TempFolder temp;
    const auto causeOf = [](const fs::path& path) {
        const Result<void> written =
            WriteAtomically(path, std::string_view("x"), TellingTheCause());
        return written ? std::string("written") : written.error().message;
    };
    EXPECT_EQ(causeOf(fs::path(temp.Path())), ConditionText(std::errc::is_a_directory));
    EXPECT_EQ(causeOf(fs::path(temp.Path()) / L"missing" / L"a.png"),
              ConditionText(std::errc::no_such_file_or_directory));
    EXPECT_TRUE(NamesIn(temp.Path()).empty());
}

}  // namespace
}  // namespace bitloom::files
