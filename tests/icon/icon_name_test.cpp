// The ".info" name rule that the converter, the window and the desktop hooks share.
#include <bitloom/icon_name.h>

#include <gtest/gtest.h>

#include <string_view>

namespace bitloom {
namespace {

TEST(IconFileName, EndsInInfoInAnyCase) {
    struct Case {
        std::string_view name;
        bool icon;
        std::string_view stem;
    };
    const Case cases[] = {
        {"Disk.info", true, "Disk"},
        {"Tool.INFO", true, "Tool"},
        {"Mixed.InFo", true, "Mixed"},
        {"x.info.info", true, "x.info"},
        {".info", true, ""},
        {"Bild\xe4.info", true, "Bild\xe4"},
        {"info", false, "info"},
        {"Disk.info.bak", false, "Disk.info.bak"},
        {"Diskinfo", false, "Diskinfo"},
        {"Disk.\xc4nfo", false, "Disk.\xc4nfo"},  // no case folding beyond ASCII
        {"", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsIconFileName(c.name), c.icon) << c.name;
        EXPECT_EQ(IconFileStem(c.name), c.stem) << c.name;
    }
}

}  // namespace
}  // namespace bitloom
