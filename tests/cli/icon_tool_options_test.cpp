// bitloom-icon's command line, through the built program: what it refuses, and why.
#include "icon_tool_fixture.h"

#include <gtest/gtest.h>
#include <read_whole.h>

#include <string>
#include <vector>

namespace bitloom {
namespace {

using testing::ReadWhole;
const char* const kClassic = "classic-ahi-tool.info";

// The icon is copied once and shared by the whole table, so a refused command that still wrote to
// it would show up in the comparison after the loop.
TEST_F(IconToolTest, UsageErrorsNameWhatIsWrong) {
    Copy(kClassic);
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Each `says` is a fragment searched for in standard error, not the full message. The --drawer
    // rows sit one step outside each limit: -32769 and 32768 miss the signed 16-bit range of X and
    // Y, -1 and 65536 miss the 0 to 65535 of WIDTH and HEIGHT. The EURO bytes are the UTF-8 euro
    // sign, which ISO 8859-1 has no code for.
    const Case cases[] = {
        {{"set", kClassic}, "no edit given"},
        {{"set", "--position", "12", kClassic}, "a position is X,Y (whole numbers) or none"},
        {{"set", "--position", "1,2,3", kClassic}, "a position is X,Y"},
        {{"set", "--position", "1,y", kClassic}, "a position is X,Y"},
        // The one pair that stands for no position is said as none.
        {{"set", "--position", "-2147483648,-2147483648", kClassic}, "a position is X,Y"},
        {{"set", "--stack", "-1", kClassic}, "the stack is a number of bytes"},
        {{"set", "--drawer", "1,2,3", kClassic}, "a drawer window is X,Y,WIDTH,HEIGHT"},
        {{"set", "--drawer", "1,2,3,4,5", kClassic}, "a drawer window is X,Y,WIDTH,HEIGHT"},
        {{"set", "--drawer", "-32769,0,1,1", kClassic}, "a drawer window is X,Y,WIDTH,HEIGHT"},
        {{"set", "--drawer", "0,32768,1,1", kClassic}, "a drawer window is X,Y,WIDTH,HEIGHT"},
        {{"set", "--drawer", "0,0,-1,1", kClassic}, "a drawer window is X,Y,WIDTH,HEIGHT"},
        {{"set", "--drawer", "0,0,1,65536", kClassic}, "a drawer window is X,Y,WIDTH,HEIGHT"},
        {{"set", "--type", "folder", kClassic}, "folder"},
        {{"set", "--tooltype", "=1", kClassic}, "a tooltype needs a name"},
        {{"set", "--tooltype", "EURO=\xe2\x82\xac", kClassic}, "ISO 8859-1"},
        {{"set", "--stack", "1", "-o", "x.info", kClassic, kClassic}, "takes one ICON"},
        {{"set", "--tooltypes-from", "missing.txt", kClassic}, "missing.txt"},
        {{"get", kClassic}, "give a KEY or --tooltypes"},
    };
    // Status 2 marks a command line that was refused, as opposed to the 1 that a run gives when an
    // icon fails. The expected fragment doubles as the label that tells which row broke.
    for (const Case& c : cases) {
        const RunResult r = Run(c.args);
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadWhole(dir_ / kClassic), ReadWhole(kData / kClassic));
}

}  // namespace
}  // namespace bitloom
