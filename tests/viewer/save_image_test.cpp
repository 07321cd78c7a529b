// The save flow, driven through a scripted dialog.
#include <bitloom/export.h>
#include <bitloom/save_dialog.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <string>
#include <vector>

#include "export_test_support.h"

namespace bitloom {
namespace {

using testing::Bytes;
using testing::TempFolder;

// A dialog that answers as scripted and records what the flow asked.
class ScriptedDialog : public SaveDialog {
public:
    SaveDialogResult answer;
    bool replaceAnswer = false;

    // Each Run appends three entries to one flat list, so comparing it with a three-element list
    // also proves that the dialog ran exactly once.
    std::vector<std::string> runs;  // title, default name, filter of each Run
    std::vector<std::string> replaceQuestions;

    SaveDialogResult Run(const std::string& title, const std::string& defaultName,
                         const std::string& filter) override {
        runs.insert(runs.end(), {title, defaultName, filter});
        return answer;
    }
    bool ConfirmReplace(const std::string& path) override {
        // The question is recorded before it is answered, so a test can tell "never asked" from
        // "asked and refused", which leave the same files behind.
        replaceQuestions.push_back(path);
        return replaceAnswer;
    }

    // Confirms the dialog with a name in folder, reported the way a dialog reports it.
    void Choose(const TempFolder& folder, const std::string& name, int fileTypeIndex) {
        // Every call sets confirmed to true again, so a test that wants a cancelled dialog has to
        // clear the flag after calling Choose.
        answer.confirmed = true;
        answer.path = folder / name;
        answer.fileTypeIndex = fileTypeIndex;
        // The extension fields are derived from the path just stored, so the answer cannot
        // contradict itself. The position is narrowed to 16 bits, enough for offsets up to 65535.
        const FileNameExtension found = ExtensionOfPath(answer.path);
        answer.extension = found.extension;
        answer.extensionPosition = static_cast<std::uint16_t>(found.position);
    }
};

// GoogleTest builds a new fixture for each test, so recorded questions, the scripted answer and
// the picture never carry over from one test to the next.
class SaveImageTest : public ::testing::Test {
protected:
    void SetUp() override { testing::PaintGradient(picture, 5, 3); }

    TempFolder folder;
    ScriptedDialog dialog;
    Bitmap picture;
};

TEST_F(SaveImageTest, AsksWithTheCallersTitleNameAndTheFilter) {
    dialog.answer.confirmed = false;
    // Cancelling counts as success: the result is true although nothing was saved.
    ASSERT_TRUE(SaveImage(dialog, "Save Selected Image As...", "Selected", picture));
    EXPECT_EQ(dialog.runs, (std::vector<std::string>{"Save Selected Image As...", "Selected",
                                                     SaveFilterString()}));
}

TEST_F(SaveImageTest, DefaultNameWithDefaultTypeBecomesABmpFile) {
    dialog.Choose(folder, "Unselected", 1);
    ASSERT_TRUE(SaveImage(dialog, "Save Unselected Image As...", "Unselected", picture));
    // The whole folder listing is compared, so a stray file under the bare name "Unselected" would
    // fail the test too.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Unselected.bmp"});
    EXPECT_EQ(testing::ReadFileBytes(folder / "Unselected.bmp"),
              testing::Encoded(BmpEncoder().Encode(picture)));
}

TEST_F(SaveImageTest, SelectedTypeDecidesTheFormatWhateverTheName) {
    // Type 4 is TIFF, so the ".jpg" is replaced rather than kept or extended: "pic.jpg" is written
    // as "pic.tif".
    dialog.Choose(folder, "pic.jpg", 4);
    ASSERT_TRUE(SaveImage(dialog, "t", "Selected", picture));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"pic.tif"});
    const Bytes written = testing::ReadFileBytes(folder / "pic.tif");
    // A little-endian TIFF starts with "II" and the 16-bit number 42, low byte first. This shows
    // that the content, not just the name, follows the selected type.
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 4), (Bytes{'I', 'I', 42, 0}));
}

