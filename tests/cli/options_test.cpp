// The converter's command line reads the same on every system.
#include "options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace bitloom::cli {
namespace {

// CLI11 reads "/f" as the option -f on Windows unless told otherwise; Wine hands Unix paths
// to the program as they are, and "/icons" is a name on Windows too.
TEST(CommandLine, NamesStartingWithASlashAreNamesOnEverySystem) {
    std::ostringstream out, err;
    const auto parsed = ParseCommandLine({"-o", "/tmp/out", "/icons/a.info", "/f", "/q"}, out, err);
    ASSERT_TRUE(parsed.options) << err.str();
    EXPECT_EQ(parsed.options->outputFolder, "/tmp/out");
    EXPECT_EQ(parsed.options->inputs, (std::vector<std::string>{"/icons/a.info", "/f", "/q"}));
    EXPECT_FALSE(parsed.options->quiet);
}

}  // namespace
}  // namespace bitloom::cli
