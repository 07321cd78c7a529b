// The JSON line of --info: its fixed keys, the inspection's keys, and text that is not UTF-8.
#include "info_json.h"

#include <gtest/gtest.h>
#include <colour_icon_builder.h>
#include <icon_builder.h>

namespace bitloom::cli {
namespace {

using json = nlohmann::ordered_json;

// Latin-1 byte values equal the first 256 Unicode code points, so a byte from 0x80 up turns into
// exactly two UTF-8 bytes: 0xff gives 0xc0 | 3 = 0xc3 and 0x80 | 0x3f = 0xbf. ASCII passes through
// unchanged.
TEST(InfoJson, AmigaTextBecomesUtf8) {
    EXPECT_EQ(Latin1ToUtf8("plain"), "plain");
    EXPECT_EQ(Latin1ToUtf8("\xbb x \xab\xff"), "\xc2\xbb x \xc2\xab\xc3\xbf");
}

// The line is compared as text, not parsed, because that also pins the key order and the escaping
// of the line break as \n. With no error and no inspection set, neither adds a key, while the
// untouched selected picture still appears as 0 by 0 with source "none".
TEST(InfoJson, StartsWithPathMessagesAndBothPictures) {
    IconDescription d;
    d.path = "dir/a.info";
    d.messages = {{"Bitloom Error", "Unable to read icon header.\nWrong magic number."}};
    d.unselected = {36, 40, PictureSource::NewIcon};
    const std::string line = DescriptionJsonLine(d);
    ASSERT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find('\n'), line.size() - 1);  // one line
    EXPECT_EQ(
        line,
        "{\"path\":\"dir/a.info\",\"messages\":[{\"caption\":\"Bitloom Error\",\"text\":"
        "\"Unable to read icon header.\\nWrong magic number.\"}],\"unselected\":{\"width\":36,"
        "\"height\":40,\"source\":\"newicon\"},\"selected\":{\"width\":0,\"height\":0,"
        "\"source\":\"none\"}}\n");
}

// Parsing the line back shows that it stays valid JSON. The byte 0xff can't occur in UTF-8; it is
// replaced by U+FFFD, not read as Latin-1, which would have given 0xc3 0xbf.
TEST(InfoJson, AnUnreadableFileSaysWhyAndAPathThatIsNotUtf8StillPrints) {
    IconDescription d;
    d.path = "bad\xff.info";
    d.error = "Cannot open file: No such file or directory";
    const json parsed = json::parse(DescriptionJsonLine(d));
    EXPECT_EQ(parsed["error"], "Cannot open file: No such file or directory");
    EXPECT_EQ(parsed["path"], "bad\xef\xbf\xbd.info");  // the replacement character
    EXPECT_TRUE(parsed["messages"].empty());
}

TEST(InfoJson, CarriesTheInspection) {
    testing::IconParts parts;
    parts.header.type = 1;
    parts.hasDefaultTool = true;
    parts.defaultTool = "C:Tool\xe9";
    // NewIcon header characters count from 0x21: 0x24 is width 3, 0x23 is height 2, and the
    // palette size joins 0 from '!' with 2 from the last character.
    parts.toolTypes = {"A=1", "IM1=B\x24\x23!\x23"};
    testing::Bytes bytes = testing::BuildIcon(parts);
    // These are the top bytes of the two big-endian 32-bit position fields.
    for (std::size_t at : {58, 62}) bytes[at] = 0x80;  // no position
    IconDescription d;
    d.path = "x.info";
    d.structure = InspectIcon(bytes);
    // The object is const, and operator[] on a const json must not be given a missing key. So the
    // parts this icon lacks have to be present as null for the checks below to work.
    const json j = DescriptionJson(d);

    EXPECT_EQ(j["file_size"], bytes.size());
    EXPECT_EQ(j["icon_type"], "disk");
    EXPECT_EQ(j["icon_type_code"], 1);
    EXPECT_TRUE(j["position"].is_null());
    EXPECT_TRUE(j["drawer"].is_null());
    EXPECT_EQ(j["images"]["unselected"]["width"], 4);
    EXPECT_EQ(j["images"]["unselected"]["data_bytes"], 8);
    EXPECT_TRUE(j["images"]["selected"].is_null());
    EXPECT_EQ(j["default_tool"], "C:Tool\xc3\xa9");
    // The IM1= line is kept out of the listed tooltypes but still counts below, hence one entry
    // and a count of 2.
    EXPECT_EQ(j["tooltypes"], json::array({"A=1"}));
    EXPECT_EQ(j["tooltype_count"], 2);
    EXPECT_TRUE(j["tool_window"].is_null());
    EXPECT_TRUE(j["colour_icon"].is_null());
    const json im1 = j["newicon"]["IM1"];
    EXPECT_EQ(im1["lines"], 1);
    // The five characters after "IM1=".
    EXPECT_EQ(im1["data_bytes"], 5);
    EXPECT_EQ(im1["width"], 3);
    EXPECT_EQ(im1["height"], 2);
    EXPECT_EQ(im1["palette_size"], 2);
    EXPECT_EQ(im1["header_valid"], true);
    EXPECT_TRUE(j["newicon"]["IM2"].is_null());
    EXPECT_EQ(j["trailing_bytes"], 0);
    EXPECT_TRUE(j["problems"].empty());
}

TEST(InfoJson, AFileThatIsNoIconShowsOnlyItsSizeAndTheProblem) {
    const testing::Bytes bytes(10, 0x42);
    IconDescription d;
    d.structure = InspectIcon(bytes);
    const json j = DescriptionJson(d);
    EXPECT_EQ(j["file_size"], 10);
    // Asked with contains(), since the key is absent here, not null.
    EXPECT_FALSE(j.contains("icon_type"));
    EXPECT_EQ(j["problems"], json::array({"file ends inside the 78-byte icon header"}));
}

// A PNG icon fills the same default tool and tooltype keys as a planar one, taken from the icOn
// chunk placed after the PNG header.
TEST(InfoJson, APngIconReportsItsDefaultToolAndTooltypes) {
    const testing::Bytes bytes = testing::WithChunkAfterHeader(
        testing::PngImage(1, 1, {0, 0, 0, 255}), "icOn", testing::SevenIconAttributes());
    IconDescription d;
    d.path = "x.info";
    d.structure = InspectIcon(bytes);
    const json j = DescriptionJson(d);
    EXPECT_EQ(j["png_icon"]["attributes"], 7);
    EXPECT_EQ(j["default_tool"], "SYS:Utilities/MultiView");
    EXPECT_EQ(j["tooltypes"], json::array({"FILETYPE=text", "DONOTWAIT"}));
    EXPECT_EQ(j["tooltype_count"], 2);
    EXPECT_TRUE(j["problems"].empty());
}

}  // namespace
}  // namespace bitloom::cli
