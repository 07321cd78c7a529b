// The loading sequence: what the user sees and what the pictures hold after each kind of file.
#include "reader_fixture.h"
#include "newicon_builder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace bitloom::testing {
namespace {

class LoadFixture : public ReaderTest {};

TEST_F(LoadFixture, PlanarIconLoadsBothPicturesAndRedraws) {
    Load(BuildIcon({.unselected = SolidImage(4, 2, 1), .selected = SolidImage(6, 3, 2),
                    .defaultTool = "SYS:Utilities/More", .hasDefaultTool = true,
                    .toolTypes = {"FILETYPE=TEXT"}}));
    EXPECT_TRUE(owner.messages.empty());
    EXPECT_EQ(owner.redraws, 1);
    EXPECT_EQ(unselected.Width(), 4);
    EXPECT_EQ(selected.Width(), 6);
    EXPECT_EQ(reader.UnselectedSource(), PictureSource::Planar);
    EXPECT_EQ(reader.SelectedSource(), PictureSource::Planar);
}

TEST_F(LoadFixture, DrawerIconSkipsItsDrawerBlock) {
    Load(BuildIcon({.drawer = Bytes(56, 0x11), .unselected = SolidImage(5, 5, 3)}));
    EXPECT_TRUE(owner.messages.empty());
    EXPECT_EQ(unselected.Width(), 5);
}

TEST_F(LoadFixture, MissingFileShowsNothingAndDoesNotRedraw) {
    reader.LoadIconFile("/nonexistent/folder/icon.info");
    reader.LoadIconFile("");
    EXPECT_TRUE(owner.messages.empty());
    EXPECT_EQ(owner.redraws, 0);
}

TEST_F(LoadFixture, FolderIsNoIconFile) {
    reader.LoadIconFile(::testing::TempDir());
    EXPECT_TRUE(owner.messages.empty());
    EXPECT_EQ(owner.redraws, 0);
}

TEST_F(LoadFixture, WrongMagicShowsOneBoxEachTimeTheFileIsLoaded) {
    const auto path = std::filesystem::path(::testing::TempDir()) / "wrong-magic.info";
    {
        std::ofstream out(path, std::ios::binary);
        out << "GIF89a and more bytes than a header";
    }
    reader.LoadIconFile(path.string());
    reader.LoadIconFile(path.string());
    EXPECT_EQ(owner.messages,
              (std::vector<Message>{Error("Unable to read icon header.\nWrong magic number."),
                                    Error("Unable to read icon header.\nWrong magic number.")}));
    EXPECT_EQ(owner.redraws, 0);
    EXPECT_TRUE(unselected.Empty());
    std::filesystem::remove(path);
}

TEST_F(LoadFixture, BrokenFirstImageEndsTheLoadWithBothPicturesEmpty) {
    Bytes bytes = IconHeader({.selectRender = 1});
    Append(bytes, ImageHeader(16, 16, 2, 0));
    Load(bytes);
    EXPECT_EQ(owner.messages, std::vector<Message>{Error("Icon does not have any bitplanes.")});
    EXPECT_EQ(owner.redraws, 0);
    EXPECT_TRUE(unselected.Empty());
    EXPECT_TRUE(selected.Empty());
    EXPECT_EQ(reader.UnselectedSource(), PictureSource::None);
}

TEST_F(LoadFixture, NoSelectedImageLeavesTheRightPictureEmpty) {
    Load(BuildIcon({}));
    EXPECT_TRUE(owner.messages.empty());
    EXPECT_FALSE(unselected.Empty());
    EXPECT_TRUE(selected.Empty());
    EXPECT_EQ(reader.SelectedSource(), PictureSource::None);
}

TEST_F(LoadFixture, IconWithoutToolTypesEndingAfterItsDefaultToolShowsNoMessage) {
    Load(BuildIcon({.selected = SolidImage(4, 2, 2), .defaultTool = "C:More",
                    .hasDefaultTool = true, .hasToolTypes = false}));
    EXPECT_TRUE(owner.messages.empty());
    EXPECT_EQ(owner.redraws, 1);
    EXPECT_FALSE(selected.Empty());
}

TEST_F(LoadFixture, FileEndingInsideTheSelectedImage) {
    // Without a default tool: no message, the left picture shown, the right one empty.
    Bytes bytes = IconHeader({.selectRender = 1});
    Append(bytes, SolidImage(16, 4, 1));
    Append(bytes, ImageHeader(16, 40, 2, 3));
    Append(bytes, Bytes(10, 0xFF));
    Load(bytes);
    EXPECT_TRUE(owner.messages.empty());
    EXPECT_EQ(owner.redraws, 1);
    EXPECT_FALSE(unselected.Empty());
    EXPECT_TRUE(selected.Empty());

    // With a default tool: its length cannot be read any more.
    bytes[50] = 1;
    owner.messages.clear();
    Load(bytes);
    EXPECT_EQ(owner.messages, std::vector<Message>{Error("Unable to read string length.")});
    EXPECT_EQ(owner.redraws, 2);
    EXPECT_FALSE(unselected.Empty());
    EXPECT_TRUE(selected.Empty());
}

TEST_F(LoadFixture, DefaultToolWithoutBytesShowsItsBoxAndTheLoadGoesOn) {
    Bytes bytes = IconHeader({.defaultTool = 1});
    Append(bytes, SolidImage(4, 2, 1));
    PutBE32(bytes, 20);
    Load(bytes);
    EXPECT_EQ(owner.messages, std::vector<Message>{Error("Unable to read string.")});
    EXPECT_EQ(owner.redraws, 1);
}

TEST_F(LoadFixture, ToolTypeArrayIsReadWhateverTheHeaderSays) {
    // The header says there are no tooltypes, but the file goes on: its next four bytes are
    // taken as the array size and what follows as records, so a NewIcon there is found.
    NewIconPicture picture{.width = 2, .height = 1, .palette = {1, 2, 3, 4, 5, 6}, .pixels = {1, 0}};
    Bytes bytes = BuildIcon({.hasToolTypes = false});
    Append(bytes, ToolTypes(NewIconLines("IM1=", picture)));
    Load(bytes);
    EXPECT_TRUE(owner.messages.empty());
    EXPECT_EQ(reader.UnselectedSource(), PictureSource::NewIcon);
    EXPECT_EQ(unselected.Width(), 2);
}

TEST_F(LoadFixture, TwoLoadsInARowStartFromAFreshToolTypeCount) {
    // The first load ends with tooltype records unread (a broken first NewIcon).
    Load(BuildIcon({.toolTypes = {"IM1=abc", "A=1", "B=2", "C=3"}}));
    EXPECT_EQ(owner.messages, std::vector<Message>{Error("NewIcon header too short.")});
    // The second icon has no tooltypes and ends after its images.
    owner.messages.clear();
    Load(BuildIcon({.hasToolTypes = false}));
    EXPECT_TRUE(owner.messages.empty());
    EXPECT_EQ(reader.toolTypesLeft, 0u);
    EXPECT_EQ(owner.redraws, 1);
}

TEST_F(LoadFixture, LoadingFromAFileGivesTheSameAsFromMemory) {
    const Bytes bytes = BuildIcon({.unselected = SolidImage(9, 3, 3), .selected = SolidImage(9, 3, 2)});
    const auto path = std::filesystem::path(::testing::TempDir()) / "same.info";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Bitmap fileUnselected, fileSelected;
    RecordingOwner fileOwner;
    IconReader fileReader(fileOwner, fileUnselected, fileSelected);
    fileReader.LoadIconFile(path.string());
    Load(bytes);
    ASSERT_EQ(fileUnselected.Width(), unselected.Width());
    EXPECT_EQ(0, std::memcmp(fileUnselected.Bits(), unselected.Bits(), 9 * 3 * 4));
    EXPECT_EQ(0, std::memcmp(fileSelected.Bits(), selected.Bits(), 9 * 3 * 4));
    std::filesystem::remove(path);
}

TEST_F(LoadFixture, PictureTooLargeForMemoryIsReportedAndEndsTheLoad) {
    // Depth 0 needs no plane data, so nothing but the size limit stops 65535 x 65535.
    Bytes bytes = IconHeader({});
    Append(bytes, ImageHeader(0xFFFF, 0xFFFF, 0, 1));
    Load(bytes);
    EXPECT_EQ(owner.messages, std::vector<Message>{Error("Out of memory creating bitmap.")});
    EXPECT_EQ(owner.redraws, 0);
    EXPECT_TRUE(unselected.Empty());
}

}  // namespace
}  // namespace bitloom::testing