TEST_F(SaveImageTest, NothingIsWrittenWhenCancelledOrTypeUnknown) {
    const Bytes existing = {1, 2, 3};
    // The file sits at the very name that "Unselected" with type 1 is fixed up to, so a mistaken
    // write would change its bytes and a mistaken question would be recorded.
    testing::WriteFileBytes(folder / "Unselected.bmp", existing);

    dialog.Choose(folder, "Unselected", 1);
    dialog.answer.confirmed = false;
    ASSERT_TRUE(SaveImage(dialog, "t", "Unselected", picture));

    // The known types run from 1 to 4; 0 and 5 are the nearest values outside. Both end as a
    // success that writes nothing.
    for (int index : {0, 5}) {
        dialog.Choose(folder, "Unselected", index);
        ASSERT_TRUE(SaveImage(dialog, "t", "Unselected", picture));
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Unselected.bmp"});
    EXPECT_EQ(testing::ReadFileBytes(folder / "Unselected.bmp"), existing);
    EXPECT_TRUE(dialog.replaceQuestions.empty());
}

TEST_F(SaveImageTest, NameTheDialogConfirmedIsReplacedWithoutAskingAgain) {
    testing::WriteFileBytes(folder / "pic.png", {1, 2, 3});
    // The name already has the extension of type 3, so the path written is the one the dialog
    // returned. replaceAnswer is still false, so an extra question would also block the write.
    dialog.Choose(folder, "pic.png", 3);
    ASSERT_TRUE(SaveImage(dialog, "t", "Selected", picture));
    EXPECT_TRUE(dialog.replaceQuestions.empty());
    EXPECT_EQ(testing::ReadFileBytes(folder / "pic.png"),
              testing::Encoded(PngEncoder().Encode(picture)));
}

TEST_F(SaveImageTest, FixedUpNameOfAnExistingFileIsReplacedOnlyWhenConfirmed) {
    const Bytes existing = {1, 2, 3};
    testing::WriteFileBytes(folder / "pic.bmp", existing);
    // The dialog only saw "pic"; the flow turns it into "pic.bmp", which exists, so the flow
    // itself has to ask.
    dialog.Choose(folder, "pic", 1);

    dialog.replaceAnswer = false;
    // Declining is not an error either: the save returns true and the old bytes stay.
    ASSERT_TRUE(SaveImage(dialog, "t", "Selected", picture));
    EXPECT_EQ(dialog.replaceQuestions, std::vector<std::string>{folder / "pic.bmp"});
    EXPECT_EQ(testing::ReadFileBytes(folder / "pic.bmp"), existing);

    dialog.replaceAnswer = true;
    ASSERT_TRUE(SaveImage(dialog, "t", "Selected", picture));
    // The list keeps growing across saves, so two entries mean one question for each of the two
    // saves.
    EXPECT_EQ(dialog.replaceQuestions.size(), 2u);
    EXPECT_EQ(testing::ReadFileBytes(folder / "pic.bmp"),
              testing::Encoded(BmpEncoder().Encode(picture)));
}

TEST_F(SaveImageTest, FixedUpNameOfNoFileIsNotAskedAbout) {
    testing::WriteFileBytes(folder / "pic.tiff", {1, 2, 3});
    // Type 4 turns "pic.tiff" into "pic.tif". Only the final name matters for the question, and no
    // file has it, so the existing "pic.tiff" is neither asked about nor touched.
    dialog.Choose(folder, "pic.tiff", 4);
    ASSERT_TRUE(SaveImage(dialog, "t", "Selected", picture));
    EXPECT_TRUE(dialog.replaceQuestions.empty());
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"pic.tif", "pic.tiff"}));
    EXPECT_EQ(testing::ReadFileBytes(folder / "pic.tiff"), (Bytes{1, 2, 3}));
}

TEST_F(SaveImageTest, EncoderErrorReachesTheCallerAndLeavesTheFileAlone) {
    const Bytes existing = {1, 2, 3};
    testing::WriteFileBytes(folder / "Selected.png", existing);
    Bitmap empty;
    // Name and type agree here, so no question can end the save early and the error has to come
    // back through SaveImage. The unchanged bytes checked below show that the old file was not
    // truncated first.
    dialog.Choose(folder, "Selected.png", 3);
    const Error error = testing::FailureOf(SaveImage(dialog, "t", "Selected", empty));
    EXPECT_EQ(error.code, ErrorCode::Refused);
    EXPECT_NE(error.message.find("empty"), std::string::npos) << error.message;
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Selected.png"});
    EXPECT_EQ(testing::ReadFileBytes(folder / "Selected.png"), existing);
}

TEST_F(SaveImageTest, EmptyPictureIsRefusedInEveryFormatBeforeAnyQuestion) {
    const Bytes existing = {1, 2, 3};
    struct Case {
        int fileType;
        const char* format;
        const char* name;
    };
    const Case cases[] = {
        {1, "BMP", "e.bmp"}, {2, "JPEG", "e.jpg"}, {3, "PNG", "e.png"}, {4, "TIFF", "e.tif"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // Files from earlier rounds stay in the folder, so each round checks only its own.
        testing::WriteFileBytes(folder / c.name, existing);
        Bitmap empty;
        empty.Create(7, 0);                      // no pixels, though one side is not zero
        dialog.Choose(folder, "e", c.fileType);  // the fix-up would ask about c.name
        // With a yes scripted, a question would not protect the file; only the refusal can keep
        // its bytes.
        dialog.replaceAnswer = true;
        const Error error = testing::FailureOf(SaveImage(dialog, "t", "Unselected", empty));
        EXPECT_EQ(error.code, ErrorCode::Refused);
        EXPECT_NE(error.message.find("empty"), std::string::npos) << error.message;
        // The full stop is part of the search, so the format name has to be directly followed by
        // one in the message.
        EXPECT_NE(error.message.find(std::string(c.format) + "."), std::string::npos)
            << error.message;
        EXPECT_TRUE(dialog.replaceQuestions.empty());
        EXPECT_EQ(testing::ReadFileBytes(folder / c.name), existing);
    }
}

#ifndef _WIN32
// The user may pick a named pipe in the dialog; with nobody reading it the save says so at
// once rather than hanging the window. (POSIX only: named pipes are files there.)
TEST_F(SaveImageTest, APipeWithoutReaderIsReportedNotWaitedFor) {
    // The name already ends in the extension of type 3, so the flow opens the pipe itself and not
    // a fixed-up name beside it.
    ASSERT_EQ(mkfifo((folder / "pipe.png").c_str(), 0600), 0);
    dialog.Choose(folder, "pipe.png", 3);
    // Opening a pipe for writing normally blocks until a reader appears, so a waiting save would
    // hang this test instead of failing it.
    EXPECT_EQ(
        testing::FailureOf(SaveImage(dialog, "t", "Selected", picture)),
        (Error{ErrorCode::FileAccess, "Opening " + (folder / "pipe.png") + " failed: no reader"}));
    // The pipe is still the only entry, so no temporary file was left beside it.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"pipe.png"});
}
#endif

}  // namespace
}  // namespace bitloom
