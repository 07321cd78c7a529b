// The registration's content as data, and the command that walks the table.
#include <bitloom/registration.h>

#include "test_support.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace bitloom {
namespace {

using testing_support::RecordingBoxes;
using testing_support::ShownMessage;

// The table is one flat run of strings that FileTypeGroups cuts into groups of four: extension,
// type key, description and icon index. The index stays text, so "2" can later be joined to a path
// as it is.
TEST(FileTypeTable, HoldsTheOneGroupForInfoFiles) {
    const std::vector<FileTypeGroup> groups = FileTypeGroups(fileTypeTable);
    // An assertion that ends the test, because indexing groups[0] on an empty vector would be
    // undefined.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0], (FileTypeGroup{".info", "Bitloom.info", "Amiga Icon File", "2"}));
}

// Ten strings make two whole groups and leave ".c" and "T.c" over. A group without its description
// and index must not come out half filled, so the expected count is 2, not 3.
TEST(FileTypeTable, IsReadFourStringsAtATimeAndDropsAnIncompleteGroup) {
    const std::vector<const char*> table = {".a",  "T.a",     "A files", "0",  ".b",
                                            "T.b", "B files", "1",       ".c", "T.c"};
    const std::vector<FileTypeGroup> groups = FileTypeGroups(table);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], (FileTypeGroup{".a", "T.a", "A files", "0"}));
    EXPECT_EQ(groups[1], (FileTypeGroup{".b", "T.b", "B files", "1"}));
}

TEST(KeyLayout, IsTheRegistrationOfInfoFiles) {
    const std::string path = "C:\\Tools\\Bitloom.exe";
    // Each entry holds the key path from the outermost key down, the key class and the default
    // value. Parents stand before their children, and the vector comparison makes that order part
    // of the test. The "shell" key has no value at all, which std::nullopt keeps apart from an
    // empty string.
    const std::vector<RegistryKey> expected = {
        {{".info"}, "Amiga Icon File", "Bitloom.info"},
        {{"Bitloom.info"}, "Amiga Icon File", "Amiga Icon File"},
        {{"Bitloom.info", "DefaultIcon"}, "Amiga Icon File", "C:\\Tools\\Bitloom.exe,2"},
        {{"Bitloom.info", "shell"}, "Amiga Icon File", std::nullopt},
        {{"Bitloom.info", "shell", "open"}, "Amiga Icon File", "&Open with Bitloom"},
        {{"Bitloom.info", "shell", "open", "command"},
         "Amiga Icon File",
         "\"C:\\Tools\\Bitloom.exe\" %1"},
    };
    EXPECT_EQ(BuildKeyLayout(fileTypeTable, path), expected);
}

// ExtensionKeyLayout is given no description, so its class cannot follow the type. The made-up "X
// files" differs from the fixed class, so a mix-up of the two would show.
TEST(KeyLayout, ExtensionKeyClassIsFixedWhileTypeKeysTakeTheDescription) {
    const std::vector<RegistryKey> extension = ExtensionKeyLayout(".x", "T.x");
    ASSERT_EQ(extension.size(), 1u);
    EXPECT_EQ(extension[0].keyClass, "Amiga Icon File");

    for (const RegistryKey& key : TypeKeyLayout("T.x", "X files", "7", "/p")) {
        EXPECT_EQ(key.keyClass, "X files");
        EXPECT_EQ(key.path.front(), "T.x");
    }
}

TEST(KeyLayout, ValuesCarryThePathWhole) {
    // Blanks and quotes are not touched: the shell takes the quoted path up to its end.
    const std::string path = "D:\\My Programs\\Bit loom\\Bitloom.exe";
    EXPECT_EQ(IconValue(path, "2"), "D:\\My Programs\\Bit loom\\Bitloom.exe,2");
    EXPECT_EQ(CommandValue(path), "\"D:\\My Programs\\Bit loom\\Bitloom.exe\" %1");
}

