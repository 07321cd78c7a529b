// The registration's keys in the Windows registry, as data.
#include "registry_file_type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bitloom {
namespace {

// Checks the registration of a file type as a list of key records, each with a path of parts, a
// class and an optional default value; nothing here calls a registry. The first test pins the
// whole list for .info files, order included. The second feeds in a different association to show
// which fields follow it and which stay fixed. The third checks the two strings built from the
// program path.
TEST(RegistryKeys, AreTheRegistrationOfInfoFiles) {
    const std::string path = "C:\\Tools\\Bitloom.exe";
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
    EXPECT_EQ(RegistryKeys(InfoFileAssociation(), path), expected);
}

TEST(RegistryKeys, ExtensionKeyClassIsFixedWhileTypeKeysTakeTheDescription) {
    // The number 7 differs from the 2 of .info files, so "/p,7" below can only come from this
    // record.
    const FileAssociation type{".x", "T.x", "X files", 7, "&Show"};
    const std::vector<RegistryKey> extension = ExtensionKeys(type);
    ASSERT_EQ(extension.size(), 1u);
    EXPECT_EQ(extension[0], (RegistryKey{{".x"}, "Amiga Icon File", "T.x"}));

    const std::vector<RegistryKey> keys = TypeKeys(type, "/p");
    for (const RegistryKey& key : keys) {
        EXPECT_EQ(key.keyClass, "X files");
        EXPECT_EQ(key.path.front(), "T.x");
    }
    // The loop above also passes on an empty list, so the count matters; it keeps keys[1] and
    // keys[3] in range too.
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[1].defaultValue, "/p,7");
    EXPECT_EQ(keys[3].defaultValue, "&Show");
}

TEST(RegistryKeys, ValuesCarryThePathWhole) {
    // Blanks and quotes are not touched: the shell takes the quoted path up to its end.
    const std::string path = "D:\\My Programs\\Bit loom\\Bitloom.exe";
    EXPECT_EQ(IconValue(path, 2), "D:\\My Programs\\Bit loom\\Bitloom.exe,2");
    EXPECT_EQ(CommandValue(path), "\"D:\\My Programs\\Bit loom\\Bitloom.exe\" %1");
}

}  // namespace
}  // namespace bitloom
