// The viewer's command line: the tail, the usage request and the usage text's columns.
#include <bitloom/viewer_command_line.h>
#include <bitloom/viewer_texts.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace bitloom {
namespace {

std::string TailOf(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "bitloom");
    return CommandTail(static_cast<int>(arguments.size()), arguments.data());
}

// The Windows program reads its whole command line: the program's name ends at its closing
// quote or at the first blank, and the rest is the path unchanged.
TEST(CommandLineTailTest, TakesEverythingAfterTheProgramName) {
    struct Case {
        std::wstring line;
        std::wstring tail;
    };
    const std::vector<Case> cases = {
        {L"bitloom.exe", L""},
        {L"\"C:\\Program Files\\Bitloom\\bitloom.exe\"", L""},
        // The registered open command: the program in quotes, the icon's path without.
        {L"\"C:\\Program Files\\bitloom.exe\" C:\\My Icons\\Disk.info", L"C:\\My Icons\\Disk.info"},
        {L"\"C:\\a b\\bitloom.exe\"Disk.info", L"Disk.info"},  // no blank after the quote
        {L"bitloom.exe   \t x.info  ", L"x.info  "},           // trailing blanks stay
        {L"bitloom.exe \"x y.info\"", L"\"x y.info\""},        // quotes stay part of the name
        {L"bitloom.exe a.info b.info", L"a.info b.info"},      // one path
        {L"\"unclosed quote x.info", L""},
        {L"bitloom.exe -h", L"-h"},
        {L"bitloom.exe\x01\x1f/?", L"/?"},
        {L"bitloom.exe \x03F1\x4E16.info", L"\x03F1\x4E16.info"},  // any script
        {L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommandLineTail(c.line), c.tail);
    }
}

TEST(CommandTailTest, JoinsArgumentsAndDropsLeadingBlanksAndControls) {
    struct Case {
        std::vector<const char*> arguments;
        std::string tail;
    };
    const std::vector<Case> cases = {
        {{}, ""},
        {{"-h"}, "-h"},
        {{"  -h"}, "-h"},
        {{"", "-h"}, "-h"},  // the blank that joins them is dropped too
        {{"\t\n\x01x.info"}, "x.info"},
        {{"my icons/New Icon.info"}, "my icons/New Icon.info"},
        {{"a.info", "b.info"}, "a.info b.info"},
        {{"x.info "}, "x.info "},        // trailing blanks stay
        {{"\"q.info\""}, "\"q.info\""},  // quotes stay
        {{"a", "", "b"}, "a  b"},
        {{"Bild\xe4.info"}, "Bild\xe4.info"},  // bytes that are not UTF-8 stay as they are
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TailOf(c.arguments), c.tail) << c.tail;
    }
}

TEST(CommandTailTest, OnlyMinusHAndSlashQuestionMarkAskForUsage) {
    const std::map<std::string, bool> cases = {
        {"-h", true},  {"-help", true}, {"-hello.info", true}, {"/?", true},      {"/?x", true},
        {"-H", false}, {"/h", false},   {"-?", false},         {"--help", false}, {"-", false},
        {"/", false},  {"", false},     {"h", false},          {"x -h", false},
    };
    for (const auto& [tail, usage] : cases) {
        EXPECT_EQ(IsUsageRequest(tail), usage) << "'" << tail << "'";
    }
}

TEST(UsageTest, ColumnsLineUpInTheTerminal) {
    EXPECT_EQ(UsageForTerminal(),
              "Argument     Meaning\n"
              "========     =======\n"
              "-h           This help\n"
              "<filename>   Open file");
    EXPECT_EQ(ColumnRows("a\t\t b\nno tab\n c \t d"),
              (std::vector<std::vector<std::string>>{{"a", "b"}, {"no tab"}, {"c", "d"}}));
    // Columns line up by characters, not bytes.
    EXPECT_EQ(PaddedColumns("\xc3\xa4\tx\nab\ty"), "\xc3\xa4    x\nab   y");
}

}  // namespace
}  // namespace bitloom