// Records what the command asks of the writer, and fails where a test says.
class RecordingWriter : public FileTypeWriter {
public:
    std::vector<std::string> calls;
    // Left empty it matches no call, since the compared text starts with "extension " or "type ",
    // and every write succeeds.
    std::string failOn;  // "extension <key>" or "type <key>"

    int WriteExtensionKey(const std::string& extensionKey, const std::string& typeKey) override {
        // Recorded before the result is chosen, so a failing call is in the list too. The 5 is
        // just a nonzero code; the cases expect -1 from the command, not this number.
        calls.push_back("extension " + extensionKey + " -> " + typeKey);
        return failOn == "extension " + extensionKey ? 5 : 0;
    }
    int WriteTypeKey(const std::string& typeKey, const std::string& description,
                     const std::string& iconIndex) override {
        calls.push_back("type " + typeKey + " '" + description + "' " + iconIndex);
        return failOn == "type " + typeKey ? 5 : 0;
    }
};

// The second group lets a case show that a failure in the first one keeps the later keys from
// being written.
const std::vector<const char*> kTwoGroups = {".info", "Bitloom.info", "Amiga Icon File", "2",
                                             ".x",    "T.x",          "X files",         "0"};

struct RegisterCase {
    std::string name;
    std::string failOn;
    int result;
    // Every call expected up to and including the one that fails.
    std::vector<std::string> calls;
    std::vector<ShownMessage> messages;
};

// Tests are named by their case; the rest would print as raw bytes.
void PrintTo(const RegisterCase& c, std::ostream* os) {
    *os << c.name;
}

class RegisterFileTypeTableTest : public ::testing::TestWithParam<RegisterCase> {};

TEST_P(RegisterFileTypeTableTest, WritesInOrderAndStopsAtTheFirstFailure) {
    const RegisterCase& c = GetParam();
    RecordingWriter writer;
    writer.failOn = c.failOn;
    RecordingBoxes boxes;
    EXPECT_EQ(RegisterFileTypeTable(boxes, writer, kTwoGroups), c.result);
    EXPECT_EQ(writer.calls, c.calls);
    EXPECT_EQ(boxes.messages, c.messages);
}

// These must match the text RecordingWriter builds, character for character; a change to its
// format has to be made here as well.
const std::string kInfoExtension = "extension .info -> Bitloom.info";
const std::string kInfoType = "type Bitloom.info 'Amiga Icon File' 2";
const std::string kXExtension = "extension .x -> T.x";
const std::string kXType = "type T.x 'X files' 0";

INSTANTIATE_TEST_SUITE_P(
    Cases, RegisterFileTypeTableTest,
    ::testing::Values(
        RegisterCase{"Success", "", 0, {kInfoExtension, kInfoType, kXExtension, kXType}, {}},
        // "%s %s" from texts that end in a blank: two blanks before the key name.
        RegisterCase{"ExtensionKeyFails",
                     "extension .info",
                     -1,
                     {kInfoExtension},
                     {{"Error creating file type key  .info", "Bitloom"}}},
        RegisterCase{"TypeKeyFails",
                     "type Bitloom.info",
                     -1,
                     {kInfoExtension, kInfoType},
                     {{"Error creating file type target key  Bitloom.info", "Bitloom"}}},
        RegisterCase{"SecondGroupFails",
                     "type T.x",
                     -1,
                     {kInfoExtension, kInfoType, kXExtension, kXType},
                     {{"Error creating file type target key  T.x", "Bitloom"}}}),
    [](const ::testing::TestParamInfo<RegisterCase>& info) { return info.param.name; });

TEST(RegisterFileTypeTable, RunTwiceWritesTheSameTwiceAndShowsNothing) {
    RecordingWriter writer;
    RecordingBoxes boxes;
    EXPECT_EQ(RegisterFileTypeTable(boxes, writer), 0);
    EXPECT_EQ(RegisterFileTypeTable(boxes, writer), 0);
    EXPECT_EQ(writer.calls,
              (std::vector<std::string>{kInfoExtension, kInfoType, kInfoExtension, kInfoType}));
    EXPECT_TRUE(boxes.messages.empty());
}

}  // namespace
}  // namespace bitloom
