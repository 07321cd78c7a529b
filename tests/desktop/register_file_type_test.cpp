// The registration command: the file type of Amiga icons, the order of the two steps and the
// message of the first failure.
#include "file_type_writer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace bitloom {
namespace {

TEST(InfoFileAssociation, IsTheTypeOfAmigaIcons) {
    EXPECT_EQ(InfoFileAssociation(), (FileAssociation{".info", "Bitloom.info", "Amiga Icon File", 2,
                                                      "&Open with Bitloom"}));
}

// Records what the command asks of the writer, and fails where a test says.
class RecordingWriter : public FileTypeWriter {
public:
    std::vector<std::string> calls;
    std::string failOn;  // "extension" or "type"
    std::string detail;  // the failing step's message

    Result<void> WriteExtension(const FileAssociation& type) override {
        calls.push_back("extension " + type.extension + " -> " + type.identifier);
        return Step("extension");
    }
    Result<void> WriteType(const FileAssociation& type) override {
        calls.push_back("type " + type.identifier + " '" + type.description + "' " +
                        std::to_string(type.documentIcon) + " '" + type.openActionText + "'");
        return Step("type");
    }

private:
    Result<void> Step(const std::string& step) const {
        if (failOn != step) return {};
        return Error{ErrorCode::FileAccess, detail};
    }
};

struct RegisterCase {
    std::string name;
    std::string failOn;
    std::string detail;
    std::vector<std::string> calls;
    std::string message;  // of the failure; empty for success
};

// Tests are named by their case; the rest would print as raw bytes.
void PrintTo(const RegisterCase& c, std::ostream* os) {
    *os << c.name;
}

class RegisterFileTypeTest : public ::testing::TestWithParam<RegisterCase> {};

TEST_P(RegisterFileTypeTest, WritesInOrderAndStopsAtTheFirstFailure) {
    const RegisterCase& c = GetParam();
    RecordingWriter writer;
    writer.failOn = c.failOn;
    writer.detail = c.detail;
    const Result<void> registered = RegisterFileType(writer, InfoFileAssociation());
    EXPECT_EQ(writer.calls, c.calls);
    if (c.message.empty()) {
        EXPECT_TRUE(registered);
    } else {
        ASSERT_FALSE(registered);
        EXPECT_EQ(registered.error(), (Error{ErrorCode::FileAccess, c.message}));
    }
}

const std::string kInfoExtension = "extension .info -> Bitloom.info";
const std::string kInfoType = "type Bitloom.info 'Amiga Icon File' 2 '&Open with Bitloom'";

INSTANTIATE_TEST_SUITE_P(
    Cases, RegisterFileTypeTest,
    ::testing::Values(RegisterCase{"Success", "", "", {kInfoExtension, kInfoType}, ""},
                      // "%s %s" from texts that end in a blank: two blanks before the name.
                      RegisterCase{"ExtensionFails",
                                   "extension",
                                   "",
                                   {kInfoExtension},
                                   "Error creating file type key  .info"},
                      RegisterCase{"TypeFails",
                                   "type",
                                   "",
                                   {kInfoExtension, kInfoType},
                                   "Error creating file type target key  Bitloom.info"},
                      // What the writer says about the failure follows on a line of its own.
                      RegisterCase{"TypeFailsAndSaysWhy",
                                   "type",
                                   "/home/u/x.desktop: Permission denied",
                                   {kInfoExtension, kInfoType},
                                   "Error creating file type target key  Bitloom.info\n"
                                   "/home/u/x.desktop: Permission denied"}),
    [](const ::testing::TestParamInfo<RegisterCase>& info) { return info.param.name; });

TEST(RegisterFileType, RunTwiceWritesTheSameTwice) {
    RecordingWriter writer;
    EXPECT_TRUE(RegisterFileType(writer, InfoFileAssociation()));
    EXPECT_TRUE(RegisterFileType(writer, InfoFileAssociation()));
    EXPECT_EQ(writer.calls,
              (std::vector<std::string>{kInfoExtension, kInfoType, kInfoExtension, kInfoType}));
}

}  // namespace
}  // namespace bitloom
