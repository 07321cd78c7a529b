// The report of an icon: the JSON line of --info (its fixed keys, the inspection's keys, text
// that is not UTF-8) and the same report as text for people.
#include <bitloom/icon_report.h>
#include <bitloom/utf8.h>

#include <colour_icon_builder.h>
#include <gtest/gtest.h>
#include <icon_builder.h>

namespace bitloom {
namespace {

using json = nlohmann::ordered_json;

// Latin-1 byte values equal Unicode code points, so ASCII passes through and a byte from 0x80 up
// becomes two: the top two bits go into the lead byte and the low six into the next. 0xbb gives c2
// bb, and 0xff gives c3 bf.
TEST(InfoJson, AmigaTextBecomesUtf8) {
    EXPECT_EQ(Latin1ToUtf8("plain"), "plain");
    EXPECT_EQ(Latin1ToUtf8("\xbb x \xab\xff"), "\xc2\xbb x \xc2\xab\xc3\xbf");
}

// The whole line is compared, so the order of the keys counts as well as their values. With no
// structure set, the inspection's keys are left out altogether, while the untouched selected
// picture still prints as 0 by 0 with source none.
TEST(InfoJson, StartsWithPathMessagesAndBothPictures) {
    IconDescription d;
    d.path = "dir/a.info";
    d.messages = {{LoadMessageKind::Stopped, "Unable to read icon header.\nWrong magic number."}};
    d.unselected = {36, 40, PictureSource::NewIcon};
    const std::string line = DescriptionJsonLine(d);
    ASSERT_EQ(line.back(), '\n');
    // The message text holds a newline of its own, which has to come out as a backslash and an n,
    // so that a reader can take one report per line.
    EXPECT_EQ(line.find('\n'), line.size() - 1);  // one line
    EXPECT_EQ(
        line,
        "{\"path\":\"dir/a.info\",\"messages\":[{\"caption\":\"Bitloom Error\",\"text\":"
        "\"Unable to read icon header.\\nWrong magic number.\"}],\"unselected\":{\"width\":36,"
        "\"height\":40,\"source\":\"newicon\"},\"selected\":{\"width\":0,\"height\":0,"
        "\"source\":\"none\"}}\n");
}

// The byte 0xff can't occur in UTF-8, and nlohmann's dump throws on such text by default, so the
// path must be made printable for the line to exist at all.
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
    // The five bytes after "IM1=" are the data_bytes checked below. Sizes are stored with 0x21
    // added: 0x24 gives width 3, 0x23 gives height 2, and the pair 0x21, 0x23 gives a palette of
    // 2.
    parts.toolTypes = {"A=1", "IM1=B\x24\x23!\x23"};
    testing::Bytes bytes = testing::BuildIcon(parts);
    // These are the top bytes of the header's big-endian x and y; 0x80000000 is the Amiga's mark
    // for an unset position. The patch has to precede InspectIcon.
    for (std::size_t at : {58, 62}) bytes[at] = 0x80;  // no position
    IconDescription d;
    d.path = "x.info";
    d.structure = InspectIcon(bytes);
    const json j = DescriptionJson(d);

