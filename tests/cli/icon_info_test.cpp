// The structure inspection behind --info: every section it reports, and files that end
// or lie where it reads.
#include <bitloom/export.h>
#include <bitloom/icon_info.h>

#include <gtest/gtest.h>
#include <icon_builder.h>
#include <newicon_builder.h>

#include <fstream>
#include <iterator>

namespace bitloom {
namespace {

using testing::BuildIcon;
using testing::Bytes;
using testing::IconParts;

Bytes DrawerBlock() {
    Bytes block(56, 0);
    const auto put16 = [&](std::size_t at, std::uint16_t v) {
        block[at] = std::uint8_t(v >> 8);
        block[at + 1] = std::uint8_t(v);
    };
    put16(0, 0xFFF6);  // left -10
    put16(2, 20);
    put16(4, 300);
    put16(6, 200);
    block[51] = 7;  // current x
    block[55] = 9;  // current y
    return block;
}

std::vector<std::string> NewIconPictureLines(const std::string& prefix) {
    testing::NewIconPicture picture;
    picture.width = 3;
    picture.height = 2;
    picture.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    picture.pixels = {0, 1, 2, 2, 1, 0};
    return testing::NewIconLines(prefix, picture);
}

// A drawer icon with both images, a default tool, plain and NewIcon tooltypes, and an IFF
// form after its last section.
IconParts FullIconParts() {
    IconParts parts;
    parts.header.type = 2;
    parts.drawer = DrawerBlock();
    parts.unselected = testing::SolidImage(17, 2, 1);
    parts.selected = testing::ImageRecord(5, 3, 3, 7, [](int, int) { return 5; });
    parts.hasDefaultTool = true;
    parts.defaultTool = "SYS:Utilities/MultiView";
    parts.toolTypes = {"FILETYPE=text", "\xbb Icon \xab"};
    for (const auto& line : NewIconPictureLines("IM1=")) parts.toolTypes.push_back(line);
    parts.toolTypes.push_back("DONE");
    return parts;
}

Bytes FullIcon() {
    Bytes bytes = BuildIcon(FullIconParts());
    const std::string form("FORM\0\0\0\x04ICON", 12);
    bytes.insert(bytes.end(), form.begin(), form.end());
    return bytes;
}

TEST(InspectIcon, ReportsEverySectionOfAWholeIcon) {
    const Bytes bytes = FullIcon();
    const IconInfo info = InspectIcon(bytes);

    EXPECT_TRUE(info.problems.empty()) << info.problems.front();
    EXPECT_EQ(info.fileSize, bytes.size());
    EXPECT_TRUE(info.diskObject);
    EXPECT_EQ(info.type, 2);
    EXPECT_STREQ(IconTypeName(info.type), "drawer");
    ASSERT_TRUE(info.drawer);
    EXPECT_EQ(info.drawer->left, -10);
    EXPECT_EQ(info.drawer->top, 20);
    EXPECT_EQ(info.drawer->width, 300);
    EXPECT_EQ(info.drawer->height, 200);
    EXPECT_EQ(info.drawer->currentX, 7);
    EXPECT_EQ(info.drawer->currentY, 9);

    ASSERT_TRUE(info.unselectedImage);
    EXPECT_EQ(info.unselectedImage->offset, 78u + 56);
    EXPECT_EQ(info.unselectedImage->width, 17);
    EXPECT_EQ(info.unselectedImage->depth, 2);
    EXPECT_EQ(info.unselectedImage->planeDataBytes, 2u * 2 * 4);  // 2 planes, 2 rows of 4 bytes
    EXPECT_TRUE(info.unselectedImage->complete);
    ASSERT_TRUE(info.selectedImage);
    EXPECT_EQ(info.selectedImage->width, 5);
    EXPECT_EQ(info.selectedImage->planePick, 7);
    EXPECT_EQ(info.selectedImage->planeDataBytes, 3u * 3 * 2);

    EXPECT_EQ(info.defaultTool, "SYS:Utilities/MultiView");
    EXPECT_EQ(info.toolTypes,
              (std::vector<std::string>{"FILETYPE=text", "\xbb Icon \xab", "DONE"}));
    const auto lines = NewIconPictureLines("IM1=");
    ASSERT_EQ(lines.size(), 2u);  // the cut offsets below count on a header and one data line
    EXPECT_EQ(info.toolTypeCount, 5u);
    ASSERT_EQ(info.newIcons.size(), 1u);
    EXPECT_EQ(info.newIcons[0].prefix, "IM1=");
    EXPECT_EQ(info.newIcons[0].lines, lines.size());
    std::uint64_t dataBytes = 0;
    for (const auto& line : lines) dataBytes += line.size() - 4;
    EXPECT_EQ(info.newIcons[0].dataBytes, dataBytes);
    EXPECT_EQ(info.newIcons[0].width, 3);
    EXPECT_EQ(info.newIcons[0].height, 2);
    EXPECT_EQ(info.newIcons[0].paletteSize, 3);
    EXPECT_TRUE(info.newIcons[0].headerValid);

    ASSERT_TRUE(info.colourIcon);  // the empty FORM ICON after the tooltypes
    EXPECT_TRUE(info.colourIcon->chunks.empty());
    EXPECT_EQ(info.trailingBytes, 0u);
}

// Cutting the whole icon at a point inside each section stops the walk there with a note
// that names the section.
struct CutCase {
    const char* name;
    std::size_t keep;  // bytes kept from the front of the whole icon
    const char* problem;
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class InspectCutIcon : public ::testing::TestWithParam<CutCase> {};

TEST_P(InspectCutIcon, NamesTheSectionWhereTheFileEnds) {
    Bytes bytes = FullIcon();
    bytes.resize(GetParam().keep);
    const IconInfo info = InspectIcon(bytes);
    ASSERT_EQ(info.problems.size(), 1u);
    EXPECT_EQ(info.problems[0], GetParam().problem);
    EXPECT_FALSE(info.colourIcon);
}

// Offsets in FullIcon: header 0-77, drawer 78-133, unselected image header 134-153 and its
// 16 data bytes 154-169, selected header 170-189 and 18 data bytes 190-207, default tool
// record 208-235 (4 + 24), tooltype array size 236-239, first tooltype record from 240.
INSTANTIATE_TEST_SUITE_P(
    Sections, InspectCutIcon,
    ::testing::Values(CutCase{"empty", 0, "file ends inside the 78-byte icon header"},
                      CutCase{"header", 77, "file ends inside the 78-byte icon header"},
                      CutCase{"drawer", 100, "file ends inside the drawer block"},
                      CutCase{"image_header", 140, "file ends inside the unselected image"},
                      CutCase{"image_data", 169, "file ends inside the unselected image"},
                      CutCase{"selected_header", 170, "file ends inside the selected image"},
                      CutCase{"selected_data", 200, "file ends inside the selected image"},
                      CutCase{"default_tool_length", 210, "file ends inside the default tool"},
                      CutCase{"default_tool_text", 225, "file ends inside the default tool"},
                      CutCase{"tooltype_size", 238, "file ends inside the tooltypes"},
                      CutCase{"first_tooltype", 246, "file ends inside the tooltypes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InspectIcon, ImageHeadersAreReportedAsFarAsTheFileHoldsThem) {
    Bytes bytes = FullIcon();
    bytes.resize(169);  // inside the unselected image's plane data
    IconInfo info = InspectIcon(bytes);
    ASSERT_TRUE(info.unselectedImage);
    EXPECT_EQ(info.unselectedImage->width, 17);
    EXPECT_FALSE(info.unselectedImage->complete);
    EXPECT_FALSE(info.selectedImage);

    bytes.resize(140);  // inside its header
    info = InspectIcon(bytes);
    EXPECT_FALSE(info.unselectedImage);
}

TEST(InspectIcon, CountsPlaneDataByTheRuleTheFileFollows) {
    // Planes 0 and 2 of three stored, then a colour icon block: the walk finds the block
    // only when it counts the planes PlanePick names.
    IconParts parts;
    parts.selected = testing::ImageRecord(5, 3, 3, 5, [](int, int) { return 5; });
    Bytes bytes = BuildIcon(parts);
    const std::string form("FORM\0\0\0\x04ICON", 12);
    bytes.insert(bytes.end(), form.begin(), form.end());
    const IconInfo info = InspectIcon(bytes);
    ASSERT_TRUE(info.selectedImage);
    EXPECT_EQ(info.selectedImage->planeDataBytes, 2u * 3 * 2);
    EXPECT_TRUE(info.colourIcon);
}

TEST(InspectIcon, AFileThatIsNoDiskObjectIsNotInterpreted) {
    for (const auto& [magic, version] : {std::pair{0x10E3, 1}, std::pair{0xE310, 2}}) {
        IconParts parts;
        parts.header.magic = std::uint16_t(magic);
        parts.header.version = std::uint16_t(version);
        parts.toolTypes = {"A=1"};
        const IconInfo info = InspectIcon(BuildIcon(parts));
        EXPECT_FALSE(info.diskObject);
        EXPECT_EQ(info.magic, magic);
        EXPECT_EQ(info.version, version);
        EXPECT_EQ(info.problems, std::vector<std::string>{
                                     "not a DiskObject file (wrong magic number or version)"});
        EXPECT_FALSE(info.unselectedImage);
        EXPECT_TRUE(info.toolTypes.empty());
    }
}

TEST(InspectIcon, AStringLengthBeyondTheFileIsNotTrusted) {
    IconParts parts;
    parts.hasToolTypes = false;
    Bytes bytes = BuildIcon(parts);
    bytes[57] = 1;               // the header's tooltype reference
    testing::PutBE32(bytes, 8);  // one tooltype record
    testing::PutBE32(bytes, 0xFFFFFFF0u);
    bytes.insert(bytes.end(), 10, 'x');
    const IconInfo info = InspectIcon(bytes);
    EXPECT_EQ(info.problems, std::vector<std::string>{"file ends inside the tooltypes"});
    EXPECT_EQ(info.toolTypeCount, 0u);
}

TEST(InspectIcon, ListsTooltypesUpToItsLimitAndCountsTheRest) {
    IconParts parts;
    parts.toolTypes.assign(kMaxListedToolTypes + 5, "X");
    parts.toolTypes.push_back("IM2=B!!!\"");
    const IconInfo info = InspectIcon(BuildIcon(parts));
    EXPECT_EQ(info.toolTypes.size(), kMaxListedToolTypes);
    EXPECT_EQ(info.toolTypeCount, kMaxListedToolTypes + 6);
    ASSERT_EQ(info.newIcons.size(), 1u);
    EXPECT_EQ(info.newIcons[0].prefix, "IM2=");
    EXPECT_EQ(info.problems,
              std::vector<std::string>{"only the first " + std::to_string(kMaxListedToolTypes) +
                                       " tooltypes are listed"});
}

TEST(InspectIcon, APngIconIsDescribedByItsImages) {
    Bitmap picture;
    picture.Create(3, 2);
    Bitmap selected;
    selected.Create(4, 5);
    Bytes bytes = PngEncoder().Encode(picture).value();
    const Bytes second = PngEncoder().Encode(selected).value();
    bytes.insert(bytes.end(), second.begin(), second.end());
    const IconInfo info = InspectIcon(bytes);
    EXPECT_FALSE(info.diskObject);
    EXPECT_TRUE(info.problems.empty());
    ASSERT_TRUE(info.pngIcon);
    ASSERT_EQ(info.pngIcon->images.size(), 2u);
    EXPECT_EQ(info.pngIcon->images[0].width, 3);
    EXPECT_EQ(info.pngIcon->images[1].height, 5);
}

// The NewIcon header read as the decoder reads it: 8-bit wrap of width and height, the
// palette size's two parts or-ed on 16 bits, and valid exactly when the decoder accepts it.
TEST(InspectIcon, ReadsNewIconHeadersAsTheDecoderDoes) {
    struct Case {
        std::string header;
        bool complete;
        int width, height, paletteSize;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"IM1=B\x80\x80!\x25", true, 95, 95, 4, true},
        {"IM1=B\x81!!!", true, 96, 0, 0, false},        // width 96
        {"IM1=B  !!", true, 255, 255, 0, false},        // a blank wraps to 255
        {"IM1=B!!\x25!", true, 0, 0, 256, false},       // "Illegal NewIcon size."
        {"IM1=B\"!!\"", true, 1, 0, 1, false},          // a height of 0 likewise
        {"IM1=B\"\"!!", true, 1, 1, 0, false},          // "Illegal NewIcon palette size."
        {"IM1=B\"\"\x25!", true, 1, 1, 256, true},      // 256 colours
        {"IM1=B\"\"\x25\x22", true, 1, 1, 257, true},   // 257 colours: 9-bit pixels
        {"IM1=B\"\"\x29\x22", true, 1, 1, 513, false},  // 513 colours
        {"IM1=B\"\"\x22\x61", true, 1, 1, 64, true},    // the parts overlap: 64, not 128
        {"IM1=B!!", false, 0, 0, 0, false},             // too short
    };
    for (const auto& c : cases) {
        IconParts parts;
        parts.toolTypes = {c.header};
        const IconInfo info = InspectIcon(BuildIcon(parts));
        ASSERT_EQ(info.newIcons.size(), 1u) << c.header;
        const NewIconInfo& n = info.newIcons[0];
        EXPECT_EQ(n.headerComplete, c.complete) << c.header;
        EXPECT_EQ(n.width, c.width) << c.header;
        EXPECT_EQ(n.height, c.height) << c.header;
        EXPECT_EQ(n.paletteSize, c.paletteSize) << c.header;
        EXPECT_EQ(n.headerValid, c.valid) << c.header;
    }
}

TEST(InspectIcon, SampleNewIconIcon) {
    std::ifstream file(std::string(BITLOOM_SAMPLES_DIR) + "/NewIcons-new.info", std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    const IconInfo info = InspectIcon(bytes);
    EXPECT_TRUE(info.problems.empty());
    EXPECT_STREQ(IconTypeName(info.type), "project");
    EXPECT_FALSE(info.defaultTool);
    EXPECT_EQ(info.toolTypeCount, 15u);
    EXPECT_EQ(info.toolTypes.size(), 3u);
    ASSERT_EQ(info.newIcons.size(), 2u);
    for (const auto& picture : info.newIcons) {
        EXPECT_EQ(picture.width, 36);
        EXPECT_EQ(picture.height, 40);
        EXPECT_EQ(picture.paletteSize, 11);
        EXPECT_EQ(picture.lines, 6u);
    }
    EXPECT_EQ(info.newIcons[1].prefix, "IM2=");
    EXPECT_EQ(info.trailingBytes, 0u);
}

}  // namespace
}  // namespace bitloom
