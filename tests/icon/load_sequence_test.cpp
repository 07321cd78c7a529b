// The loading sequence: what the user sees and what the pictures hold after each kind of file.
#include "newicon_builder.h"
#include "reader_fixture.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <system_error>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace bitloom::testing {
namespace {

class LoadFixture : public ReaderTest {};

// Writes the bytes to a file of that name in the folder; returns its path.
std::string WriteFile(const TempFolder& folder, const std::string& name, const std::string& bytes) {
    const std::string path = folder / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}
std::string WriteFile(const TempFolder& folder, const std::string& name, const Bytes& bytes) {
    return WriteFile(folder, name, std::string(bytes.begin(), bytes.end()));
}

TEST_F(LoadFixture, PlanarIconLoadsBothPicturesAndRedraws) {
    Load(BuildIcon({.unselected = SolidImage(4, 2, 1),
                    .selected = SolidImage(6, 3, 2),
                    .defaultTool = "SYS:Utilities/More",
                    .hasDefaultTool = true,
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
    TempFolder folder;
    const std::string path =
        WriteFile(folder, "wrong-magic.info", "GIF89a and more bytes than a header");
    reader.LoadIconFile(path);
    reader.LoadIconFile(path);
    EXPECT_EQ(owner.messages,
              (std::vector<Message>{Error("Unable to read icon header.\nWrong magic number."),
                                    Error("Unable to read icon header.\nWrong magic number.")}));
    EXPECT_EQ(owner.redraws, 0);
    EXPECT_TRUE(unselected.Empty());
}

TEST_F(LoadFixture, BrokenFirstImageEndsTheLoadWithBothPicturesEmpty) {
    Bytes bytes = IconHeader({.selectRender = 1});
    Append(bytes, ImageHeader(16, 16, 2, 3));  // two planes named, no plane data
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
    Load(BuildIcon({.selected = SolidImage(4, 2, 2),
                    .defaultTool = "C:More",
                    .hasDefaultTool = true,
                    .hasToolTypes = false}));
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

TEST_F(LoadFixture, TwoLoadsInARowStartFromAFreshToolTypeCount) {
    // The first load ends with tooltype records unread (a broken first NewIcon).
    Load(BuildIcon({.toolTypes = {"IM1=abc", "A=1", "B=2", "C=3"}}));
    EXPECT_EQ(owner.messages, std::vector<Message>{Error("NewIcon header too short.")});
    // The second icon has no tooltypes and ends after its images.
    owner.messages.clear();
    // Records left over from the first load would be searched past this file's end, with a box.
    Load(BuildIcon({.hasToolTypes = false}));
    EXPECT_TRUE(owner.messages.empty());
    EXPECT_EQ(owner.redraws, 1);
}

TEST_F(LoadFixture, LoadingFromAFileGivesTheSameAsFromMemory) {
    const Bytes bytes =
        BuildIcon({.unselected = SolidImage(9, 3, 3), .selected = SolidImage(9, 3, 2)});
    TempFolder folder;
    const std::string path = WriteFile(folder, "same.info", bytes);
    Bitmap fileUnselected, fileSelected;
    RecordingOwner fileOwner;
    RecordingReader fileReader(fileOwner, fileUnselected, fileSelected);
    fileReader.LoadIconFile(path);
    Load(bytes);
    ASSERT_EQ(fileUnselected.Width(), unselected.Width());
    EXPECT_EQ(0, std::memcmp(fileUnselected.Bits(), unselected.Bits(), 9 * 3 * 4));
    EXPECT_EQ(0, std::memcmp(fileSelected.Bits(), selected.Bits(), 9 * 3 * 4));
}

struct ReadPattern {
    const char* name;
    std::size_t fileSize;
    std::vector<std::size_t> reads;  // the sizes asked for, one after another
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const ReadPattern& c, std::ostream* os) {
    *os << c.name;
}

class FileReads : public ::testing::TestWithParam<ReadPattern> {};

// Small reads (a string length, a plane row) go through the file source's buffer, reads as
// large as the buffer (a whole file) around it; mixed, they still give the file in order.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FileReads,
    ::testing::Values(ReadPattern{"EmptyFile", 0, {16}}, ReadPattern{"SmallFileWhole", 100, {100}},
                      ReadPattern{"BufferSizeWhole", 16384, {16384}},
                      ReadPattern{"LargeFileWhole", 100000, {100000}},
                      ReadPattern{"SmallThenLarge", 100000, {3, 40000, 59997}},
                      ReadPattern{"LargeThenSmall", 100000, {20000, 5, 79995}},
                      ReadPattern{"MoreAskedThanThere", 40000, {1, 50000, 10}}),
    [](const auto& info) { return info.param.name; });

TEST_P(FileReads, DeliverTheFileInOrder) {
    const ReadPattern& c = GetParam();
    Bytes bytes(c.fileSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 7 + i / 251);
    TempFolder folder;
    const auto opened = OpenIconFile(WriteFile(folder, "icon.info", bytes));
    ASSERT_TRUE(opened) << opened.error().message;
    IconSource& source = **opened;
    Bytes delivered;
    for (const std::size_t n : c.reads) {
        Bytes piece(n, 0xEE);
        piece.resize(source.Read(piece.data(), n));
        Append(delivered, piece);
    }
    EXPECT_EQ(delivered, bytes);
    EXPECT_EQ(source.Position(), bytes.size());
    EXPECT_EQ(source.Remaining(), 0u);
}

// What cannot be opened says why, in words that end a sentence beginning "Cannot open file: ".
TEST(OpenIconFile, SaysWhyAFileCannotBeOpened) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "Drawer.info");
    const std::string fifo = folder / "pipe.info";
    struct Case {
        std::string path;
        ErrorCode code;
        std::string message;
    };
    // Files of a kind that is not read, and files the system cannot open.
    std::vector<Case> cases = {
        {"", ErrorCode::FileAccess, std::generic_category().message(ENOENT)},
        {folder / "missing.info", ErrorCode::FileAccess, std::generic_category().message(ENOENT)},
        {folder / "Drawer.info", ErrorCode::Unsupported, std::generic_category().message(EISDIR)},
    };
#ifndef _WIN32
    // A pipe neither stalls the open nor is read.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    cases.push_back({fifo, ErrorCode::Unsupported, "not a regular file"});
    cases.push_back({"/dev/null", ErrorCode::Unsupported, "not a regular file"});
#endif
    for (const Case& c : cases) {
        const Result<std::unique_ptr<IconSource>> opened = OpenIconFile(c.path);
        ASSERT_FALSE(opened) << c.path;
        EXPECT_EQ(opened.error(), (Error{c.code, c.message})) << c.path;
    }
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

// --- the tooltype count ---
// The count is read only where the header refers to a tooltype array. Without that
// reference, whatever follows the default tool is no tooltype array: the icon has no
// tooltypes and so no NewIcon, and nothing there gives a box.

// A 1 by 1 NewIcon of one colour as a tooltype array: 32 bytes.
Bytes SmallNewIconArray() {
    return ToolTypes(
        NewIconLines("IM1=", {.width = 1, .height = 1, .palette = {9, 8, 7}, .pixels = {0}}));
}

// A 16 by 3 image of depth 8 that stores only plane 0 (PlanePick 1): 6 bytes of plane data
// where counting every plane up to the depth would take 48.
Bytes IconWithOnePickedPlaneOfEight(HeaderFields header = {}) {
    Bytes bytes = IconHeader(header);
    Append(bytes, ImageRecord(16, 3, 8, 1, [](int x, int) { return x & 1; }));
    return bytes;
}

// An OS 1.x tool icon (revision 0) with two pictures of two planes, whose file ends in a
// few zero bytes after the pictures, as some icons of the OS 1.x disks do.
Bytes Os1ToolIconEndingInZeroBytes(std::uint32_t toolTypes, std::size_t zeroBytes) {
    Bytes bytes = IconHeader({.selectRender = 0x3000, .toolTypes = toolTypes});
    Append(bytes, ImageRecord(16, 5, 2, 3, [](int x, int y) { return (x + y) % 4; }));
    Append(bytes, ImageRecord(16, 5, 2, 3, [](int x, int) { return 3 - x % 4; }));
    bytes.resize(bytes.size() + zeroBytes, 0);
    return bytes;
}

struct CountCase {
    const char* name;
    Bytes bytes;
    PictureSource shown;
    std::vector<std::string> boxes;
};
void PrintTo(const CountCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<CountCase> CountCases() {
    // The NewIcon array padded to fill exactly the 42 bytes the seven unstored planes would
    // take: counting every plane accounts for the whole file, the reader's way does not.
    const auto padded = [](HeaderFields header) {
        Bytes bytes = IconWithOnePickedPlaneOfEight(header);
        Append(bytes, SmallNewIconArray());
        bytes.resize(78 + 20 + 48, 0);
        return bytes;
    };

    // A tooltype array whose records fill exactly as many bytes as its size says, behind a
    // tool window: read as one string it ends at the file's end, but it is no text.
    Bytes arrayAsToolWindow = IconHeader({.toolWindow = 1});
    Append(arrayAsToolWindow, SolidImage(4, 2, 1));
    Bytes array = SmallNewIconArray();
    const std::uint32_t records = std::uint32_t(array.size() - 4);
    for (int i = 0; i < 4; ++i) array[std::size_t(i)] = std::uint8_t(records >> (24 - 8 * i));
    Append(arrayAsToolWindow, array);

    Bytes textToolWindow = IconHeader({.toolWindow = 1});
    Append(textToolWindow, SolidImage(4, 2, 1));
    Append(textToolWindow, StringRecord("CON:0/0/640/200"));

    Bytes drawerData2 = IconHeader({.drawerData = 1, .userData = 1});
    Append(drawerData2, Bytes(56, 0));
    Append(drawerData2, SolidImage(4, 2, 1));
    Append(drawerData2, {0, 0, 0, 2, 0, 3});

    Bytes newIconWithoutReference = BuildIcon({.hasToolTypes = false});
    Append(newIconWithoutReference, SmallNewIconArray());

    return {
        // Without the header's reference.
        {"Os1IconEndingIn4ZeroBytes",
         Os1ToolIconEndingInZeroBytes(0, 4),
         PictureSource::Planar,
         {}},
        {"Os1IconEndingIn6ZeroBytes",
         Os1ToolIconEndingInZeroBytes(0, 6),
         PictureSource::Planar,
         {}},
        {"NewIconArrayAfterTheImages", newIconWithoutReference, PictureSource::Planar, {}},
        {"NewIconFillingUnstoredPlanes", padded({}), PictureSource::Planar, {}},
        {"TooltypeArrayWhereTheToolWindowWouldBe", arrayAsToolWindow, PictureSource::Planar, {}},
        {"ToolWindowText", textToolWindow, PictureSource::Planar, {}},
        {"SecondDrawerBlock", drawerData2, PictureSource::Planar, {}},
        {"NothingAfterTheImages", BuildIcon({.hasToolTypes = false}), PictureSource::Planar, {}},
        // With it: the count is read where the reading stands.
        {"ReferencedNewIconFillingUnstoredPlanes",
         padded({.toolTypes = 0x5000}),
         PictureSource::NewIcon,
         {}},
        // A count of zero is too small for the closing entry and wraps: the search for a
        // NewIcon runs into the file's end.
        {"ReferencedArrayOfZeroBytes",
         Os1ToolIconEndingInZeroBytes(0x5000, 4),
         PictureSource::Planar,
         {"Unable to read string length."}},
        // The file ends two bytes into the count, which reads as zero.
        {"ReferencedCountCutShort",
         Os1ToolIconEndingInZeroBytes(0x5000, 2),
         PictureSource::Planar,
         {"Unable to read string length."}},
    };
}

class TooltypeReference : public ReaderTest, public ::testing::WithParamInterface<CountCase> {};

INSTANTIATE_TEST_SUITE_P(Load, TooltypeReference, ::testing::ValuesIn(CountCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(TooltypeReference, AloneMakesTheCountBeRead) {
    Load(GetParam().bytes);
    std::vector<Message> boxes;
    for (const auto& text : GetParam().boxes) boxes.push_back(Error(text));
    EXPECT_EQ(owner.messages, boxes);
    EXPECT_EQ(owner.redraws, 1);
    EXPECT_EQ(reader.UnselectedSource(), GetParam().shown);
    EXPECT_FALSE(unselected.Empty());
}

TEST_F(LoadFixture, Os1IconEndingInZeroBytesShowsBothPictures) {
    Load(Os1ToolIconEndingInZeroBytes(0, 6));
    EXPECT_TRUE(owner.messages.empty());
    EXPECT_EQ(reader.SelectedSource(), PictureSource::Planar);
    EXPECT_EQ(selected.Width(), 16);
    EXPECT_EQ(selected.Height(), 5);
}

}  // namespace
}  // namespace bitloom::testing