    EXPECT_EQ(j["file_size"], bytes.size());
    EXPECT_EQ(j["icon_type"], "disk");
    EXPECT_EQ(j["icon_type_code"], 1);
    // What a readable icon lacks is null, with its key still there.
    EXPECT_TRUE(j["position"].is_null());
    EXPECT_TRUE(j["drawer"].is_null());
    EXPECT_EQ(j["images"]["unselected"]["width"], 4);
    EXPECT_EQ(j["images"]["unselected"]["data_bytes"], 8);
    EXPECT_TRUE(j["images"]["selected"].is_null());
    EXPECT_EQ(j["default_tool"], "C:Tool\xc3\xa9");
    // The IM1 line is reported under newicon and not listed here, yet the count of 2 includes it.
    EXPECT_EQ(j["tooltypes"], json::array({"A=1"}));
    EXPECT_EQ(j["tooltype_count"], 2);
    EXPECT_TRUE(j["tool_window"].is_null());
    EXPECT_TRUE(j["colour_icon"].is_null());
    const json im1 = j["newicon"]["IM1"];
    EXPECT_EQ(im1["lines"], 1);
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
    // Here the key is absent, not null. It is asked for with contains because operator[] on a
    // const json must not be given a missing key.
    EXPECT_FALSE(j.contains("icon_type"));
    EXPECT_EQ(j["problems"], json::array({"file ends inside the 78-byte icon header"}));
}

TEST(InfoJson, APngIconReportsItsAttributesWhereADiskObjectHasThem) {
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
    EXPECT_EQ(j["icon_type"], "tool");
    // ordered_json keeps its members in a sequence, so this comparison also requires x to come
    // before y.
    EXPECT_EQ(j["position"], json({{"x", 10}, {"y", 20}}));
    EXPECT_EQ(j["stack_size"], 4096);
    EXPECT_EQ(j["drawer"], nullptr);
    EXPECT_TRUE(j["problems"].empty());
}

// The text form walks the same JSON: each value once, tooltypes one to a line, groups
// indented, and nothing from the file can break a line or hide as a quoted escape.
TEST(ReportText, ShowsTheSameReportOneValueToALine) {
    testing::IconParts parts;
    parts.header.type = 4;
    parts.hasDefaultTool = true;
    parts.defaultTool = "SYS:Utilities/More";
    parts.toolTypes = {"\xbb\xbb Icon by Someone \xab\xab", "EVIL=a\nb\x1b[2J"};
    IconDescription d;
    d.path = "dir/Bild\xe4.info";
    d.messages = {{LoadMessageKind::Stopped, "Two\nlines"}};
    d.unselected = {36, 40, PictureSource::Planar};
    d.structure = InspectIcon(testing::BuildIcon(parts));
    const std::string text = DescriptionText(d);

    EXPECT_EQ(text.substr(0, text.find('\n')), "path: dir/Bild\xef\xbf\xbd.info");
    // The replacement character loses the original byte, so the path follows in hex, where e4
    // survives. A path that is valid UTF-8 gets no such line, as the unreadable file's test below
    // shows.
    EXPECT_NE(text.find("\npath bytes: 6469722f42696c64e42e696e666f\n"), std::string::npos);
    EXPECT_NE(text.find("\nmessages:\n  - caption Bitloom Error, text Two\\x0alines\n"),
              std::string::npos);
    EXPECT_NE(text.find("\nunselected: width 36, height 40, source planar\n"), std::string::npos);
    EXPECT_NE(text.find("\nicon type: project\n"), std::string::npos);
    EXPECT_NE(text.find("\ndefault tool: SYS:Utilities/More\n"), std::string::npos);
    // Latin-1 quotes become UTF-8, but control bytes are spelt out as a backslash, x and two hex
    // digits. Printed raw, the escape sequence 1b [2J would clear a terminal.
    EXPECT_NE(text.find("\ntooltypes:\n  - \xc2\xbb\xc2\xbb Icon by Someone \xc2\xab\xc2\xab\n"
                        "  - EVIL=a\\x0ab\\x1b[2J\n"),
              std::string::npos);
    EXPECT_NE(text.find("\nimages:\n  unselected:\n    left: 0\n"), std::string::npos);
    // A null in the JSON reads as none here, and so does an empty list such as problems.
    EXPECT_NE(text.find("\n  selected: none\n"), std::string::npos);
    EXPECT_NE(text.find("\nproblems: none\n"), std::string::npos);
    // Every line but the first is a value of the JSON report, and there is one for each.
    for (const char* key : {"file_size", "stack_size", "tooltype_count", "trailing_bytes"}) {
        // Turns a JSON key into its text label, file_size into "file size: ". Only the first
        // underscore is replaced, and a key without one would make replace throw.
        EXPECT_NE(text.find(std::string(key).replace(std::string(key).find('_'), 1, " ") + ": "),
                  std::string::npos)
            << key;
    }
    EXPECT_EQ(text.back(), '\n');
    // The tooltypes, tool and type come before the structure.
    EXPECT_LT(text.find("\ntooltypes:"), text.find("\nfile size:"));
    // Both labels were found above, which the comparison relies on: find returns the largest
    // possible value for a missing one.
    EXPECT_LT(text.find("\nicon type:"), text.find("\nimages:"));
}

// The full text is compared, so this also fixes that error follows the path and that no inspection
// lines appear without a structure.
TEST(ReportText, AFileThatCouldNotBeReadSaysWhy) {
    IconDescription d;
    d.path = "gone.info";
    d.error = "The file does not exist.";
    EXPECT_EQ(DescriptionText(d),
              "path: gone.info\nerror: The file does not exist.\nmessages: none\n"
              "unselected: width 0, height 0, source none\n"
              "selected: width 0, height 0, source none\n");
}

TEST(ReportText, ATooLargeFileIsNotInspected) {
    IconDescription d;
    // 20 times 1,048,576 is 20,971,520 bytes, over the limit of 16,777,216. Only the size is
    // passed, so the report can give it without the file's contents.
    d.structure = NotInspected(std::uint64_t{20} << 20);
    const std::string text = DescriptionText(d);
    EXPECT_NE(text.find("file size: 20971520\n"), std::string::npos);
    EXPECT_NE(text.find("problems:\n  - file is larger than 16 MiB; not inspected\n"),
              std::string::npos);
}

}  // namespace
}  // namespace bitloom
