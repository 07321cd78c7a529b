// bitloom-icon's run on every system (the Windows build runs it under Wine): names beyond
// ASCII in and out, the backup, text between UTF-8 and the icon's ISO 8859-1.
#include "icon_tool.h"
#include "result_checks.h"

#include <bitloom/file_names.h>
#include <bitloom/icon_document.h>

#include <gtest/gtest.h>
#include <read_whole.h>
#include <temp_folder.h>

#include <filesystem>
#include <sstream>

namespace bitloom::cli {
namespace {

namespace fs = std::filesystem;

// Source data shared with other tests: it is copied before any edit and later serves as the
// reference for the backup.
const fs::path kIcon = fs::path(BITLOOM_TEST_DATA_DIR) / "document" / "classic-ahi-tool.info";

struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Calls the tool's entry point inside the test process, with string streams standing in for
// standard output and error. The arguments therefore arrive as the UTF-8 strings written here,
// without passing through a system's command line.
ToolRun RunTool(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    ToolRun run;
    run.status = RunIconTool(arguments, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

TEST(IconToolRun, NamesBeyondAsciiAndTheirBackups) {
    testing::TempFolder folder;
    // "Über Drawer.info" and its backup, as UTF-8 text on every system.
    const std::string name = files::TextFromPath(fs::path(folder.Path())) +
                             "/\xc3\x9c"
                             "ber Drawer.info";
    // The tool is given the text `name`, while the file calls here need a native path; both must
    // lead to the same file.
    const fs::path icon = files::PathFromText(name);
    fs::copy_file(kIcon, icon);
    fs::permissions(icon, fs::perms::owner_read | fs::perms::owner_write);
    // The literals are split after \x9f because a hex escape takes in every hex digit that
    // follows, and the next letter, e, is one.
    const ToolRun set = RunTool({"set", "--backup", "--tooltype",
                                 "NAME=Gr\xc3\xbc\xc3\x9f"
                                 "e",
                                 "--type", "Project", name});
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.err, "1 icon: 1 changed, 0 already so, 0 failed\n");
    const IconDocument document = testing::Must(IconDocument::Read(testing::ReadWhole(icon)));
    // The key is stored as NAME and looked up as name, so case does not matter. Each two-byte
    // UTF-8 letter has become one byte: C3 BC is FC, C3 9F is DF.
    EXPECT_EQ(document.ToolTypeValue("name"),
              "Gr\xfc\xdf"
              "e");  // ISO 8859-1 in the icon
    // 4 is Workbench's code for a project; the option was spelt with a capital P.
    EXPECT_EQ(document.TypeCode(), 4);
    fs::path backup = icon;
    // += appends to the file name itself, where / would have made .bak an entry inside a folder.
    backup += ".bak";
    EXPECT_EQ(testing::ReadWhole(backup), testing::ReadWhole(kIcon));

    const ToolRun get = RunTool({"get", name, "NAME"});
    EXPECT_EQ(get.status, 0) << get.err;
    EXPECT_EQ(get.out,
              "Gr\xc3\xbc\xc3\x9f"
              "e\n");
    // A missing icon is a failed icon, status 1, not a usage error. The searched text runs from
    // the name into the cause, so it also proves the name is printed as UTF-8.
    const ToolRun missing = RunTool({"set", "--stack", "1", name + ".missing"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("\xc3\x9c"
                               "ber Drawer.info.missing: Cannot open file"),
              std::string::npos)
        << missing.err;
}

}  // namespace
}  // namespace bitloom::cli
